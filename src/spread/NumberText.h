#pragma once
// Numbers become text here and nowhere else. Each form first rounds to at most
// p significant digits (and, for currency and fixed, to D decimals), halves away
// from zero, then writes with the given regional separators.

#include "RegionalSettings.h"

#include <QString>

namespace corvale {

// Regional currency form; more than p integer digits fall back to GeneralText.
QString CurrencyText(double value, int decimals, int significant, const RegionalSettings &rs);
// Plain digits, exactly D decimals, leading minus, no digit groups; same fall-back.
QString FixedText(double value, int decimals, int significant, const RegionalSettings &rs);
// Shortest text of at most p significant digits; scientific (5E-5, 1.2346E10)
// when the integer part has more than p digits or the magnitude is below 0.0001.
QString GeneralText(double value, int significant, const RegionalSettings &rs);

} // namespace corvale
