// A saved-inputs file as anyone might leave it. What must hold: no crash; the
// document gives back its bytes unchanged; a value set reads back as set and
// leaves the other values as they were; a value set to what it already reads
// changes no byte.

#include "spread/IniFile.h"

#include <cstdint>
#include <cstdlib>

using corvale::IniFile;

namespace {

void check(bool condition)
{
    if (!condition)
        std::abort();
}

const QString kSection = QStringLiteral("LastValues");

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    IniFile ini = IniFile::fromBytes(bytes);
    check(ini.toBytes() == bytes);

    const auto frequency = ini.value(kSection, QStringLiteral("Frequency"));
    const auto interest = ini.value(kSection, QStringLiteral("Interest"));
    if (frequency) {
        IniFile same = ini;
        same.setValue(kSection, QStringLiteral("Frequency"), *frequency);
        check(same.toBytes() == bytes);
    }

    ini.setValue(kSection, QStringLiteral("Loan"), QStringLiteral("12345.5"));
    const IniFile again = IniFile::fromBytes(ini.toBytes());
    check(again.value(kSection, QStringLiteral("Loan")) == QStringLiteral("12345.5"));
    check(again.value(kSection, QStringLiteral("Frequency")) == frequency);
    check(again.value(kSection, QStringLiteral("Interest")) == interest);
    return 0;
}
