#include "spread/PanelTables.h"

#include "math/LoanMath.h"

#include <array>

namespace corvale {

static_assert(DefaultInputs.Frequency == DefaultFrequencyCode);
static_assert(DesignInputs.Frequency == DefaultFrequencyCode);

namespace {

constexpr std::array<IncrementItem, 9> kLoanItems{{{"100", 100, "$100"},
                                                   {"250", 250, "$250"},
                                                   {"500", 500, "$500"},
                                                   {"1000", 1000, "$1000"},
                                                   {"2000", 2000, "$2000"},
                                                   {"2500", 2500, "$2500"},
                                                   {"3000", 3000, "$3000"},
                                                   {"4000", 4000, "$4000"},
                                                   {"5000", 5000, "$5000"}}};
constexpr std::array<IncrementItem, 8> kRateItems{{{"1/8's", 0.125, "1/8%"},
                                                   {"1/4's", 0.25, "1/4%"},
                                                   {"3/8's", 0.375, "3/8%"},
                                                   {"1/2's", 0.5, "1/2%"},
                                                   {"5/8's", 0.625, "5/8%"},
                                                   {"3/4's", 0.75, "3/4%"},
                                                   {"7/8's", 0.875, "7/8%"},
                                                   {"1 %", 1.0, "1%"}}};
constexpr std::array<IncrementItem, 9> kPaymentItems{{{"10", 10, "$10"},
                                                      {"25", 25, "$25"},
                                                      {"50", 50, "$50"},
                                                      {"75", 75, "$75"},
                                                      {"100", 100, "$100"},
                                                      {"125", 125, "$125"},
                                                      {"150", 150, "$150"},
                                                      {"175", 175, "$175"},
                                                      {"200", 200, "$200"}}};

} // namespace

std::optional<CalculationMode> CalculationModeFromItem(int item)
{
    if (item < 0 || item >= CalculationModeCount)
        return std::nullopt;
    return static_cast<CalculationMode>(item);
}

std::span<const IncrementItem> IncrementItems(Increment group)
{
    switch (group) {
    case Increment::Loan:
        return kLoanItems;
    case Increment::Rate:
        return kRateItems;
    case Increment::Payment:
        return kPaymentItems;
    }
    return {};
}

ModeIncrements IncrementsOf(CalculationMode mode)
{
    switch (mode) {
    case CalculationMode::Loan:
        return {Increment::Payment, Increment::Rate, Increment::Loan};
    case CalculationMode::Rate:
    case CalculationMode::Term:
        return {Increment::Loan, Increment::Payment, Increment::Rate};
    case CalculationMode::Payment:
        break;
    }
    return {Increment::Loan, Increment::Rate, Increment::Payment};
}

QString IncrementCaption(Increment group)
{
    switch (group) {
    case Increment::Loan:
        return QStringLiteral("Increment Loan Amounts By");
    case Increment::Rate:
        return QStringLiteral("Increment Interest Rates By");
    case Increment::Payment:
        return QStringLiteral("Increment Payments By");
    }
    return {};
}

} // namespace corvale
