#pragma once

#include <QLocale>
#include <QString>

namespace corvale {

// The user's regional settings for number texts. Everything that turns a
// number into text, or reads one back, takes these as an argument.
struct RegionalSettings {
    enum class CurrencyPosition { Prefix, Suffix, PrefixSpace, SuffixSpace };
    enum class NegativeCurrencyForm {
        Parentheses,   // ($1.1)
        LeadingMinus,  // -$1.1
        MinusAfterSymbol, // $-1.1
        TrailingMinus  // $1.1- / 1,1 €- (suffix currencies put the minus last)
    };

    QString currencySymbol = QStringLiteral("$");
    CurrencyPosition currencyPosition = CurrencyPosition::Prefix;
    NegativeCurrencyForm negativeCurrencyForm = NegativeCurrencyForm::Parentheses;
    QChar thousandsSeparator = u',';
    QChar decimalSeparator = u'.';
    // Digits in the group next to the decimal separator, and in each group
    // before it: 3 and 3 in most places, 3 and 2 where 100000 is "1,00,000".
    int groupSize = 3;
    int higherGroupSize = 3;

    // English (United States): "$100,000", "($1,234.56)".
    static RegionalSettings englishUnitedStates();
    // Derived from a locale; the C/POSIX locale gives English (United States).
    static RegionalSettings fromLocale(const QLocale &locale);
    static RegionalSettings system();

    friend bool operator==(const RegionalSettings &, const RegionalSettings &) = default;
};

} // namespace corvale
