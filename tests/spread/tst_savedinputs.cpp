#include "spread/SavedInputs.h"
#include "TestFiles.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <cstring>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

using corvale::test::readFile;
using corvale::test::writeFile;
using namespace corvale;

namespace {

RegionalSettings withDecimal(QChar decimal)
{
    RegionalSettings rs = RegionalSettings::englishUnitedStates();
    rs.decimalSeparator = decimal;
    rs.thousandsSeparator = decimal == u',' ? QChar(u'.') : QChar(u',');
    return rs;
}

} // namespace

class TestSavedInputs : public QObject {
    Q_OBJECT
private slots:
    void parseStoredNumber_data();
    void parseStoredNumber();
    void missingFileGivesDefaults();
    void readsForeignFile();
    void badNumbersTakeTheirDefault_data();
    void badNumbersTakeTheirDefault();
    void writesFreshFileInOrder();
    void writeKeepsForeignContent();
    void roundTrip_data();
    void roundTrip();
    void writeFailureIsReported();
    void unreadableFileIsNotReplaced();
};

void TestSavedInputs::parseStoredNumber_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QChar>("decimal");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<double>("value");

    QTest::newRow("integer") << "100000" << QChar('.') << true << 100000.0;
    QTest::newRow("spaces round it") << " 8.75 " << QChar('.') << true << 8.75;
    QTest::newRow("decimal comma") << "8,75" << QChar(',') << true << 8.75;
    QTest::newRow("scientific") << "-1.5E-5" << QChar('.') << true << -1.5e-5;
    QTest::newRow("large scientific") << "1,2346E20" << QChar(',') << true << 1.2346e20;
    QTest::newRow("no integer digits") << ".5" << QChar('.') << true << 0.5;
    QTest::newRow("no fraction digits") << "5." << QChar('.') << true << 5.0;
    QTest::newRow("point under a comma locale") << "8.75" << QChar(',') << false << 0.0;
    QTest::newRow("digit groups") << "100,000" << QChar('.') << false << 0.0;
    QTest::newRow("empty") << "" << QChar('.') << false << 0.0;
    QTest::newRow("words") << "abc" << QChar('.') << false << 0.0;
    QTest::newRow("trailing junk") << "12abc" << QChar('.') << false << 0.0;
    QTest::newRow("exponent without digits") << "1e" << QChar('.') << false << 0.0;
    QTest::newRow("sign only") << "-" << QChar('.') << false << 0.0;
    QTest::newRow("hexadecimal") << "0x10" << QChar('.') << false << 0.0;
    QTest::newRow("infinity") << "inf" << QChar('.') << false << 0.0;
    QTest::newRow("not a number") << "nan" << QChar('.') << false << 0.0;
    QTest::newRow("overflow") << "1e999" << QChar('.') << false << 0.0;
}

void TestSavedInputs::parseStoredNumber()
{
    QFETCH(QString, text);
    QFETCH(QChar, decimal);
    QFETCH(bool, ok);
    QFETCH(double, value);

    const auto got = ParseStoredNumber(text, withDecimal(decimal));
    QCOMPARE(got.has_value(), ok);
    if (ok)
        QCOMPARE(*got, value);
}

void TestSavedInputs::missingFileGivesDefaults()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // The defaults hold under a decimal comma too.
    const SavedInputs saved = ReadSavedInputs(dir.filePath("Corvale.ini"), withDecimal(u','));
    QCOMPARE(saved.inputs.Loan, 100000.0);
    QCOMPARE(saved.inputs.Interest, 8.75);
    QCOMPARE(saved.inputs.Term, 300.0);
    QCOMPARE(saved.inputs.Payment, 786.7);
    QCOMPARE(saved.inputs.Frequency, 0);
    QCOMPARE(saved.frequencyText, QString("Monthly 12"));
    QVERIFY(saved.errors.isEmpty());
}

void TestSavedInputs::readsForeignFile()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString name = dir.filePath("Corvale.ini");
    QVERIFY(writeFile(name, "[Window]\r\nLoan=5\r\n; comment\r\n[LASTVALUES]\r\nloan = 250000\r\n"
                            "INTEREST=6,125\r\nFrequency=Fortnightly\r\n"));

    const SavedInputs saved = ReadSavedInputs(name, withDecimal(u','));
    QVERIFY(saved.errors.isEmpty());
    QCOMPARE(saved.inputs.Loan, 250000.0);
    QCOMPARE(saved.inputs.Interest, 6.125);
    QCOMPARE(saved.inputs.Term, 300.0);
    QCOMPARE(saved.inputs.Payment, 786.7);
    QCOMPARE(saved.frequencyText, QString("Fortnightly"));
}

void TestSavedInputs::badNumbersTakeTheirDefault_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QStringList>("errors");
    QTest::addColumn<double>("loan");
    QTest::addColumn<double>("term");

    QTest::newRow("garbage loan")
        << QByteArray("[LastValues]\nLoan=12abc\nTerm=120\n")
        << QStringList{"'12abc' is not a valid floating point value"} << 100000.0 << 120.0;
    QTest::newRow("empty loan and term")
        << QByteArray("[LastValues]\nLoan=\nTerm=\n")
        << QStringList{"'' is not a valid floating point value", "'' is not a valid floating point value"}
        << 100000.0 << 300.0;
    QTest::newRow("written under another decimal separator")
        << QByteArray("[LastValues]\nLoan=1000,5\nTerm=240\n")
        << QStringList{"'1000,5' is not a valid floating point value"} << 100000.0 << 240.0;
}

void TestSavedInputs::badNumbersTakeTheirDefault()
{
    QFETCH(QByteArray, file);
    QFETCH(QStringList, errors);
    QFETCH(double, loan);
    QFETCH(double, term);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString name = dir.filePath("Corvale.ini");
    QVERIFY(writeFile(name, file));
    const SavedInputs saved = ReadSavedInputs(name, withDecimal(u'.'));
    QCOMPARE(saved.errors, errors);
    QCOMPARE(saved.inputs.Loan, loan);
    QCOMPARE(saved.inputs.Term, term);
    QCOMPARE(saved.inputs.Interest, 8.75);
}

void TestSavedInputs::writesFreshFileInOrder()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString name = dir.filePath("Corvale.ini");
    LoanInputs inputs;
    inputs.Loan = 123456.789012345678;
    inputs.Interest = 8.75;
    inputs.Term = 300;
    inputs.Payment = 1.0 / 3.0;
    inputs.Frequency = 6;
    QString error;
    QVERIFY2(WriteSavedInputs(name, inputs, "Monthly 12", withDecimal(u','), &error), qPrintable(error));
    QCOMPARE(readFile(name), QByteArray("[LastValues]\n"
                                        "Loan=123456,789012346\n"
                                        "Interest=8,75\n"
                                        "Term=300\n"
                                        "Payment=0,333333333333333\n"
                                        "Frequency=Monthly 12\n"));
}

void TestSavedInputs::writeKeepsForeignContent()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString name = dir.filePath("Corvale.ini");
    QVERIFY(writeFile(name, "; mine\r\n[lastvalues]\r\nTERM=1\r\nExtra=a, b\r\nloan=2\r\n\r\n[Other]\r\nLoan=3\r\n"));

    LoanInputs inputs{50000, 7.5, 180, 400, 0};
    QVERIFY(WriteSavedInputs(name, inputs, "Fortnightly", withDecimal(u'.')));
    QCOMPARE(readFile(name), QByteArray("; mine\r\n[lastvalues]\r\nTERM=180\r\nExtra=a, b\r\nloan=50000\r\n"
                                        "Interest=7.5\r\nPayment=400\r\nFrequency=Fortnightly\r\n\r\n"
                                        "[Other]\r\nLoan=3\r\n"));
}

void TestSavedInputs::roundTrip_data()
{
    QTest::addColumn<QChar>("decimal");
    QTest::addColumn<double>("loan");
    QTest::newRow("point") << QChar('.') << 98765.4321;
    QTest::newRow("comma") << QChar(',') << 98765.4321;
    QTest::newRow("tiny, scientific") << QChar(',') << 1.25e-7;
    QTest::newRow("huge, scientific") << QChar('.') << -4.5e21;
}

void TestSavedInputs::roundTrip()
{
    QFETCH(QChar, decimal);
    QFETCH(double, loan);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString name = dir.filePath("Corvale.ini");
    const RegionalSettings rs = withDecimal(decimal);

    LoanInputs inputs{loan, 9.125, 360, 811.61, 6};
    QVERIFY(WriteSavedInputs(name, inputs, "Biweekly 26", rs));
    const SavedInputs saved = ReadSavedInputs(name, rs);
    QVERIFY(saved.errors.isEmpty());
    QCOMPARE(saved.inputs.Loan, loan);
    QCOMPARE(saved.inputs.Interest, 9.125);
    QCOMPARE(saved.inputs.Term, 360.0);
    QCOMPARE(saved.inputs.Payment, 811.61);
    QCOMPARE(saved.frequencyText, QString("Biweekly 26"));
}

void TestSavedInputs::writeFailureIsReported()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QString error;
    const QString gone = dir.filePath("gone/Corvale.ini");
    QVERIFY(!WriteSavedInputs(gone, LoanInputs{}, "Monthly 12", withDecimal(u'.'), &error));
    QVERIFY2(error.startsWith("Unable to write to " + QDir::toNativeSeparators(gone) + ": "), qPrintable(error));

    // A file that is there but cannot be read is not overwritten.
    const QString taken = dir.filePath("taken");
    QVERIFY(QDir(dir.path()).mkpath("taken/inside"));
    QVERIFY(!WriteSavedInputs(taken, LoanInputs{}, "Monthly 12", withDecimal(u'.'), &error));
    QVERIFY2(error.startsWith("Unable to write to "), qPrintable(error));
    QVERIFY(QFileInfo(dir.filePath("taken/inside")).isDir());
}

void TestSavedInputs::unreadableFileIsNotReplaced()
{
    // A socket bound at the file's path cannot be opened for reading, not even
    // by root, yet a new file could be renamed over it.
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QByteArray path = QFile::encodeName(dir.filePath("Corvale.ini"));
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    QVERIFY(fd >= 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    QVERIFY(static_cast<std::size_t>(path.size()) < sizeof(address.sun_path));
    std::memcpy(address.sun_path, path.constData(), static_cast<std::size_t>(path.size()));
    QCOMPARE(::bind(fd, reinterpret_cast<const sockaddr *>(&address), sizeof(address)), 0);

    QString error;
    const bool written = WriteSavedInputs(QFile::decodeName(path), LoanInputs{}, "Monthly 12",
                                          withDecimal(u'.'), &error);
    struct stat status {};
    const bool stillSocket = ::stat(path.constData(), &status) == 0 && S_ISSOCK(status.st_mode);
    ::close(fd);
    QVERIFY(!written);
    QVERIFY2(error.startsWith("Unable to write to "), qPrintable(error));
    QVERIFY(stillSocket);
}

QTEST_GUILESS_MAIN(TestSavedInputs)
#include "tst_savedinputs.moc"
