#include "spread/EntryFields.h"

#include "spread/ConversionError.h"
#include "spread/NumberText.h"

namespace corvale {

namespace {

[[noreturn]] void throwNotANumber(const QString &text)
{
    throw ConversionError(InvalidFloatMessage(text).toStdString());
}

} // namespace

NumberField::NumberField(const RegionalSettings &regional, QObject *parent)
    : QObject(parent), m_regional(regional)
{
}

double NumberField::value() const
{
    const auto v = valueOf(m_text);
    if (!v)
        throwNotANumber(m_text);
    return *v;
}

void NumberField::setText(const QString &text)
{
    if (text == m_text)
        return;
    m_text = text;
    emit textChanged(m_text);
}

NumericField::NumericField(int decimals, const RegionalSettings &regional, QObject *parent)
    : NumberField(regional, parent), m_decimals(decimals)
{
}

void NumericField::setValue(double value)
{
    setText(PatternText(value, m_decimals, m_regional));
}

std::optional<double> NumericField::valueOf(const QString &text) const
{
    return ReadNumberText(text, m_regional, false);
}

MoneyField::MoneyField(const RegionalSettings &regional, QObject *parent)
    : NumberField(regional, parent)
{
}

void MoneyField::setValue(double value)
{
    setText(MoneyText(value, m_regional));
}

std::optional<double> MoneyField::valueOf(const QString &text) const
{
    return ReadNumberText(text, m_regional, true);
}

} // namespace corvale
