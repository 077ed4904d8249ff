#include "LoanMath.h"

#include <array>
#include <cmath>

// First cut: the plain formulas. Accuracy work (cancellation near zero
// rates, a converging rate solver) replaces this.

namespace corvale {

ArithmeticError::ArithmeticError(ArithmeticErrorKind kind, const char *what)
    : std::runtime_error(what), m_kind(kind)
{
}

namespace {

constexpr std::array<std::string_view, FrequencyCodeCount> kLabels{
    "Constant",    "Daily 365", "Daily 360",   "Weekly 52",    "Biweekly 26",
    "Bimonthly 24", "Monthly 12", "Quarterly 4", "Biannually 2", "Annually 1"};
constexpr std::array<int, FrequencyCodeCount> kPeriods{24, 365, 360, 52, 26, 24, 12, 4, 2, 1};

double checkedLog(double x)
{
    if (x < 0 || std::isnan(x))
        throw ArithmeticError(ArithmeticErrorKind::InvalidOperation, "Invalid floating point operation");
    if (x == 0)
        throw ArithmeticError(ArithmeticErrorKind::DivisionByZero, "Floating point division by zero");
    return std::log(x);
}

double checked(double x)
{
    if (std::isnan(x))
        throw ArithmeticError(ArithmeticErrorKind::InvalidOperation, "Invalid floating point operation");
    if (std::isinf(x))
        throw ArithmeticError(ArithmeticErrorKind::Overflow, "Floating point overflow");
    return x;
}

double divide(double a, double b)
{
    if (b == 0)
        throw ArithmeticError(ArithmeticErrorKind::DivisionByZero, "Floating point division by zero");
    return checked(a / b);
}

} // namespace

std::string_view FrequencyLabel(int code)
{
    if (code < 0 || code >= FrequencyCodeCount)
        return {};
    return kLabels[static_cast<std::size_t>(code)];
}

std::optional<int> FrequencyCodeFromLabel(std::string_view label)
{
    for (std::size_t i = 0; i < kLabels.size(); ++i)
        if (kLabels[i] == label)
            return static_cast<int>(i);
    return std::nullopt;
}

int PeriodsPerYear(int code)
{
    if (code < 0 || code >= FrequencyCodeCount)
        throw std::out_of_range("payment frequency code out of range");
    return kPeriods[static_cast<std::size_t>(code)];
}

double CappedPower(double b, double e)
{
    if (b == 0)
        return 0;
    double t = checked(e * checkedLog(b));
    if (t > 88)
        t = 88;
    return std::exp(t);
}

double PeriodicFromSemiAnnual(int n, double J)
{
    return checked((CappedPower(1 + J / 200, 1 / (n / 2.0)) - 1) * n * 100);
}

double SemiAnnualFromPeriodic(int n, double R)
{
    return checked(200 * (CappedPower(1 + R / (100.0 * n), n / 2.0) - 1));
}

double CalcPayment(int N, int n, double L, double J)
{
    if (N == 0)
        return 0;
    if (J == 0)
        return L / N;
    const double g = CappedPower(1 + J / 200, 1 / (n / 2.0));
    return checked(L * divide(g - 1, 1 - divide(1, CappedPower(g, N))));
}

double CalcLoanAmount(int N, int n, double P, double J)
{
    const double R = PeriodicFromSemiAnnual(n, J);
    if (R == 0)
        return N * P;
    const double i = R / (n * 100.0);
    return checked(P * divide(1 - std::exp(-N * checkedLog(1 + i)), i));
}

double CalcTerm(int n, double J, double P, double L)
{
    const double R = PeriodicFromSemiAnnual(n, J);
    if (P == 0)
        return 0;
    if (R == 0)
        return checked(L / P);
    const double i = R / (n * 100.0);
    const double q = 1 - i * L / P;
    if (q <= 0)
        return 0;
    return checked(-checkedLog(q) / checkedLog(1 + i));
}

double CalcRate(int code, double N, double L, double P)
{
    double f = 0;
    if (N != 0 && L != 0) {
        double g = 10.0 / 12.0;
        double c = 1;
        for (int k = 1; c > 0.000001 && k < 100; ++k) {
            f = P * (1 - CappedPower(1 + g, -N)) / L;
            c = std::fabs(f - g);
            g = f;
        }
    }
    const int n = PeriodsPerYear(code);
    return SemiAnnualFromPeriodic(n, f * n * 100);
}

} // namespace corvale
