#include "CaseFile.h"

#include <benchmark/benchmark.h>

#include <cstdio>

// corvale-solve's case files at a million lines: both passes over the file
// (check, then solve and write). Peak memory is the tool's own measure:
//   /usr/bin/time -v build/tools/corvale-solve many.csv >/dev/null

namespace {

constexpr long kLines = 1000000;

// One line of each op in turn.
std::FILE *millionCases()
{
    std::FILE *file = std::tmpfile();
    if (!file)
        return nullptr;
    std::fputs("op,N,n,L,P,J\n", file);
    const char *lines[] = {"payment,300,12,100000,,8.75\n", "loan,300,12,,811.61,8.75\n",
                           "term,,12,100000,811.61,8.75\n", "rate,300,12,100000,811.61,\n"};
    for (long k = 0; k < kLines; ++k)
        std::fputs(lines[k % 4], file);
    std::fflush(file);
    return file;
}

void BM_SolveMillionLines(benchmark::State &state)
{
    std::FILE *in = millionCases();
    std::FILE *out = std::fopen("/dev/null", "wb");
    if (!in || !out) {
        state.SkipWithError("cannot create the files");
        return;
    }
    for (auto _ : state) {
        std::rewind(in);
        if (corvale::solve::SolveCases(in, out, false) != 0)
            state.SkipWithError("the cases did not solve");
    }
    state.SetItemsProcessed(state.iterations() * kLines);
    std::fclose(out);
    std::fclose(in);
}

} // namespace

BENCHMARK(BM_SolveMillionLines)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
