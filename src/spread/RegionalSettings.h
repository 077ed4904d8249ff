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

    // English (United States): "$100,000", "($1,234.56)".
    static RegionalSettings englishUnitedStates();
    // Derived from a locale; the C/POSIX locale gives English (United States).
    static RegionalSettings fromLocale(const QLocale &locale);
    static RegionalSettings system();

    friend bool operator==(const RegionalSettings &, const RegionalSettings &) = default;
};

} // namespace corvale
