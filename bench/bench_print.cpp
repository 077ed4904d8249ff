// Printing: one chart generation, the same followed by its PDF write, and
// the time from process start to the main window with and without the
// preview window and the report form made at start-up.

#include "app/Application.h"
#include "app/Main.h"
#include "app/SplashScreen.h"
#include "app/Startup.h"
#include "print/ChartData.h"
#include "print/Qrchart.h"
#include "spread/Builders.h"
#include "spread/PanelModel.h"

#include <benchmark/benchmark.h>

#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QWindow>

#include <cstdlib>
#include <cstring>

namespace {

constexpr auto ChildSwitch = "--start-child";

corvale::ChartData builtChart()
{
    corvale::PanelModel panel(corvale::RegionalSettings::englishUnitedStates());
    panel.loan().setValue(100000);
    panel.rate().setValue(8.75);
    panel.term().setValue(300);
    panel.setFrequencyText(QStringLiteral("Monthly 12"));
    panel.recalculate();
    return corvale::ChartSnapshot(panel);
}

void ChartGeneration(benchmark::State &state)
{
    const corvale::ChartData data = builtChart();
    corvale::TQRPaymentChart chart;
    for (auto _ : state)
        benchmark::DoNotOptimize(chart.generate(data, QSizeF(816, 1056)));
}

BENCHMARK(ChartGeneration)->Unit(benchmark::kMicrosecond);

void ChartGenerationAndPdfWrite(benchmark::State &state)
{
    const corvale::ChartData data = builtChart();
    QTemporaryDir directory;
    const QString file = directory.filePath(QStringLiteral("chart.pdf"));
    for (auto _ : state)
        corvale::WriteChartPdf(data, file);
}

BENCHMARK(ChartGenerationAndPdfWrite)->Unit(benchmark::kMillisecond);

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

// Argument 1: the preview window and the report form are made, as the
// program entry does; 0: the main window alone. Each iteration starts a
// process; pass --benchmark_min_time=2 or more for steadier figures.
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
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (argc == 4 && std::strcmp(argv[1], ChildSwitch) == 0)
        return runChild(argc, argv, std::strcmp(argv[2], "1") == 0, argv[3]);

    corvale::CorvaleApplication app(argc, argv);
    g_program = QCoreApplication::applicationFilePath();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return EXIT_FAILURE;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return EXIT_SUCCESS;
}
