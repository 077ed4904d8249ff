#include "ProcessOutput.h"
#include "app/SingleInstance.h"

#include <QApplication>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QWidget>
#include <QtTest>

#include <cstdio>
#include <cstring>

using corvale::SingleInstance;
using corvale::test::waitForOutput;

namespace {

// Run as "--hold <directory>", this program is a first instance in another
// process: it reports "ready", then "forward" each time it is asked to come
// forward.
int holdLock(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    SingleInstance guard(QStringLiteral("Corvale"), QString::fromLocal8Bit(argv[2]));
    if (!guard.tryToRun())
        return 3;
    QObject::connect(&guard, &SingleInstance::activationRequested, &app, [] {
        std::puts("forward");
        std::fflush(stdout);
    });
    std::puts("ready");
    std::fflush(stdout);
    return app.exec();
}

} // namespace

class TestSingleInstance : public QObject {
    Q_OBJECT
private slots:
    void secondGuardBringsFirstForward();
    void namesDependOnTitleAndUser();
    void otherProcessAndCrashedOwner();
};

void TestSingleInstance::secondGuardBringsFirstForward()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QWidget window;
    window.showMinimized();

    {
        SingleInstance first(QStringLiteral("Corvale"), dir.path());
        first.setWindow(&window);
        QSignalSpy asked(&first, &SingleInstance::activationRequested);
        QVERIFY(first.tryToRun());

        SingleInstance second(QStringLiteral("Corvale"), dir.path());
        QVERIFY(!second.tryToRun());
        QTRY_COMPARE(asked.count(), 1);
        QVERIFY(window.isVisible());
        QVERIFY(!window.isMinimized());

        // Another program's guard is no obstacle.
        SingleInstance other(QStringLiteral("Other"), dir.path());
        QVERIFY(other.tryToRun());
    }

    // The first instance has ended: the next start runs.
    SingleInstance next(QStringLiteral("Corvale"), dir.path());
    QVERIFY(next.tryToRun());
}

void TestSingleInstance::namesDependOnTitleAndUser()
{
    const QByteArray savedUser = qgetenv("USER");
    SingleInstance mine(QStringLiteral("Corvale"));
    qputenv("USER", savedUser + "-someone-else");
    SingleInstance theirs(QStringLiteral("Corvale"));
    qputenv("USER", savedUser);

    QVERIFY(mine.lockFileName() != theirs.lockFileName());
    QVERIFY(mine.serverName() != theirs.serverName());
    QVERIFY(mine.lockFileName().startsWith(QDir::tempPath()));
}

void TestSingleInstance::otherProcessAndCrashedOwner()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QProcess holder;
    holder.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--hold"), dir.path()});
    QByteArray holderOutput;
    QVERIFY(waitForOutput(holder, holderOutput, "ready\n"));

    SingleInstance second(QStringLiteral("Corvale"), dir.path());
    QVERIFY(!second.tryToRun());
    QVERIFY(waitForOutput(holder, holderOutput, "forward\n"));

    // A crash leaves the lock file and the socket file behind.
    holder.kill();
    QVERIFY(holder.waitForFinished());
    QVERIFY(QFile::exists(second.lockFileName()));
    QVERIFY(second.tryToRun());

    // And the instance that took over answers later starts.
    QSignalSpy asked(&second, &SingleInstance::activationRequested);
    SingleInstance third(QStringLiteral("Corvale"), dir.path());
    QVERIFY(!third.tryToRun());
    QTRY_COMPARE(asked.count(), 1);
}

int main(int argc, char *argv[])
{
    if (argc == 3 && std::strcmp(argv[1], "--hold") == 0)
        return holdLock(argc, argv);
    QApplication app(argc, argv);
    TestSingleInstance test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_singleinstance.moc"
