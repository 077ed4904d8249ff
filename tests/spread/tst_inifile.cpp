#include "spread/IniFile.h"
#include "TestFiles.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using corvale::test::readFile;
using corvale::test::writeFile;
using corvale::IniFile;

namespace {

// A file as another program or a person might leave it: CR LF line ends,
// comments of both kinds, other sections and keys, odd spacing and case.
const QByteArray kForeign =
    "; kept by hand\r\n"
    "[General]\r\n"
    "Loan=1\r\n"
    "\r\n"
    "[lastvalues]\r\n"
    "# our section, written by someone else\r\n"
    "LOAN = 250000\r\n"
    "Colour=red, green\r\n"
    ";Interest=1\r\n"
    "Interest=7,5\r\n"
    "Note=a=b\r\n"
    "\r\n"
    "[Other]\r\n"
    "Term=12\r\n";

} // namespace

class TestIniFile : public QObject {
    Q_OBJECT
private slots:
    void readsForeignFile_data();
    void readsForeignFile();
    void unchangedDocumentIsByteIdentical_data();
    void unchangedDocumentIsByteIdentical();
    void setValueKeepsTheRest_data();
    void setValueKeepsTheRest();
    void saveReplacesFile();
    void loadMissingAndUnreadable();
    void saveFailureIsReported_data();
    void saveFailureIsReported();
};

void TestIniFile::readsForeignFile_data()
{
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");
    QTest::addColumn<bool>("present");
    QTest::addColumn<QString>("value");

    QTest::newRow("key and section case, spaces round the value") << "LastValues" << "Loan" << true << "250000";
    QTest::newRow("commented-out key is skipped") << "LastValues" << "Interest" << true << "7,5";
    QTest::newRow("comma kept, not a list") << "LASTVALUES" << "colour" << true << "red, green";
    QTest::newRow("value holds '='") << "LastValues" << "Note" << true << "a=b";
    QTest::newRow("key of another section only") << "LastValues" << "Term" << false << "";
    QTest::newRow("same key, other section") << "General" << "Loan" << true << "1";
    QTest::newRow("absent section") << "Nowhere" << "Loan" << false << "";
}

void TestIniFile::readsForeignFile()
{
    QFETCH(QString, section);
    QFETCH(QString, key);
    QFETCH(bool, present);
    QFETCH(QString, value);

    const auto got = IniFile::fromBytes(kForeign).value(section, key);
    QCOMPARE(got.has_value(), present);
    if (present)
        QCOMPARE(*got, value);
}

void TestIniFile::unchangedDocumentIsByteIdentical_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::newRow("CR LF") << kForeign;
    QTest::newRow("mixed ends, no final end") << QByteArray("[a]\nx=1\r\n\r\ry=2");
    QTest::newRow("byte-order mark") << QByteArray("\xEF\xBB\xBF[LastValues]\nLoan=5\n");
    QTest::newRow("bytes that are not UTF-8") << QByteArray("[s]\nname=Caf\xE9\n\xFF\xFE junk\n");
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("runs of comments and blanks with mixed ends, none at the end")
        << QByteArray("; a\r\n\n; b\r[s]\r\nk=1\n\r\n# c\r\r\n; d");
}

void TestIniFile::unchangedDocumentIsByteIdentical()
{
    QFETCH(QByteArray, data);
    QCOMPARE(IniFile::fromBytes(data).toBytes(), data);
}

void TestIniFile::setValueKeepsTheRest_data()
{
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QByteArray>("after");

    QTest::newRow("foreign file: ours updated in place, new keys after the last entry")
        << kForeign
        << QByteArray("; kept by hand\r\n"
                      "[General]\r\n"
                      "Loan=1\r\n"
                      "\r\n"
                      "[lastvalues]\r\n"
                      "# our section, written by someone else\r\n"
                      "LOAN = 9\r\n"
                      "Colour=red, green\r\n"
                      ";Interest=1\r\n"
                      "Interest=8,25\r\n"
                      "Note=a=b\r\n"
                      "Term=300\r\n"
                      "Frequency=Monthly 12\r\n"
                      "\r\n"
                      "[Other]\r\n"
                      "Term=12\r\n");
    QTest::newRow("empty file")
        << QByteArray()
        << QByteArray("[LastValues]\nLoan=9\nInterest=8,25\nTerm=300\nFrequency=Monthly 12\n");
    QTest::newRow("section absent, last line without an end")
        << QByteArray("[Window]\r\nTop=3")
        << QByteArray("[Window]\r\nTop=3\r\n\r\n[LastValues]\r\nLoan=9\r\nInterest=8,25\r\nTerm=300\r\n"
                      "Frequency=Monthly 12\r\n");
    QTest::newRow("our keys all there, foreign runs keep their own ends")
        << QByteArray("; top\n\r\n[LastValues]\r\n; ours\r\n\rLoan=1\r\nInterest=2\nTerm=300\r"
                      "Frequency=Monthly 12\r\n; tail\r\n\n; last")
        << QByteArray("; top\n\r\n[LastValues]\r\n; ours\r\n\rLoan=9\r\nInterest=8,25\nTerm=300\r"
                      "Frequency=Monthly 12\r\n; tail\r\n\n; last");
    QTest::newRow("empty section at the end without a line end")
        << QByteArray("[LastValues]")
        << QByteArray("[LastValues]\nLoan=9\nInterest=8,25\nTerm=300\nFrequency=Monthly 12\n");
}

void TestIniFile::setValueKeepsTheRest()
{
    QFETCH(QByteArray, before);
    QFETCH(QByteArray, after);

    IniFile ini = IniFile::fromBytes(before);
    ini.setValue("LastValues", "Loan", "9");
    ini.setValue("LastValues", "Interest", "8,25");
    ini.setValue("LastValues", "Term", "300");
    ini.setValue("LastValues", "Frequency", "Monthly 12");
    QCOMPARE(ini.toBytes(), after);
}

void TestIniFile::saveReplacesFile()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString name = dir.filePath("Corvale.ini");
    QVERIFY(writeFile(name, "[LastValues]\nLoan=1\nLoan-ish=2\n"));
    const auto ownerOnly = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser;
    QVERIFY(QFile::setPermissions(name, ownerOnly));

    auto ini = IniFile::load(name);
    QVERIFY(ini.has_value());
    ini->setValue("LastValues", "Loan", "2");
    QString error;
    QVERIFY2(ini->save(name, &error), qPrintable(error));
    QCOMPARE(readFile(name), QByteArray("[LastValues]\nLoan=2\nLoan-ish=2\n"));
    // Replacing the file keeps who may read it.
    QCOMPARE(QFile::permissions(name), ownerOnly);
    // Nothing but the file itself is left behind.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"Corvale.ini"});
}

void TestIniFile::loadMissingAndUnreadable()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const auto missing = IniFile::load(dir.filePath("none.ini"));
    QVERIFY(missing.has_value());
    QVERIFY(missing->toBytes().isEmpty());

    // A directory in the file's place exists but cannot be read as a file.
    QVERIFY(QDir(dir.path()).mkdir("taken.ini"));
    QString reason;
    QVERIFY(!IniFile::load(dir.filePath("taken.ini"), &reason).has_value());
    QVERIFY(!reason.isEmpty());
}

void TestIniFile::saveFailureIsReported_data()
{
    QTest::addColumn<QString>("relativeName");
    // Root ignores permission bits, so the unwritable places are made of paths
    // that no user can write to.
    QTest::newRow("directory does not exist") << "gone/Corvale.ini";
    QTest::newRow("directory is a file") << "plain/Corvale.ini";
    QTest::newRow("file name is a directory") << "taken";
}

void TestIniFile::saveFailureIsReported()
{
    QFETCH(QString, relativeName);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QVERIFY(writeFile(dir.filePath("plain"), "keep me"));
    QVERIFY(QDir(dir.path()).mkpath("taken/inside"));

    const QString name = dir.filePath(relativeName);
    IniFile ini;
    ini.setValue("LastValues", "Loan", "1");
    QString error;
    QVERIFY(!ini.save(name, &error));
    QVERIFY2(error.startsWith("Unable to write to " + QDir::toNativeSeparators(name) + ": "), qPrintable(error));
    QVERIFY2(error.size() > QString("Unable to write to " + name + ": ").size(), "a reason is given");
    QCOMPARE(readFile(dir.filePath("plain")), QByteArray("keep me"));
    QVERIFY(QFileInfo(dir.filePath("taken/inside")).isDir());
}

QTEST_GUILESS_MAIN(TestIniFile)
#include "tst_inifile.moc"
