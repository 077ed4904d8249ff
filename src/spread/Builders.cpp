#include "spread/Builders.h"

#include "spread/ConversionError.h"
#include "math/LoanMath.h"
#include "spread/NumberText.h"

#include <array>

namespace corvale {

namespace {

struct Increment {
    double step;
    const char *text;
};

constexpr std::array<Increment, 9> kLoanSteps{{{100, "$100"},
                                               {250, "$250"},
                                               {500, "$500"},
                                               {1000, "$1000"},
                                               {2000, "$2000"},
                                               {2500, "$2500"},
                                               {3000, "$3000"},
                                               {4000, "$4000"},
                                               {5000, "$5000"}}};
constexpr std::array<Increment, 8> kRateSteps{{{0.125, "1/8%"},
                                               {0.25, "1/4%"},
                                               {0.375, "3/8%"},
                                               {0.5, "1/2%"},
                                               {0.625, "5/8%"},
                                               {0.75, "3/4%"},
                                               {0.875, "7/8%"},
                                               {1.0, "1%"}}};
constexpr std::array<Increment, 9> kPaymentSteps{{{10, "$10"},
                                                  {25, "$25"},
                                                  {50, "$50"},
                                                  {75, "$75"},
                                                  {100, "$100"},
                                                  {125, "$125"},
                                                  {150, "$150"},
                                                  {175, "$175"},
                                                  {200, "$200"}}};

constexpr int kRows = SpreadGrid::RowCount;
constexpr int kColumns = SpreadGrid::ColumnCount;
constexpr int kCentreColumn = SpreadGrid::CentreColumn;
constexpr int kCentreRow = SpreadGrid::CentreRow;

// A group with no selected item steps by 0 and leaves its text as it was.
template <std::size_t Size>
double takeStep(const std::array<Increment, Size> &table, int item, QString &text)
{
    if (item < 0 || item >= static_cast<int>(Size))
        return 0;
    const Increment &increment = table[static_cast<std::size_t>(item)];
    text = QString::fromLatin1(increment.text);
    return increment.step;
}

// The term as the payment and loan solvers take it: the field's value written
// as its shortest decimal text and read back as a 32-bit integer.
int termAsInteger(const NumericField &field, const RegionalSettings &rs)
{
    const QString text = GeneralText(field.value(), 15, rs);
    bool ok = false;
    const int term = text.toInt(&ok);
    if (!ok)
        throw ConversionError(
            QStringLiteral("'%1' is not a valid integer value").arg(text).toStdString());
    return term;
}

void rememberInputs(PanelModel &panel)
{
    panel.CalculationMode = panel.rgCalculate;
    panel.loanInputs.Loan = panel.edtLoan.value();
    panel.loanInputs.Interest = panel.edtInterest.value();
    panel.loanInputs.Term = panel.edtTerm.value();
    panel.loanInputs.Payment = panel.edtPayment.value();
}

struct Axes {
    std::array<double, kColumns> column{};
    std::array<double, kRows> row{};
};

Axes axisValues(double columnCentre, double columnStep, double rowCentre, double rowStep)
{
    Axes axes;
    for (int c = 1; c < kColumns; ++c)
        axes.column[static_cast<std::size_t>(c)] = CheckedFinite(columnCentre + (c - kCentreColumn) * columnStep);
    for (int r = 1; r < kRows; ++r)
        axes.row[static_cast<std::size_t>(r)] = CheckedFinite(rowCentre + (r - kCentreRow) * rowStep);
    return axes;
}

QString rateHeader(double rate, const RegionalSettings &rs)
{
    return QStringLiteral("  ") + GeneralText(rate, 5, rs) + u'%';
}

// Fills the body column by column; centre() runs right after cell (4, 6).
template <typename Cell, typename Centre>
void fillBody(SpreadGrid &grid, const Axes &axes, Cell cell, Centre centre)
{
    for (int c = 1; c < kColumns; ++c)
        for (int r = 1; r < kRows; ++r) {
            grid.setCell(c, r, cell(c, axes.column[static_cast<std::size_t>(c)],
                                   axes.row[static_cast<std::size_t>(r)]));
            if (c == kCentreColumn && r == kCentreRow)
                centre();
        }
}

void writeAxes(SpreadGrid &grid, const Axes &axes, auto columnText, auto rowText)
{
    for (int c = 1; c < kColumns; ++c)
        grid.setCell(c, 0, columnText(axes.column[static_cast<std::size_t>(c)]));
    for (int r = 1; r < kRows; ++r)
        grid.setCell(0, r, rowText(axes.row[static_cast<std::size_t>(r)]));
}

// Rows of loans, columns of payments: the axes of the rate and term spreads.
void writeLoanByPaymentAxes(SpreadGrid &grid, const Axes &axes, const RegionalSettings &rs)
{
    writeAxes(
        grid, axes, [&](double payment) { return QStringLiteral("  ") + CurrencyText(payment, 2, 5, rs); },
        [&](double loan) { return u' ' + CurrencyText(loan, 0, 10, rs); });
}

// Products and sums of finite inputs can still leave the double range.
void writeTotals(PanelModel &panel, double totalPaid, double loan)
{
    const double total = CheckedFinite(totalPaid);
    panel.edtTotalPaid.setValue(total);
    panel.edtInterestPaid.setValue(CheckedFinite(total - loan));
}

void finishBuild(PanelModel &panel)
{
    panel.grid.RestoreHighlight();
    panel.AllowPrinting();
}

} // namespace

void BuildPaymentSpread(PanelModel &panel)
{
    const RegionalSettings &rs = panel.regionalSettings();
    rememberInputs(panel);
    const int n = PeriodsPerYear(panel.loanInputs.Frequency);
    const double L = panel.edtLoan.value();
    const int N = termAsInteger(panel.edtTerm, rs);
    const double J = panel.edtInterest.value();
    const double s = takeStep(kLoanSteps, panel.rgLoan, panel.LoanIncrementText);
    const double t = takeStep(kRateSteps, panel.rgInterest, panel.RateIncrementText);
    const Axes axes = axisValues(J, t, L, s);

    SpreadGrid &grid = panel.grid;
    grid.setCell(0, 0, QStringLiteral(" Loan / Rate"));
    writeAxes(
        grid, axes, [&](double rate) { return rateHeader(rate, rs); },
        [&](double loan) { return u' ' + CurrencyText(loan, 0, 10, rs); });
    fillBody(
        grid, axes,
        [&](int, double rate, double loan) {
            return u' ' + CurrencyText(CalcPayment(N, n, loan, rate), 2, 10, rs);
        },
        [&] {
            const double payment = CalcPayment(N, n, L, J);
            panel.edtPayment.setValue(payment);
            writeTotals(panel, payment * N, L);
        });
    finishBuild(panel);
}

void BuildLoanSpread(PanelModel &panel)
{
    const RegionalSettings &rs = panel.regionalSettings();
    rememberInputs(panel);
    const int n = PeriodsPerYear(panel.loanInputs.Frequency);
    const double J = panel.edtInterest.value();
    const int N = termAsInteger(panel.edtTerm, rs);
    const double P = panel.edtPayment.value();
    const double s = takeStep(kPaymentSteps, panel.rgPayments, panel.PaymentIncrementText);
    const double t = takeStep(kRateSteps, panel.rgInterest, panel.RateIncrementText);
    const Axes axes = axisValues(J, t, P, s);

    SpreadGrid &grid = panel.grid;
    writeAxes(
        grid, axes, [&](double rate) { return rateHeader(rate, rs); },
        [&](double payment) { return u' ' + CurrencyText(payment, 2, 10, rs); });
    fillBody(
        grid, axes,
        [&](int, double rate, double payment) {
            return u' ' + CurrencyText(CalcLoanAmount(N, n, payment, rate), 0, 10, rs);
        },
        [&] {
            const double loan = CalcLoanAmount(N, n, P, J);
            panel.edtLoan.setValue(loan);
            writeTotals(panel, N * P, loan);
        });
    finishBuild(panel);
}

void BuildRateSpread(PanelModel &panel)
{
    const RegionalSettings &rs = panel.regionalSettings();
    rememberInputs(panel);
    const int code = panel.loanInputs.Frequency;
    const double L = panel.edtLoan.value();
    const double N = panel.edtTerm.value();
    const double P = panel.edtPayment.value();
    const double dL = takeStep(kLoanSteps, panel.rgLoan, panel.LoanIncrementText);
    const double dP = takeStep(kPaymentSteps, panel.rgPayments, panel.PaymentIncrementText);
    const Axes axes = axisValues(P, dP, L, dL);

    SpreadGrid &grid = panel.grid;
    writeLoanByPaymentAxes(grid, axes, rs);
    fillBody(
        grid, axes,
        [&](int, double payment, double loan) {
            return u' ' + FixedText(CalcRate(code, N, loan, payment), 3, 5, rs) + u'%';
        },
        [&] {
            panel.edtInterest.setValue(CalcRate(code, N, L, P));
            writeTotals(panel, P * N, L);
        });
    finishBuild(panel);
}

void BuildTermSpread(PanelModel &panel)
{
    const RegionalSettings &rs = panel.regionalSettings();
    rememberInputs(panel);
    const int n = PeriodsPerYear(panel.loanInputs.Frequency);
    const double L = panel.edtLoan.value();
    const double J = panel.edtInterest.value();
    const double P = panel.edtPayment.value();
    const double dL = takeStep(kLoanSteps, panel.rgLoan, panel.LoanIncrementText);
    const double dP = takeStep(kPaymentSteps, panel.rgPayments, panel.PaymentIncrementText);
    const Axes axes = axisValues(P, dP, L, dL);

    SpreadGrid &grid = panel.grid;
    writeLoanByPaymentAxes(grid, axes, rs);
    fillBody(
        grid, axes,
        [&](int column, double payment, double loan) {
            const QString term = FixedText(CalcTerm(n, J, payment, loan), 2, 5, rs);
            return column == 1 ? term : u' ' + term;
        },
        [&] {
            const double T = CalcTerm(n, J, P, L);
            panel.edtTerm.setValue(T);
            writeTotals(panel, T * P, L);
        });
    panel.grid.RestoreHighlight();
    panel.UpdateLblTerm();
    panel.AllowPrinting();
}

void RecalculateSpread(PanelModel &panel, bool fromFrequencyBox)
{
    const QString monthly = QString::fromLatin1(FrequencyLabel(DefaultFrequencyCode));
    if (fromFrequencyBox && !FrequencyCodeFromLabel(panel.frequencyText().toStdString()))
        panel.setFrequencyText(monthly);
    if (const auto code = FrequencyCodeFromLabel(panel.frequencyText().toStdString()))
        panel.loanInputs.Frequency = *code;
    panel.UpdateLblTerm();
    switch (panel.CalculationMode) {
    case PaymentMode:
        BuildPaymentSpread(panel);
        break;
    case LoanMode:
        BuildLoanSpread(panel);
        break;
    case RateMode:
        BuildRateSpread(panel);
        break;
    case TermMode:
        BuildTermSpread(panel);
        break;
    default:
        break;
    }
}

namespace {

void restoreFrequency(PanelModel &panel)
{
    panel.setFrequencyText(QString::fromLatin1(FrequencyLabel(DefaultFrequencyCode)));
    panel.loanInputs.Frequency = DefaultFrequencyCode;
}

} // namespace

void RestoreDefaultInputs(PanelModel &panel)
{
    switch (panel.rgCalculate) {
    case PaymentMode:
        panel.edtLoan.setValue(100000);
        panel.edtInterest.setValue(8.75);
        panel.edtTerm.setValue(300);
        restoreFrequency(panel);
        break;
    case LoanMode:
        panel.edtPayment.setValue(811.61);
        panel.edtInterest.setValue(8.75);
        panel.edtTerm.setValue(300);
        restoreFrequency(panel);
        break;
    case RateMode:
        panel.edtTerm.setValue(300);
        restoreFrequency(panel);
        panel.edtLoan.setValue(100000);
        panel.edtPayment.setValue(811.61);
        break;
    case TermMode:
        panel.edtInterest.setValue(8.75);
        panel.edtLoan.setValue(100000);
        panel.edtPayment.setValue(811.61);
        restoreFrequency(panel);
        break;
    default:
        break;
    }
}

void ResetInputs(PanelModel &panel)
{
    panel.edtLoan.setValue(100000);
    panel.edtInterest.setValue(8.75);
    panel.edtTerm.setValue(300);
    restoreFrequency(panel);
}

QString ArithmeticFailureText()
{
    return QStringLiteral("Valid results cannot be calculated using\n\rthe variables you have entered.\n\r\n\r"
                          "Please try again with reasonable values.");
}

QString UnidentifiedFailureText()
{
    return QStringLiteral("An unidentified error has occurred.");
}

QString RecalculationFailureText(const std::exception &failure)
{
    return dynamic_cast<const ArithmeticError *>(&failure) ? ArithmeticFailureText() : UnidentifiedFailureText();
}

} // namespace corvale
