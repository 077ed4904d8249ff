// Time from starting a process to the main window on screen, dynamic loading
// of every library the program links included. Each iteration starts this
// same program as a child that builds the splash and the main window as the
// program entry does, waits until the window is exposed, and exits. Argument
// 1 also makes the preview window and the report form, as the program entry
// does; 0 the main window alone. Pass --benchmark_min_time=2 or more for
// steadier figures.

#include "BenchMain.h"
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

int runChild(int argc, char **argv, bool printForms, const char *directory)
{
    corvale::CorvaleApplication app(argc, argv);
    auto *splash = new corvale::TSplashScreen;
    splash->start();
    const std::unique_ptr<corvale::TfrmMain> window = corvale::StartUp(QString::fromLocal8Bit(directory));
    corvale::PrintForms forms;
    if (printForms)
        forms = corvale::CreatePrintForms(*window);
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
    const QString printForms = QString::number(state.range(0));
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        QProcess child;
        child.start(g_program, {QString::fromLatin1(ChildSwitch), printForms, directory.path()});
        if (!child.waitForFinished(30000) || child.exitCode() != 0) {
            state.SkipWithError("the child did not show its window");
            break;
        }
        state.SetIterationTime(static_cast<double>(timer.nsecsElapsed()) / 1e9);
    }
}

BENCHMARK(StartToMainWindow)
    ->ArgName("printForms")
    ->Arg(0)
    ->Arg(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    corvale::bench::UseOffscreenUnlessNamed();
    if (argc == 4 && std::strcmp(argv[1], ChildSwitch) == 0)
        return runChild(argc, argv, std::strcmp(argv[2], "1") == 0, argv[3]);

    QCoreApplication app(argc, argv);
    g_program = QCoreApplication::applicationFilePath();
    return corvale::bench::RunBenchmarks(argc, argv);
}
