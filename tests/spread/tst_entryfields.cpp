#include "failures/FailureTypes.h"
#include "spread/EntryFields.h"
#include "TestLocales.h"

#include <QSignalSpy>
#include <QTest>

using namespace corvale;

class TestEntryFields : public QObject {
    Q_OBJECT
private slots:
    void writtenValueReadsBackAsShown_data();
    void writtenValueReadsBackAsShown();
    void typedTextReadAsTyped();
    void notANumberIsConversionError();
    void textChangedOnlyOnChange();
    void regionalSeparators();
};

void TestEntryFields::writtenValueReadsBackAsShown_data()
{
    QTest::addColumn<int>("kind"); // -1 money, else numeric decimals
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<double>("readBack");
    QTest::newRow("payment to cents") << -1 << 811.6142 << "$811.61" << 811.61;
    QTest::newRow("loan") << -1 << 100000.0 << "$100,000.00" << 100000.0;
    QTest::newRow("negative interest paid") << -1 << -100000.0 << "($100,000.00)" << -100000.0;
    QTest::newRow("beyond the mask keeps digits")
        << -1 << 123456789012345.0 << "$123,456,789,012,345.00" << 123456789012345.0;
    QTest::newRow("huge money in general form") << -1 << 1.5e30 << "1.5E30" << 1.5e30;
    QTest::newRow("term rounds") << 0 << 176.49 << "176" << 176.0;
    QTest::newRow("term half up") << 0 << 176.5 << "177" << 177.0;
    QTest::newRow("rate three decimals") << 3 << 8.75008 << "8.750" << 8.75;
    QTest::newRow("rate negative") << 3 << -2.0661 << "-2.066" << -2.066;
    QTest::newRow("term negative zero") << 0 << -0.2 << "0" << 0.0;
}

void TestEntryFields::writtenValueReadsBackAsShown()
{
    QFETCH(int, kind);
    QFETCH(double, value);
    QFETCH(QString, shown);
    QFETCH(double, readBack);
    const RegionalSettings us = RegionalSettings::englishUnitedStates();
    MoneyField money(us);
    NumericField numeric(kind < 0 ? 0 : kind, us);
    NumberField &field = kind < 0 ? static_cast<NumberField &>(money) : numeric;
    field.setValue(value);
    QCOMPARE(field.text(), shown);
    QCOMPARE(field.value(), readBack);
}

void TestEntryFields::typedTextReadAsTyped()
{
    const RegionalSettings us = RegionalSettings::englishUnitedStates();
    NumericField rate(3, us);
    rate.setText(QStringLiteral("8.7"));
    QCOMPARE(rate.text(), QStringLiteral("8.7"));
    QCOMPARE(rate.value(), 8.7);
    rate.setValue(8.7);
    QCOMPARE(rate.text(), QStringLiteral("8.700"));

    MoneyField loan(us);
    loan.setText(QStringLiteral("1234.567"));
    QCOMPARE(loan.value(), 1234.567);
    loan.setText(QStringLiteral("$2,500"));
    QCOMPARE(loan.value(), 2500.0);
}

void TestEntryFields::notANumberIsConversionError()
{
    const RegionalSettings us = RegionalSettings::englishUnitedStates();
    NumericField term(0, us);
    term.setText(QStringLiteral("12a"));
    try {
        term.value();
        QFAIL("no conversion failure");
    } catch (const ConversionError &e) {
        QCOMPARE(QString::fromUtf8(e.what()), QStringLiteral("'12a' is not a valid floating point value"));
    }
    MoneyField loan(us);
    loan.setText(QString());
    QVERIFY_THROWS_EXCEPTION(ConversionError, loan.value());
}

void TestEntryFields::textChangedOnlyOnChange()
{
    MoneyField payment(RegionalSettings::englishUnitedStates());
    QSignalSpy spy(&payment, &NumberField::textChanged);
    payment.setValue(811.6142);
    payment.setValue(811.6149); // same shown text
    payment.setText(QStringLiteral("$811.61"));
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.at(0).at(0).toString(), QStringLiteral("$811.61"));
    payment.setValue(811.62);
    QCOMPARE(spy.count(), 2);
}

void TestEntryFields::regionalSeparators()
{
    const RegionalSettings de = corvale::test::german();
    MoneyField loan(de);
    loan.setValue(-1234.567);
    QCOMPARE(loan.text(), QStringLiteral("-1.234,57 €"));
    QCOMPARE(loan.value(), -1234.57);
    NumericField rate(3, de);
    rate.setValue(8.75);
    QCOMPARE(rate.text(), QStringLiteral("8,750"));
    QCOMPARE(rate.value(), 8.75);
    rate.setText(QStringLiteral("8.75")); // the other decimal point is not a number here
    QVERIFY_THROWS_EXCEPTION(ConversionError, rate.value());
}

QTEST_GUILESS_MAIN(TestEntryFields)
#include "tst_entryfields.moc"
