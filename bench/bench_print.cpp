// Printing: one chart generation, and the same followed by its PDF write.

#include "BenchMain.h"
#include "report/ChartData.h"
#include "report/Qrchart.h"
#include "spread/Builders.h"
#include "spread/PanelModel.h"

#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QTemporaryDir>


namespace {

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

} // namespace

int main(int argc, char **argv)
{
    corvale::bench::UseOffscreenUnlessNamed();
    QGuiApplication app(argc, argv);
    return corvale::bench::RunBenchmarks(argc, argv);
}
