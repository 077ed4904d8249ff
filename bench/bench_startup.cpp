// Time from starting a process to the main window on screen, dynamic loading
// of every library the program links included. Each iteration starts this
// same program as a child that builds the splash and the main window as the
// program entry does, waits until the window is exposed, and exits.

#include "app/Application.h"
#include "app/Main.h"
#include "app/SplashScreen.h"
#include "app/Startup.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QWindow>

#include <cstdlib>
#include <cstring>

namespace {

constexpr auto ChildSwitch = "--start-child";

int runChild(int argc, char **argv, const char *directory)
{
    corvale::CorvaleApplication app(argc, argv);
    auto *splash = new corvale::TSplashScreen;
    splash->start();
    const std::unique_ptr<corvale::TfrmMain> window = corvale::StartUp(QString::fromLocal8Bit(directory));
    window->show();
    while (!window->windowHandle() || !window->windowHandle()->isExposed())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    QCoreApplication::processEvents();
    delete splash;
    return EXIT_SUCCESS;
}

QString g_program;

void StartToMainWindow(benchmark::State &state)
{
    QTemporaryDir directory;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        QProcess child;
        child.start(g_program, {QString::fromLatin1(ChildSwitch), directory.path()});
        if (!child.waitForFinished(30000) || child.exitCode() != 0) {
            state.SkipWithError("the child did not show its window");
            break;
        }
        state.SetIterationTime(static_cast<double>(timer.nsecsElapsed()) / 1e9);
    }
}

BENCHMARK(StartToMainWindow)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (argc == 3 && std::strcmp(argv[1], ChildSwitch) == 0)
        return runChild(argc, argv, argv[2]);

    QCoreApplication app(argc, argv);
    g_program = QCoreApplication::applicationFilePath();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return EXIT_FAILURE;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return EXIT_SUCCESS;
}
