// A number text in any locale Qt knows. The first byte picks the locale, the
// second the reader (money field, numeric field, saved number); the rest is
// the text, as UTF-8. What must hold: no crash; a value read writes a text
// that reads back to a value that writes the same text again.

#include "spread/NumberText.h"
#include "spread/RegionalSettings.h"
#include "spread/SavedInputs.h"

#include <QLocale>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>

using namespace corvale;

namespace {

void check(bool condition)
{
    if (!condition)
        std::abort();
}

const std::vector<RegionalSettings> &allSettings()
{
    static const std::vector<RegionalSettings> settings = [] {
        std::vector<RegionalSettings> out;
        for (const QLocale &locale :
             QLocale::matchingLocales(QLocale::AnyLanguage, QLocale::AnyScript, QLocale::AnyTerritory))
            out.push_back(RegionalSettings::fromLocale(locale));
        return out;
    }();
    return settings;
}

// write(read(write(v))) == write(v)
template <typename Write>
void stable(double value, const RegionalSettings &rs, bool money, Write write)
{
    const QString text = write(value, rs);
    const auto back = ReadNumberText(text, rs, money);
    check(back.has_value());
    check(write(*back, rs) == text);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size < 2)
        return 0;
    const auto &settings = allSettings();
    const RegionalSettings &rs = settings[data[0] % settings.size()];
    const int reader = data[1] % 3;
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data + 2), static_cast<qsizetype>(size - 2));

    const auto value = reader == 2 ? ParseStoredNumber(text, rs) : ReadNumberText(text, rs, reader == 0);
    if (!value)
        return 0;
    check(std::isfinite(*value));
    stable(*value, rs, true, [](double v, const RegionalSettings &r) { return MoneyText(v, r); });
    stable(*value, rs, false, [](double v, const RegionalSettings &r) { return PatternText(v, 3, r); });
    stable(*value, rs, false, [](double v, const RegionalSettings &r) { return GeneralText(v, 15, r); });
    const QString stored = GeneralText(*value, 15, rs);
    check(ParseStoredNumber(stored, rs).has_value());
    return 0;
}
