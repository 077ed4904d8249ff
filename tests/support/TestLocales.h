#pragma once

#include "spread/RegionalSettings.h"

namespace corvale::test {

// German settings, pinned so tests do not depend on the machine's locales.
inline RegionalSettings german()
{
    RegionalSettings rs;
    rs.currencySymbol = QStringLiteral("€");
    rs.currencyPosition = RegionalSettings::CurrencyPosition::SuffixSpace;
    rs.negativeCurrencyForm = RegionalSettings::NegativeCurrencyForm::LeadingMinus;
    rs.thousandsSeparator = u'.';
    rs.decimalSeparator = u',';
    return rs;
}

} // namespace corvale::test
