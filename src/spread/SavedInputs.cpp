#include "SavedInputs.h"

#include "IniFile.h"
#include "NumberText.h"

#include <QByteArray>

#include <cmath>

namespace corvale {

namespace {

const QString kSection = QStringLiteral("LastValues");

struct NumberKey {
    const char *key;
    const char *defaultText;
    double LoanInputs::*field;
};

constexpr NumberKey kNumberKeys[] = {
    {"Loan", "100000", &LoanInputs::Loan},
    {"Interest", "8.75", &LoanInputs::Interest},
    {"Term", "300", &LoanInputs::Term},
    {"Payment", "786.7", &LoanInputs::Payment},
};

const QString kFrequencyKey = QStringLiteral("Frequency");
const QString kFrequencyDefault = QStringLiteral("Monthly 12");

bool isDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

} // namespace

QString InvalidFloatMessage(const QString &text)
{
    return QStringLiteral("'%1' is not a valid floating point value").arg(text);
}

std::optional<double> ParseStoredNumber(const QString &text, const RegionalSettings &rs)
{
    const QString t = text.trimmed();
    // Build a C-locale copy while checking the shape, so that strtod neither
    // sees the regional separator nor accepts forms we never write (hex, inf).
    QByteArray c;
    qsizetype i = 0;
    const qsizetype n = t.size();
    if (i < n && (t[i] == u'+' || t[i] == u'-'))
        c += static_cast<char>(t[i++].unicode());
    int digits = 0;
    while (i < n && isDigit(t[i])) {
        c += static_cast<char>(t[i++].unicode());
        ++digits;
    }
    if (i < n && t[i] == rs.decimalSeparator) {
        c += '.';
        ++i;
        while (i < n && isDigit(t[i])) {
            c += static_cast<char>(t[i++].unicode());
            ++digits;
        }
    }
    if (digits == 0)
        return std::nullopt;
    if (i < n && (t[i] == u'e' || t[i] == u'E')) {
        c += 'e';
        ++i;
        if (i < n && (t[i] == u'+' || t[i] == u'-'))
            c += static_cast<char>(t[i++].unicode());
        int exponentDigits = 0;
        while (i < n && isDigit(t[i])) {
            c += static_cast<char>(t[i++].unicode());
            ++exponentDigits;
        }
        if (exponentDigits == 0)
            return std::nullopt;
    }
    if (i != n)
        return std::nullopt;
    // QByteArray reads in the C locale whatever the process locale is.
    bool ok = false;
    const double value = c.toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

SavedInputs ReadSavedInputs(const QString &fileName, const RegionalSettings &rs)
{
    // An unreadable file reads like a missing one: every key takes its default.
    const IniFile ini = IniFile::load(fileName).value_or(IniFile());
    SavedInputs saved;
    for (const NumberKey &k : kNumberKeys) {
        // A missing key takes its default as a number: read as a stored text
        // it would not convert where the decimal separator is not a point.
        const double fallback = QByteArray(k.defaultText).toDouble();
        const auto text = ini.value(kSection, QLatin1String(k.key));
        if (!text) {
            saved.inputs.*k.field = fallback;
        } else if (const auto number = ParseStoredNumber(*text, rs)) {
            saved.inputs.*k.field = *number;
        } else {
            saved.errors << InvalidFloatMessage(*text);
            saved.inputs.*k.field = fallback;
        }
    }
    saved.frequencyText = ini.value(kSection, kFrequencyKey).value_or(kFrequencyDefault);
    return saved;
}

bool WriteSavedInputs(const QString &fileName, const LoanInputs &inputs, const QString &frequencyText,
                      const RegionalSettings &rs, QString *errorMessage)
{
    QString reason;
    auto loaded = IniFile::load(fileName, &reason);
    if (!loaded) {
        // Writing over a file we could not read would lose what others keep in it.
        if (errorMessage)
            *errorMessage = WriteErrorMessage(fileName, reason);
        return false;
    }
    IniFile &ini = *loaded;
    for (const NumberKey &k : kNumberKeys)
        ini.setValue(kSection, QLatin1String(k.key), GeneralText(inputs.*k.field, 15, rs));
    ini.setValue(kSection, kFrequencyKey, frequencyText);
    return ini.save(fileName, errorMessage);
}

} // namespace corvale
