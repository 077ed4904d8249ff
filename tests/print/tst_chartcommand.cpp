// corvale-solve --table ... --chart FILE.pdf run as a process without a
// display: the chart for the options, dated today, and its failures.

#include "TestFiles.h"

#include <QDate>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace {

struct Run {
    int exitCode = -1;
    QString err;
};

const QString Tool = QStringLiteral(CORVALE_BINARY_DIR "/tools/corvale-solve");

Run runTool(const QStringList &arguments)
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char *name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"})
        environment.remove(QLatin1String(name));
    process.setProcessEnvironment(environment);
    process.start(Tool, arguments);
    Run run;
    if (!process.waitForFinished(60000))
        return run;
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.err = QString::fromUtf8(process.readAllStandardError());
    return run;
}

QString output(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    process.waitForFinished(60000);
    return QString::fromUtf8(process.readAllStandardOutput());
}

} // namespace

class ChartCommandTest final : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        QVERIFY2(QFile::exists(Tool), "build the corvale-solve target first");
    }

    void writesTheChartDatedToday()
    {
        const QString file = m_dir.filePath(QStringLiteral("terms.pdf"));
        const Run run = runTool({QStringLiteral("--table"), QStringLiteral("--mode"), QStringLiteral("3"),
                                 QStringLiteral("--chart"), file});
        QCOMPARE(run.exitCode, 0);
        QVERIFY(output(QStringLiteral("pdfinfo"), {file}).contains(QStringLiteral("Pages:           1\n")));
        const QString text = output(QStringLiteral("pdftotext"), {file, QStringLiteral("-")});
        QVERIFY(text.startsWith(QStringLiteral("Chart of Terms in Periods")));
        const QString today =
            QLocale(QLocale::English, QLocale::UnitedStates).toString(QDate::currentDate(), QLocale::ShortFormat);
        QVERIFY2(text.contains(QStringLiteral("Printed at ") + today), qPrintable(text));
    }

    void failures_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("message");
        const QString blocked = m_dir.filePath(QStringLiteral("a-file/chart.pdf"));
        QTest::newRow("build fails") << QStringList{"--table", "--rate", "-200", "--chart", "x.pdf"} << 1
                                     << QStringLiteral("Valid results cannot be calculated");
        QTest::newRow("file cannot be written")
            << QStringList{"--table", "--chart", blocked} << 1 << blocked;
        QTest::newRow("no file name") << QStringList{"--table", "--chart"} << 2 << QStringLiteral("needs a file name");
        QTest::newRow("without --table") << QStringList{"--chart", "x.pdf"} << 2 << QStringLiteral("--table");
        QTest::newRow("bad option") << QStringList{"--table", "--mode", "9", "--chart", "x.pdf"} << 2
                                    << QStringLiteral("--mode");
    }

    void failures()
    {
        QFETCH(QStringList, arguments);
        QFETCH(int, exitCode);
        QFETCH(QString, message);
        QVERIFY(corvale::test::writeFile(m_dir.filePath(QStringLiteral("a-file")), "x"));
        const Run run = runTool(arguments);
        QCOMPARE(run.exitCode, exitCode);
        QVERIFY2(run.err.contains(message), qPrintable(run.err));
        QVERIFY(!QFile::exists(QStringLiteral("x.pdf")));
    }

private:
    QTemporaryDir m_dir;
};

QTEST_MAIN(ChartCommandTest)
#include "tst_chartcommand.moc"
