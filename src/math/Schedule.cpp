#include "math/Schedule.h"

#include "math/LoanMath.h"

#include <algorithm>
#include <chrono>
#include <cmath>

namespace corvale {

namespace {

namespace chr = std::chrono;

chr::year_month_day toYmd(CivilDate d)
{
    return chr::year{d.year} / chr::month{static_cast<unsigned>(d.month)} / chr::day{static_cast<unsigned>(d.day)};
}

CivilDate fromYmd(chr::year_month_day d)
{
    return {static_cast<int>(d.year()), static_cast<int>(static_cast<unsigned>(d.month())),
            static_cast<int>(static_cast<unsigned>(d.day()))};
}

CivilDate plusDays(CivilDate d, long days)
{
    return fromYmd(chr::year_month_day{chr::sys_days{toYmd(d)} + chr::days{days}});
}

// Keeps the day of the month, clamped to the month's end (Jan 31 + 1 month = Feb 28).
CivilDate plusMonths(CivilDate d, long months)
{
    const chr::year_month ym = chr::year{d.year} / chr::month{static_cast<unsigned>(d.month)} + chr::months{months};
    const unsigned last = static_cast<unsigned>((ym / chr::last).day());
    return fromYmd(ym / chr::day{std::min(static_cast<unsigned>(d.day), last)});
}

struct Step {
    enum Kind { None, Days, Months, HalfMonths } kind = None;
    int size = 0;
};

Step stepOf(int frequencyCode)
{
    switch (frequencyCode) {
    case 1: return {Step::Days, 1};
    case 3: return {Step::Days, 7};
    case 4: return {Step::Days, 14};
    case 5: return {Step::HalfMonths, 15};
    case 6: return {Step::Months, 1};
    case 7: return {Step::Months, 3};
    case 8: return {Step::Months, 6};
    case 9: return {Step::Months, 12};
    default: return {};
    }
}

} // namespace

long double SchedulePeriodicRate(int frequencyCode, double quotedRate)
{
    const long double n = PeriodsPerYear(frequencyCode);
    if (!(quotedRate > -200.0) || !std::isfinite(quotedRate))
        throw ScheduleError("The rate gives no periodic rate.");
    return std::expm1((2.0L / n) * std::log1p(static_cast<long double>(quotedRate) / 200.0L));
}

double EffectiveAnnualRate(int frequencyCode, double quotedRate)
{
    const long double n = PeriodsPerYear(frequencyCode);
    return static_cast<double>(std::expm1(n * std::log1p(SchedulePeriodicRate(frequencyCode, quotedRate))));
}

Cents RoundToCents(long double amount)
{
    return static_cast<Cents>(std::llround(amount));
}

Schedule BuildSchedule(const ScheduleInputs &in)
{
    if (in.loan <= 0)
        throw ScheduleError("The loan amount must be more than zero.");
    if (in.payment <= 0)
        throw ScheduleError("The payment must be more than zero.");
    if (in.term < 1)
        throw ScheduleError("The term must be at least one period.");
    if (in.recurringExtra < 0)
        throw ScheduleError("An extra payment cannot be negative.");
    if (in.recurringFrom < 1)
        throw ScheduleError("The extra payment must start at period 1 or later.");

    Schedule schedule;
    schedule.periodicRate = SchedulePeriodicRate(in.frequencyCode, in.quotedRate);
    const long double i = schedule.periodicRate;

    // One-off extras by period; several at one period add up.
    std::vector<Cents> oneOff;
    for (const OneOffExtra &extra : in.oneOffExtras) {
        if (extra.period < 1 || extra.period > in.term)
            throw ScheduleError("An extra payment is set for a period outside the term.");
        if (extra.amount < 0)
            throw ScheduleError("An extra payment cannot be negative.");
        if (oneOff.size() <= static_cast<std::size_t>(extra.period))
            oneOff.resize(static_cast<std::size_t>(extra.period) + 1, 0);
        oneOff[static_cast<std::size_t>(extra.period)] += extra.amount;
    }

    const Cents P = in.payment;
    Cents balance = in.loan;
    if (RoundToCents(static_cast<long double>(balance) * i) >= P)
        throw ScheduleError("The payment does not cover the interest of the first period.");

    schedule.rows.reserve(static_cast<std::size_t>(in.term));
    ScheduleTotals &totals = schedule.totals;
    for (int k = 1; k <= in.term; ++k) {
        ScheduleRow row;
        row.period = k;
        row.interest = RoundToCents(static_cast<long double>(balance) * i);
        Cents scheduledExtra = k >= in.recurringFrom ? in.recurringExtra : 0;
        if (static_cast<std::size_t>(k) < oneOff.size())
            scheduledExtra += oneOff[static_cast<std::size_t>(k)];
        const Cents owed = balance + row.interest;
        if (owed <= P || k == in.term) {
            // Closed by the regular payment, or the term's last period takes what is left.
            row.payment = owed;
            row.principal = balance;
            row.extra = 0;
            row.balance = 0;
        } else if (owed <= P + scheduledExtra) {
            // The extra closes the loan; it is never more than what is left.
            row.payment = P;
            row.principal = P - row.interest;
            row.extra = balance - row.principal;
            row.balance = 0;
        } else {
            row.payment = P;
            row.principal = P - row.interest;
            row.extra = scheduledExtra;
            row.balance = balance - row.principal - row.extra;
        }
        balance = row.balance;
        totals.payments += row.payment;
        totals.interest += row.interest;
        totals.principal += row.principal;
        totals.extras += row.extra;
        row.cumulativeInterest = totals.interest;
        schedule.rows.push_back(row);
        if (balance == 0)
            break;
    }
    return schedule;
}

ExtrasSaving SavingOfExtras(const ScheduleInputs &inputs, const Schedule &withExtras)
{
    ScheduleInputs plain = inputs;
    plain.recurringExtra = 0;
    plain.oneOffExtras.clear();
    const Schedule without = BuildSchedule(plain);
    return {static_cast<int>(without.rows.size()) - static_cast<int>(withExtras.rows.size()),
            without.totals.interest - withExtras.totals.interest};
}

bool ScheduleHasDates(int frequencyCode)
{
    return stepOf(frequencyCode).kind != Step::None;
}

std::optional<CivilDate> PaymentDate(int frequencyCode, CivilDate first, int period)
{
    const Step step = stepOf(frequencyCode);
    const long k = period - 1;
    switch (step.kind) {
    case Step::None:
        return std::nullopt;
    case Step::Days:
        return plusDays(first, k * step.size);
    case Step::Months:
        return plusMonths(first, k * step.size);
    case Step::HalfMonths: {
        const CivilDate even = plusMonths(first, k / 2);
        return k % 2 == 0 ? even : plusDays(even, step.size);
    }
    }
    return std::nullopt;
}

CivilDate DefaultFirstPaymentDate(int frequencyCode, CivilDate today)
{
    return PaymentDate(frequencyCode, today, 2).value_or(today);
}

} // namespace corvale
