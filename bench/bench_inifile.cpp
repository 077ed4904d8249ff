// Reading and writing a saved-inputs file of about 1 MB (the largest taken)
// made of short foreign lines, with LF, CR LF and lone CR line ends: the time
// must follow the size of the file, whatever ends its lines. Reading is what
// start-up does (ReadSavedInputs), writing what the close does
// (WriteSavedInputs: read, change, write through a temporary file). The
// CPU time column counts this process only, so it holds under load.

#include "spread/IniFile.h"
#include "spread/SavedInputs.h"

#include <benchmark/benchmark.h>

#include <QFile>
#include <QTemporaryDir>

#include <cstdlib>

namespace {

using namespace corvale;

constexpr qsizetype FileSize = 1000 * 1000;

QByteArray endingOf(int kind)
{
    switch (kind) {
    case 1:
        return "\r\n";
    case 2:
        return "\r";
    default:
        return "\n";
    }
}

// Short comment and key lines of a foreign section, then ours at the end.
QByteArray bigFile(int kind)
{
    const QByteArray end = endingOf(kind);
    const QByteArray ours = "[LastValues]" + end + "Loan=250000" + end + "Interest=8.75" + end + "Term=300" + end
        + "Payment=2029.04" + end + "Frequency=Monthly 12" + end;
    QByteArray data = "[Notes]" + end;
    data.reserve(FileSize);
    for (int n = 0; data.size() + ours.size() + 16 < FileSize; ++n)
        data += (n % 2 ? QByteArray("; n") : QByteArray("k") + QByteArray::number(n % 1000) + "=1") + end;
    return data + ours;
}

bool writeAll(const QString &name, const QByteArray &data)
{
    QFile file(name);
    return file.open(QIODevice::WriteOnly) && file.write(data) == data.size() && file.flush();
}

const char *endingName(int kind)
{
    return kind == 1 ? "CRLF" : kind == 2 ? "CR" : "LF";
}

// The big file at name, or the benchmark skipped with why.
bool placed(benchmark::State &state, const QString &name, const QByteArray &data)
{
    if (writeAll(name, data))
        return true;
    state.SkipWithError("cannot write the file");
    return false;
}

void ReadInputs(benchmark::State &state)
{
    QTemporaryDir dir;
    const QString name = dir.filePath(QStringLiteral("Corvale.ini"));
    const QByteArray data = bigFile(static_cast<int>(state.range(0)));
    if (!placed(state, name, data))
        return;
    const RegionalSettings rs = RegionalSettings::englishUnitedStates();
    for (auto _ : state) {
        const SavedInputs saved = ReadSavedInputs(name, rs);
        if (!saved.errors.isEmpty() || saved.inputs.Loan != 250000) {
            state.SkipWithError("the file did not read back");
            break;
        }
        benchmark::DoNotOptimize(saved);
    }
    state.SetLabel(endingName(static_cast<int>(state.range(0))));
    state.SetBytesProcessed(state.iterations() * data.size());
}

void WriteInputs(benchmark::State &state)
{
    QTemporaryDir dir;
    const QString name = dir.filePath(QStringLiteral("Corvale.ini"));
    const QByteArray data = bigFile(static_cast<int>(state.range(0)));
    if (!placed(state, name, data))
        return;
    const RegionalSettings rs = RegionalSettings::englishUnitedStates();
    LoanInputs inputs{250000, 8.75, 300, 2029.04, 6};
    for (auto _ : state) {
        // A new value each time, so the file is really rewritten.
        inputs.Loan += 1;
        QString error;
        if (!WriteSavedInputs(name, inputs, QStringLiteral("Monthly 12"), rs, &error)) {
            state.SkipWithError(qPrintable(error));
            break;
        }
    }
    state.SetLabel(endingName(static_cast<int>(state.range(0))));
    state.SetBytesProcessed(state.iterations() * data.size());
}

BENCHMARK(ReadInputs)->ArgName("ending")->DenseRange(0, 2)->Unit(benchmark::kMillisecond);
BENCHMARK(WriteInputs)->ArgName("ending")->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
