#include "spread/RegionalSettings.h"

#include <QList>

namespace corvale {

namespace {

bool isMinus(QChar c)
{
    return c == u'-' || c == QChar(0x2212);
}

// The sample texts are in the locale's own digits (Arabic-Indic in ar_EG).
qsizetype firstDigit(const QString &text)
{
    for (qsizetype i = 0; i < text.size(); ++i)
        if (text.at(i).isDigit())
            return i;
    return -1;
}

// Qt has no public query for the group widths; they are read off a long
// number as the locale writes it.
void readGroupSizes(const QLocale &locale, const QString &separator, RegionalSettings &rs)
{
    if (separator.isEmpty())
        return;
    const QString sample = locale.toString(qlonglong(1234567890123LL));
    QList<int> widths{0};
    for (qsizetype i = 0; i < sample.size(); ++i) {
        if (sample.at(i).isDigit())
            ++widths.back();
        else if (QStringView(sample).mid(i).startsWith(separator))
            widths.append(0);
    }
    if (widths.size() >= 2 && widths.back() > 0)
        rs.groupSize = widths.back();
    if (widths.size() >= 3 && widths.at(widths.size() - 2) > 0)
        rs.higherGroupSize = widths.at(widths.size() - 2);
}

} // namespace

RegionalSettings RegionalSettings::englishUnitedStates()
{
    return RegionalSettings{};
}

RegionalSettings RegionalSettings::fromLocale(const QLocale &locale)
{
    if (locale.language() == QLocale::C)
        return englishUnitedStates();

    RegionalSettings rs;
    rs.currencySymbol = locale.currencySymbol(QLocale::CurrencySymbol);
    if (rs.currencySymbol.isEmpty())
        rs.currencySymbol = QStringLiteral("$");
    const QString decimal = locale.decimalPoint();
    const QString group = locale.groupSeparator();
    rs.decimalSeparator = decimal.isEmpty() ? QChar(u'.') : decimal.front();
    rs.thousandsSeparator = group.isEmpty() ? QChar() : group.front();
    readGroupSizes(locale, group, rs);

    // Qt has no direct query for the currency layout, so read it off sample texts.
    const QString positive = locale.toCurrencyString(1.0, rs.currencySymbol, 0);
    const qsizetype symbolAt = positive.indexOf(rs.currencySymbol);
    const qsizetype digitAt = firstDigit(positive);
    if (symbolAt >= 0 && digitAt >= 0) {
        if (symbolAt < digitAt) {
            const bool spaced = positive.at(symbolAt + rs.currencySymbol.size()).isSpace();
            rs.currencyPosition = spaced ? CurrencyPosition::PrefixSpace : CurrencyPosition::Prefix;
        } else {
            const bool spaced = positive.at(symbolAt - 1).isSpace();
            rs.currencyPosition = spaced ? CurrencyPosition::SuffixSpace : CurrencyPosition::Suffix;
        }
    }

    const QString negative = locale.toCurrencyString(-1.0, rs.currencySymbol, 0);
    if (negative.contains(u'(')) {
        rs.negativeCurrencyForm = NegativeCurrencyForm::Parentheses;
    } else {
        qsizetype minusAt = -1;
        for (qsizetype i = 0; i < negative.size(); ++i)
            if (isMinus(negative.at(i))) {
                minusAt = i;
                break;
            }
        const qsizetype negSymbolAt = negative.indexOf(rs.currencySymbol);
        const qsizetype negDigitAt = firstDigit(negative);
        if (minusAt < 0 || negDigitAt < 0)
            rs.negativeCurrencyForm = NegativeCurrencyForm::LeadingMinus;
        else if (minusAt > negDigitAt)
            rs.negativeCurrencyForm = NegativeCurrencyForm::TrailingMinus;
        else if (negSymbolAt >= 0 && negSymbolAt < minusAt)
            rs.negativeCurrencyForm = NegativeCurrencyForm::MinusAfterSymbol;
        else
            rs.negativeCurrencyForm = NegativeCurrencyForm::LeadingMinus;
    }
    return rs;
}

RegionalSettings RegionalSettings::system()
{
    return fromLocale(QLocale::system());
}

} // namespace corvale
