#include "spread/Builders.h"
#include "spread/PanelModel.h"

#include <benchmark/benchmark.h>

// One full build of the grid per iteration: 77 solves, the axis and cell
// texts and the centre results.

namespace {

void runBuild(benchmark::State &state, int mode, void (*build)(corvale::PanelModel &))
{
    corvale::PanelModel panel(corvale::RegionalSettings::englishUnitedStates());
    panel.edtLoan.setValue(100000);
    panel.edtInterest.setValue(8.75);
    panel.edtTerm.setValue(300);
    panel.edtPayment.setValue(811.61);
    panel.rgCalculate = panel.CalculationMode = mode;
    panel.grid.CleanGrid(mode);
    corvale::RecalculateSpread(panel, false);
    for (auto _ : state) {
        build(panel);
        benchmark::DoNotOptimize(panel.grid.cell(7, 11));
    }
}

void BM_PaymentSpread(benchmark::State &state) { runBuild(state, corvale::PaymentMode, corvale::BuildPaymentSpread); }
void BM_LoanSpread(benchmark::State &state) { runBuild(state, corvale::LoanMode, corvale::BuildLoanSpread); }
void BM_RateSpread(benchmark::State &state) { runBuild(state, corvale::RateMode, corvale::BuildRateSpread); }
void BM_TermSpread(benchmark::State &state) { runBuild(state, corvale::TermMode, corvale::BuildTermSpread); }

} // namespace

BENCHMARK(BM_PaymentSpread)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LoanSpread)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RateSpread)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TermSpread)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
