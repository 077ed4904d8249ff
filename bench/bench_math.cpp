// Nanoseconds per solver call over a spread of loans like the window's:
// every frequency, terms of 1 to 40 years, rates of 0 to 15 %, loans of
// 1,000 to 1,000,000, payments rounded to cents.

#include "math/LoanMath.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

using namespace corvale;

namespace {

struct Case {
    int code;
    int n;
    int N;
    double L;
    double J;
    double P;
};

constexpr std::size_t kCases = 4096; // a power of two, for the index mask

enum class Spread { Ordinary, NearZero, Negative };

std::vector<Case> makeCases(Spread spread)
{
    std::mt19937 random(20261217);
    std::uniform_int_distribution<int> code(1, FrequencyCodeCount - 1);
    std::uniform_int_distribution<int> years(1, 40);
    std::uniform_real_distribution<double> unit(0, 1);
    std::vector<Case> cases;
    cases.reserve(kCases);
    while (cases.size() < kCases) {
        Case c{};
        c.code = code(random);
        c.n = PeriodsPerYear(c.code);
        c.N = years(random) * c.n;
        c.L = std::round(std::pow(10.0, 3 + 3 * unit(random)));
        switch (spread) {
        case Spread::Ordinary:
            c.J = 15 * unit(random);
            break;
        case Spread::NearZero:
            c.J = 1e-6 * (unit(random) - 0.5);
            break;
        case Spread::Negative:
            c.J = -10 * unit(random);
            break;
        }
        c.P = std::round(CalcPayment(c.N, c.n, c.L, c.J) * 100) / 100;
        if (c.P > 0)
            cases.push_back(c);
    }
    return cases;
}

const std::vector<Case> &cases(Spread spread)
{
    static const std::vector<Case> ordinary = makeCases(Spread::Ordinary);
    static const std::vector<Case> nearZero = makeCases(Spread::NearZero);
    static const std::vector<Case> negative = makeCases(Spread::Negative);
    switch (spread) {
    case Spread::NearZero:
        return nearZero;
    case Spread::Negative:
        return negative;
    case Spread::Ordinary:
        break;
    }
    return ordinary;
}

template <typename Solve>
void run(benchmark::State &state, Spread spread, Solve solve)
{
    const std::vector<Case> &all = cases(spread);
    std::size_t k = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(solve(all[k]));
        k = (k + 1) & (kCases - 1);
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_PeriodicFromSemiAnnual(benchmark::State &state)
{
    run(state, Spread::Ordinary, [](const Case &c) { return PeriodicFromSemiAnnual(c.n, c.J); });
}

void BM_CalcPayment(benchmark::State &state)
{
    run(state, Spread::Ordinary, [](const Case &c) { return CalcPayment(c.N, c.n, c.L, c.J); });
}

void BM_CalcLoanAmount(benchmark::State &state)
{
    run(state, Spread::Ordinary, [](const Case &c) { return CalcLoanAmount(c.N, c.n, c.P, c.J); });
}

void BM_CalcTerm(benchmark::State &state)
{
    run(state, Spread::Ordinary, [](const Case &c) { return CalcTerm(c.n, c.J, c.P, c.L); });
}

void BM_CalcRate(benchmark::State &state)
{
    run(state, Spread::Ordinary, [](const Case &c) { return CalcRate(c.code, c.N, c.L, c.P); });
}

// Payments that total within a hair of the loan.
void BM_CalcRate_NearZero(benchmark::State &state)
{
    run(state, Spread::NearZero, [](const Case &c) { return CalcRate(c.code, c.N, c.L, c.P); });
}

// Payments that total less than the loan.
void BM_CalcRate_Negative(benchmark::State &state)
{
    run(state, Spread::Negative, [](const Case &c) { return CalcRate(c.code, c.N, c.L, c.P); });
}

} // namespace

BENCHMARK(BM_PeriodicFromSemiAnnual);
BENCHMARK(BM_CalcPayment);
BENCHMARK(BM_CalcLoanAmount);
BENCHMARK(BM_CalcTerm);
BENCHMARK(BM_CalcRate);
BENCHMARK(BM_CalcRate_NearZero);
BENCHMARK(BM_CalcRate_Negative);

BENCHMARK_MAIN();
