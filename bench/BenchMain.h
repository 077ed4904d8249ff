#pragma once
// The main() of a benchmark that needs an application object: it makes its
// own, then hands the command line to Google Benchmark here.

#include <benchmark/benchmark.h>

#include <QByteArray>
#include <QtGlobal>

#include <cstdlib>

namespace corvale::bench {

// Windows draw offscreen unless the caller named a platform.
inline void UseOffscreenUnlessNamed()
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
}

inline int RunBenchmarks(int &argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return EXIT_FAILURE;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return EXIT_SUCCESS;
}

} // namespace corvale::bench
