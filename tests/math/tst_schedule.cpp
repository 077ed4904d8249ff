#include "math/LoanMath.h"
#include "math/Schedule.h"

#include <QTest>

#include <random>

using namespace corvale;

Q_DECLARE_METATYPE(ScheduleInputs)
Q_DECLARE_METATYPE(CivilDate)

namespace {

ScheduleInputs monthly(Cents loan, Cents payment, double rate, int term)
{
    ScheduleInputs in;
    in.loan = loan;
    in.payment = payment;
    in.quotedRate = rate;
    in.frequencyCode = 6;
    in.term = term;
    return in;
}

// The identities every schedule keeps, whatever its inputs.
void checkReconciles(const ScheduleInputs &in, const Schedule &s)
{
    QVERIFY(!s.rows.empty());
    QVERIFY(s.rows.size() <= static_cast<std::size_t>(in.term));
    Cents balance = in.loan;
    Cents principal = 0;
    Cents paid = 0;
    Cents interest = 0;
    Cents extras = 0;
    for (std::size_t k = 0; k < s.rows.size(); ++k) {
        const ScheduleRow &row = s.rows[k];
        QCOMPARE(row.period, static_cast<int>(k) + 1);
        QCOMPARE(row.interest, RoundToCents(static_cast<long double>(balance) * s.periodicRate));
        QCOMPARE(row.principal, row.payment - row.interest);
        QVERIFY(row.extra >= 0);
        QCOMPARE(row.balance, balance - row.principal - row.extra);
        QVERIFY(row.balance >= 0);
        // Only the last row closes the loan, and every row before it pays exactly P.
        QCOMPARE(row.balance == 0, k + 1 == s.rows.size());
        if (k + 1 < s.rows.size())
            QCOMPARE(row.payment, in.payment);
        balance = row.balance;
        principal += row.principal;
        paid += row.payment;
        interest += row.interest;
        extras += row.extra;
        QCOMPARE(row.cumulativeInterest, interest);
    }
    QCOMPARE(principal + extras, in.loan);
    QCOMPARE(paid + extras, in.loan + interest);
    QCOMPARE(s.totals.payments, paid);
    QCOMPARE(s.totals.interest, interest);
    QCOMPARE(s.totals.principal, principal);
    QCOMPARE(s.totals.extras, extras);
}

} // namespace

class TestSchedule final : public QObject {
    Q_OBJECT

private slots:
    // 100,000 at 6 % compounded twice a year, 25 years of monthly payments.
    void workedCase()
    {
        const double exact = CalcPayment(300, 12, 100000, 6);
        QCOMPARE(RoundToCents(static_cast<long double>(exact) * 100), Cents{63981});
        const ScheduleInputs in = monthly(10000000, 63981, 6, 300);
        const Schedule s = BuildSchedule(in);
        QCOMPARE(s.rows.front().interest, Cents{49386});
        QCOMPARE(s.rows.front().principal, Cents{63981 - 49386});
        QCOMPARE(s.rows.size(), std::size_t{300});
        // The rounded payment leaves a few cents for the final one, never a 301st period.
        QVERIFY(std::llabs(s.rows.back().payment - 63981) < 300);
        checkReconciles(in, s);
        QCOMPARE(EffectiveAnnualRate(6, 6), 0.0609);
    }

    void howTheScheduleEnds_data()
    {
        QTest::addColumn<ScheduleInputs>("inputs");
        QTest::addColumn<int>("rows");
        QTest::addColumn<Cents>("lastPayment");
        QTest::addColumn<Cents>("lastExtra");

        // 1,000.00 at 0 %: 100.00 a period closes it at the tenth exactly.
        QTest::newRow("regular payment closes it early") << monthly(100000, 30000, 0, 12) << 4 << Cents{10000}
                                                         << Cents{0};
        QTest::newRow("last period takes the rest") << monthly(100000, 9000, 0, 10) << 10 << Cents{19000}
                                                    << Cents{0};
        ScheduleInputs lump = monthly(100000, 10000, 0, 10);
        lump.oneOffExtras = {{3, 50000}, {3, 60000}};
        // After two payments 800.00 are owed; at the third, 100.00 regular and 700.00 of the 1,100.00 extra.
        QTest::newRow("extra closes it, capped at what is left") << lump << 3 << Cents{10000} << Cents{70000};
        ScheduleInputs recurring = monthly(100000, 10000, 0, 10);
        recurring.recurringExtra = 10000;
        recurring.recurringFrom = 6;
        QTest::newRow("recurring extra from period 6") << recurring << 8 << Cents{10000} << Cents{0};
        ScheduleInputs interest = monthly(100000, 50000, 12, 3);
        QTest::newRow("interest in the final payment") << interest << 3 << Cents{1487} << Cents{0};
    }
    void howTheScheduleEnds()
    {
        QFETCH(ScheduleInputs, inputs);
        QFETCH(int, rows);
        QFETCH(Cents, lastPayment);
        QFETCH(Cents, lastExtra);
        const Schedule s = BuildSchedule(inputs);
        QCOMPARE(static_cast<int>(s.rows.size()), rows);
        QCOMPARE(s.rows.back().payment, lastPayment);
        QCOMPARE(s.rows.back().extra, lastExtra);
        checkReconciles(inputs, s);
    }

    void noSchedule_data()
    {
        QTest::addColumn<ScheduleInputs>("inputs");
        QTest::addColumn<QString>("reason");
        const QString uncovered = "The payment does not cover the interest of the first period.";
        // 100,000.00 at 6 %: the first month's interest is 493.86.
        QTest::newRow("payment equals the interest") << monthly(10000000, 49386, 6, 300) << uncovered;
        QTest::newRow("payment below the interest") << monthly(10000000, 100, 6, 1000000000) << uncovered;
        QTest::newRow("no loan") << monthly(0, 100, 6, 12) << "The loan amount must be more than zero.";
        QTest::newRow("no payment") << monthly(100, 0, 6, 12) << "The payment must be more than zero.";
        QTest::newRow("no term") << monthly(100, 10, 6, 0) << "The term must be at least one period.";
        ScheduleInputs outside = monthly(100000, 10000, 0, 10);
        outside.oneOffExtras = {{11, 100}};
        QTest::newRow("one-off extra past the term") << outside
                                                     << "An extra payment is set for a period outside the term.";
        ScheduleInputs negative = monthly(100000, 10000, 0, 10);
        negative.recurringExtra = -1;
        QTest::newRow("negative extra") << negative << "An extra payment cannot be negative.";
    }
    void noSchedule()
    {
        QFETCH(ScheduleInputs, inputs);
        QFETCH(QString, reason);
        try {
            BuildSchedule(inputs);
            QFAIL("a schedule was made");
        } catch (const ScheduleError &error) {
            QCOMPARE(QString::fromUtf8(error.what()), reason);
        }
    }

    void reconcilesOverRandomInputs()
    {
        std::mt19937_64 random(20261217);
        std::uniform_int_distribution<int> code(0, FrequencyCodeCount - 1);
        std::uniform_int_distribution<int> term(1, 600);
        std::uniform_real_distribution<double> rate(-5, 40);
        std::uniform_int_distribution<Cents> loan(1, 100000000000);
        std::uniform_real_distribution<double> share(0, 1);
        int made = 0;
        for (int round = 0; round < 10000; ++round) {
            ScheduleInputs in;
            in.frequencyCode = code(random);
            in.term = term(random);
            in.quotedRate = rate(random);
            in.loan = loan(random);
            const double exact = CalcPayment(in.term, PeriodsPerYear(in.frequencyCode),
                                             static_cast<double>(in.loan) / 100, in.quotedRate);
            // Around the exact payment, so that all three endings occur.
            in.payment = std::max<Cents>(1, RoundToCents(static_cast<long double>(exact) * 100 * (0.97 + 0.3 * share(random))));
            if (share(random) < 0.5) {
                in.recurringExtra = RoundToCents(static_cast<long double>(in.payment) * share(random));
                in.recurringFrom = 1 + static_cast<int>(share(random) * in.term);
            }
            if (share(random) < 0.5)
                in.oneOffExtras = {{1 + static_cast<int>(share(random) * in.term), RoundToCents(static_cast<long double>(in.loan) * share(random))}};
            try {
                const Schedule s = BuildSchedule(in);
                checkReconciles(in, s);
                if (QTest::currentTestFailed())
                    qWarning() << "loan" << in.loan << "payment" << in.payment << "rate" << in.quotedRate << "term"
                               << in.term << "code" << in.frequencyCode;
                ++made;
            } catch (const ScheduleError &) {
                QVERIFY(RoundToCents(static_cast<long double>(in.loan) * SchedulePeriodicRate(in.frequencyCode, in.quotedRate))
                        >= in.payment);
            }
            if (QTest::currentTestFailed())
                return;
        }
        QVERIFY(made > 9000);
    }

    void extrasSave()
    {
        ScheduleInputs in = monthly(10000000, 63981, 6, 300);
        in.recurringExtra = 10000;
        const Schedule s = BuildSchedule(in);
        const ExtrasSaving saving = SavingOfExtras(in, s);
        QCOMPARE(saving.periods, 300 - static_cast<int>(s.rows.size()));
        QVERIFY(saving.periods > 50);
        QCOMPARE(saving.interest, BuildSchedule(monthly(10000000, 63981, 6, 300)).totals.interest - s.totals.interest);
        QVERIFY(saving.interest > 0);
    }

    void dates_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<CivilDate>("first");
        QTest::addColumn<int>("period");
        QTest::addColumn<CivilDate>("date");
        const CivilDate jan31{2027, 1, 31};
        QTest::newRow("monthly, first") << 6 << jan31 << 1 << jan31;
        QTest::newRow("monthly clamps to February's end") << 6 << jan31 << 2 << CivilDate{2027, 2, 28};
        QTest::newRow("monthly keeps the day after a short month") << 6 << jan31 << 3 << CivilDate{2027, 3, 31};
        QTest::newRow("monthly in a leap year") << 6 << CivilDate{2028, 1, 31} << 2 << CivilDate{2028, 2, 29};
        QTest::newRow("quarterly") << 7 << jan31 << 2 << CivilDate{2027, 4, 30};
        QTest::newRow("biannually") << 8 << CivilDate{2027, 8, 31} << 2 << CivilDate{2028, 2, 29};
        QTest::newRow("annually from a leap day") << 9 << CivilDate{2028, 2, 29} << 2 << CivilDate{2029, 2, 28};
        QTest::newRow("weekly") << 3 << CivilDate{2026, 12, 28} << 2 << CivilDate{2027, 1, 4};
        QTest::newRow("biweekly") << 4 << CivilDate{2026, 12, 28} << 3 << CivilDate{2027, 1, 25};
        QTest::newRow("daily 365 over a leap day") << 1 << CivilDate{2028, 2, 28} << 3 << CivilDate{2028, 3, 1};
        QTest::newRow("bimonthly, odd: 15 days on") << 5 << jan31 << 2 << CivilDate{2027, 2, 15};
        QTest::newRow("bimonthly, even: next month clamped") << 5 << jan31 << 3 << CivilDate{2027, 2, 28};
        QTest::newRow("bimonthly, odd after a clamp") << 5 << jan31 << 4 << CivilDate{2027, 3, 15};
        QTest::newRow("bimonthly, a year on") << 5 << CivilDate{2027, 1, 1} << 25 << CivilDate{2028, 1, 1};
    }
    void dates()
    {
        QFETCH(int, code);
        QFETCH(CivilDate, first);
        QFETCH(int, period);
        QFETCH(CivilDate, date);
        QVERIFY(ScheduleHasDates(code));
        const std::optional<CivilDate> got = PaymentDate(code, first, period);
        QVERIFY(got);
        QCOMPARE(got->year, date.year);
        QCOMPARE(got->month, date.month);
        QCOMPARE(got->day, date.day);
    }

    void noDatesWithoutACalendarStep()
    {
        for (int code : {0, 2}) {
            QVERIFY(!ScheduleHasDates(code));
            QVERIFY(!PaymentDate(code, {2027, 1, 1}, 1));
        }
        QCOMPARE(DefaultFirstPaymentDate(6, {2026, 12, 17}), (CivilDate{2027, 1, 17}));
        QCOMPARE(DefaultFirstPaymentDate(2, {2026, 12, 17}), (CivilDate{2026, 12, 17}));
    }
};

QTEST_APPLESS_MAIN(TestSchedule)
#include "tst_schedule.moc"
