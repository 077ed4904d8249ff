#include "ProcessOutput.h"
#include "app/SingleInstance.h"

#include <QApplication>
#include <QLocalSocket>
#include <QProcess>
#include <QTimer>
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
// Run as "--closing <directory>", it takes the lock, stops answering at once
// as an instance does while it saves at close, and ends a second later.
int holdLock(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    SingleInstance guard(QStringLiteral("Corvale"), QString::fromLocal8Bit(argv[2]));
    if (!guard.tryToRun())
        return 3;
    if (std::strcmp(argv[1], "--closing") == 0) {
        guard.stopAnswering();
        QTimer::singleShot(1000, &app, &QCoreApplication::quit);
    }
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
    void namesDependOnUserIdAndDisplay();
    void otherProcessAndCrashedOwner();
    void lockThatCannotBeTakenNeverStopsAStart_data();
    void lockThatCannotBeTakenNeverStopsAStart();
    void startWhileTheFirstIsClosingWaitsForIt();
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

void TestSingleInstance::namesDependOnUserIdAndDisplay()
{
    const QByteArray savedUser = qgetenv("USER");
    const QByteArray savedDisplay = qgetenv("DISPLAY");
    const QByteArray savedRuntime = qgetenv("XDG_RUNTIME_DIR");
    QTemporaryDir runtime;
    QVERIFY(runtime.isValid());
    qputenv("XDG_RUNTIME_DIR", runtime.path().toLocal8Bit());
    qputenv("DISPLAY", ":0");
    SingleInstance mine(QStringLiteral("Corvale"));
    qputenv("USER", savedUser + "-someone-else");
    SingleInstance renamed(QStringLiteral("Corvale"));
    qputenv("DISPLAY", ":1");
    SingleInstance otherDisplay(QStringLiteral("Corvale"));
    qunsetenv("XDG_RUNTIME_DIR");
    SingleInstance noRuntime(QStringLiteral("Corvale"));
    qputenv("USER", savedUser);
    qputenv("DISPLAY", savedDisplay);
    qputenv("XDG_RUNTIME_DIR", savedRuntime);

    QCOMPARE(renamed.lockFileName(), mine.lockFileName());
    QVERIFY(otherDisplay.lockFileName() != mine.lockFileName());
    QVERIFY(otherDisplay.serverName() != mine.serverName());
    QVERIFY(mine.lockFileName().startsWith(runtime.path() + u'/'));
    QVERIFY(mine.serverName().startsWith(runtime.path() + u'/'));
    QVERIFY(noRuntime.lockFileName().startsWith(QDir::tempPath() + u'/'));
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

void TestSingleInstance::lockThatCannotBeTakenNeverStopsAStart_data()
{
    QTest::addColumn<QByteArray>("lockFile");
    QTest::addColumn<QString>("folder");
    QTest::addColumn<bool>("guarded");
    QTest::newRow("empty lock file") << QByteArray("") << QString() << true;
    QTest::newRow("garbage lock file") << QByteArray("not\na lock\n") << QString() << true;
    QTest::newRow("folder missing") << QByteArray() << "gone" << false;
    QTest::newRow("folder is a file") << QByteArray() << "plain" << false;
}

void TestSingleInstance::lockThatCannotBeTakenNeverStopsAStart()
{
    QFETCH(QByteArray, lockFile);
    QFETCH(QString, folder);
    QFETCH(bool, guarded);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QFile plain(dir.filePath("plain"));
    QVERIFY(plain.open(QIODevice::WriteOnly));
    plain.close();

    SingleInstance guard(QStringLiteral("Corvale"), folder.isEmpty() ? dir.path() : dir.filePath(folder));
    guard.setWaitLimit(2000);
    if (!lockFile.isNull()) {
        QFile lock(guard.lockFileName());
        QVERIFY(lock.open(QIODevice::WriteOnly));
        QCOMPARE(lock.write(lockFile), lockFile.size());
    }
    QVERIFY(guard.tryToRun());
    QCOMPARE(guard.isGuarded(), guarded);
    QCOMPARE(guard.unguardedReason().isEmpty(), guarded);
    if (!guarded)
        QVERIFY(guard.unguardedReason().contains(QDir::toNativeSeparators(guard.lockFileName())));
}

void TestSingleInstance::startWhileTheFirstIsClosingWaitsForIt()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QProcess closing;
    closing.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--closing"), dir.path()});
    QByteArray output;
    QVERIFY(waitForOutput(closing, output, "ready\n"));

    SingleInstance next(QStringLiteral("Corvale"), dir.path());
    QVERIFY(next.tryToRun());
    QVERIFY(next.isGuarded());
    QVERIFY(closing.waitForFinished(5000));
    QCOMPARE(closing.exitCode(), 0);

    // A window being closed stops its instance answering.
    QWidget window;
    next.setWindow(&window);
    window.show();
    window.close();
    QLocalSocket socket;
    socket.connectToServer(next.serverName());
    QVERIFY(!socket.waitForConnected(500));
}

int main(int argc, char *argv[])
{
    if (argc == 3 && (std::strcmp(argv[1], "--hold") == 0 || std::strcmp(argv[1], "--closing") == 0))
        return holdLock(argc, argv);
    QApplication app(argc, argv);
    TestSingleInstance test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_singleinstance.moc"
