#include "spread/NumberText.h"
#include "spread/RegionalSettings.h"
#include "spread/SavedInputs.h"
#include "TestLocales.h"

#include <QLocale>
#include <QTest>

#include <cmath>

using namespace corvale;
using corvale::test::german;

class TestNumberText : public QObject {
    Q_OBJECT
private slots:
    void currency_data();
    void currency();
    void fixed_data();
    void fixed();
    void general_data();
    void general();
    void otherRegionalSettings();
    void regionalSettingsFromLocale();
    void read_data();
    void read();
    void groupsOnlyWhereTheyBelong_data();
    void groupsOnlyWhereTheyBelong();
    void ownDigitsLocale();
    void everyLocaleReadsItsOwnTexts_data();
    void everyLocaleReadsItsOwnTexts();
};

void TestNumberText::currency_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<int>("decimals");
    QTest::addColumn<int>("significant");
    QTest::addColumn<QString>("expected");
    QTest::newRow("whole loan") << 100000.0 << 0 << 10 << "$100,000";
    QTest::newRow("payment to cents") << 811.6142 << 2 << 10 << "$811.61";
    QTest::newRow("five significant") << 1234.56 << 2 << 5 << "$1,234.60";
    QTest::newRow("header payment") << 775.63 << 2 << 5 << "$775.63";
    QTest::newRow("half away from zero") << 0.125 << 2 << 10 << "$0.13";
    QTest::newRow("negative half away") << -0.125 << 2 << 10 << "($0.13)";
    QTest::newRow("negative parentheses") << -1234.56 << 2 << 10 << "($1,234.56)";
    QTest::newRow("negative rounds to zero") << -0.004 << 2 << 10 << "$0.00";
    QTest::newRow("negative rounds away below the last digit") << -0.0004 << 2 << 10 << "$0.00";
    QTest::newRow("zero") << 0.0 << 2 << 10 << "$0.00";
    QTest::newRow("carry into new digit") << 999.995 << 2 << 10 << "$1,000.00";
    QTest::newRow("p digits exactly") << 99999.4 << 2 << 5 << "$99,999.00";
    QTest::newRow("rounds past p digits") << 99999.6 << 2 << 5 << "1E5";
    QTest::newRow("too many integer digits") << 123456.0 << 2 << 5 << "1.2346E5";
    QTest::newRow("millions grouped") << 1234567.891 << 2 << 10 << "$1,234,567.89";
}

void TestNumberText::currency()
{
    QFETCH(double, value);
    QFETCH(int, decimals);
    QFETCH(int, significant);
    QFETCH(QString, expected);
    QCOMPARE(CurrencyText(value, decimals, significant, RegionalSettings::englishUnitedStates()),
             expected);
}

void TestNumberText::fixed_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<int>("decimals");
    QTest::addColumn<int>("significant");
    QTest::addColumn<QString>("expected");
    QTest::newRow("rate") << 8.75008 << 3 << 5 << "8.750";
    QTest::newRow("term 360") << 360.0 << 2 << 5 << "360.00";
    QTest::newRow("term 176.49") << 176.4937 << 2 << 5 << "176.49";
    QTest::newRow("five significant 1464.42") << 1464.42 << 2 << 5 << "1464.40";
    QTest::newRow("five significant 10950.3") << 10950.3 << 2 << 5 << "10950.00";
    QTest::newRow("100000 periods general") << 123456.7 << 2 << 5 << "1.2346E5";
    QTest::newRow("negative") << -2.0661 << 3 << 5 << "-2.066";
    QTest::newRow("negative zero never signed") << -0.001 << 2 << 5 << "0.00";
    QTest::newRow("minus zero") << -0.0 << 2 << 5 << "0.00";
    QTest::newRow("rate rounds away below the last digit") << -0.00004 << 3 << 5 << "0.000";
    QTest::newRow("small fraction") << 0.0049 << 2 << 5 << "0.00";
    QTest::newRow("no decimals") << 176.5 << 0 << 18 << "177";
    QTest::newRow("shortest decimal rounds up") << 0.285 << 2 << 18 << "0.29";
}

void TestNumberText::fixed()
{
    QFETCH(double, value);
    QFETCH(int, decimals);
    QFETCH(int, significant);
    QFETCH(QString, expected);
    QCOMPARE(FixedText(value, decimals, significant, RegionalSettings::englishUnitedStates()),
             expected);
}

void TestNumberText::general_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<int>("significant");
    QTest::addColumn<QString>("expected");
    QTest::newRow("trailing zeros dropped") << 8.750 << 5 << "8.75";
    QTest::newRow("whole") << 9.0 << 5 << "9";
    QTest::newRow("zero") << 0.0 << 5 << "0";
    QTest::newRow("rounded to five") << 100.125 << 5 << "100.13";
    QTest::newRow("8.625") << 8.625 << 5 << "8.625";
    QTest::newRow("ten") << 10.0 << 5 << "10";
    QTest::newRow("small plain") << 0.0005 << 5 << "0.0005";
    QTest::newRow("smallest plain") << 0.0001 << 5 << "0.0001";
    QTest::newRow("below 0.0001") << 0.00005 << 5 << "5E-5";
    QTest::newRow("large") << 12345600000.0 << 5 << "1.2346E10";
    QTest::newRow("p integer digits") << 12345.0 << 5 << "12345";
    QTest::newRow("negative") << -7.25 << 5 << "-7.25";
    QTest::newRow("negative scientific") << -0.0000123 << 5 << "-1.23E-5";
    QTest::newRow("exact power") << 100000.0 << 5 << "1E5";
}

void TestNumberText::general()
{
    QFETCH(double, value);
    QFETCH(int, significant);
    QFETCH(QString, expected);
    QCOMPARE(GeneralText(value, significant, RegionalSettings::englishUnitedStates()), expected);
}

void TestNumberText::otherRegionalSettings()
{
    const RegionalSettings de = german();
    QCOMPARE(CurrencyText(1234567.891, 2, 10, de), QStringLiteral("1.234.567,89 €"));
    QCOMPARE(CurrencyText(-300, 0, 10, de), QStringLiteral("-300 €"));
    const RegionalSettings india = RegionalSettings::fromLocale(QLocale(QStringLiteral("en_IN")));
    QCOMPARE(CurrencyText(12345678.9, 2, 10, india), QStringLiteral("₹1,23,45,678.90"));
    QCOMPARE(FixedText(8.75008, 3, 5, de), QStringLiteral("8,750"));
    QCOMPARE(GeneralText(100.125, 5, de), QStringLiteral("100,13"));
    QCOMPARE(GeneralText(0.0000123, 5, de), QStringLiteral("1,23E-5"));

    RegionalSettings minusAfter;
    minusAfter.negativeCurrencyForm = RegionalSettings::NegativeCurrencyForm::MinusAfterSymbol;
    QCOMPARE(CurrencyText(-5, 2, 10, minusAfter), QStringLiteral("$-5.00"));
    minusAfter.negativeCurrencyForm = RegionalSettings::NegativeCurrencyForm::TrailingMinus;
    QCOMPARE(CurrencyText(-5, 2, 10, minusAfter), QStringLiteral("$5.00-"));
}

void TestNumberText::regionalSettingsFromLocale()
{
    QCOMPARE(RegionalSettings::fromLocale(QLocale::c()), RegionalSettings::englishUnitedStates());
    QCOMPARE(RegionalSettings::fromLocale(QLocale(QLocale::English, QLocale::UnitedStates)),
             RegionalSettings::englishUnitedStates());
    const RegionalSettings de = RegionalSettings::fromLocale(QLocale(QLocale::German, QLocale::Germany));
    QCOMPARE(de.decimalSeparator, QChar(u','));
    QCOMPARE(de.thousandsSeparator, QChar(u'.'));
    QCOMPARE(de.currencySymbol, QStringLiteral("€"));
    QCOMPARE(de.currencyPosition, RegionalSettings::CurrencyPosition::SuffixSpace);
    QCOMPARE(de.negativeCurrencyForm, RegionalSettings::NegativeCurrencyForm::LeadingMinus);
}

void TestNumberText::read_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("money");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<double>("expected");
    QTest::newRow("money shown") << "$100,000.00" << true << true << 100000.0;
    QTest::newRow("money typed plain") << "811.61" << true << true << 811.61;
    QTest::newRow("money parentheses") << "($1,234.56)" << true << true << -1234.56;
    QTest::newRow("money leading minus") << "-$5.00" << true << true << -5.0;
    QTest::newRow("money trailing minus") << "$5.00-" << true << true << -5.0;
    QTest::newRow("money general fallback") << "1.5E20" << true << true << 1.5e20;
    QTest::newRow("money letters") << "abc" << true << false << 0.0;
    QTest::newRow("money empty") << "" << true << false << 0.0;
    QTest::newRow("money symbol only") << "$" << true << false << 0.0;
    QTest::newRow("money two decimal points") << "1.2.3" << true << false << 0.0;
    QTest::newRow("money double sign") << "(-5)" << true << false << 0.0;
    QTest::newRow("numeric") << "8.750" << false << true << 8.75;
    QTest::newRow("numeric negative") << "-12" << false << true << -12.0;
    QTest::newRow("numeric spaces") << " 300 " << false << true << 300.0;
    QTest::newRow("numeric exponent") << "1E3" << false << true << 1000.0;
    QTest::newRow("numeric no groups") << "1,000" << false << false << 0.0;
    QTest::newRow("numeric no symbol") << "$300" << false << false << 0.0;
    QTest::newRow("numeric trailing junk") << "300x" << false << false << 0.0;
    QTest::newRow("numeric bare exponent") << "1E" << false << false << 0.0;
    QTest::newRow("numeric out of range") << "1E400" << false << false << 0.0;
}

void TestNumberText::read()
{
    QFETCH(QString, text);
    QFETCH(bool, money);
    QFETCH(bool, valid);
    QFETCH(double, expected);
    const auto value = ReadNumberText(text, RegionalSettings::englishUnitedStates(), money);
    QCOMPARE(value.has_value(), valid);
    if (valid)
        QCOMPARE(*value, expected);
}

void TestNumberText::groupsOnlyWhereTheyBelong_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<double>("expected");
    const QString de = QStringLiteral("de_DE");
    const QString en = QStringLiteral("en_US");
    const QString in = QStringLiteral("en_IN");
    QTest::newRow("de point typed as decimal") << de << "1234.56" << false << 0.0;
    QTest::newRow("de group of two") << de << "12.34" << false << 0.0;
    QTest::newRow("de grouped") << de << "1.234,56" << true << 1234.56;
    QTest::newRow("de grouped with symbol") << de << "1.234.567,00 €" << true << 1234567.0;
    QTest::newRow("de long leading group") << de << "1234.567" << false << 0.0;
    QTest::newRow("de group in the fraction") << de << "1,234.5" << false << 0.0;
    QTest::newRow("en comma typed as decimal") << en << "7,5" << false << 0.0;
    QTest::newRow("en trailing separator") << en << "7," << false << 0.0;
    QTest::newRow("en leading separator") << en << ",750" << false << 0.0;
    QTest::newRow("en doubled separator") << en << "1,,000" << false << 0.0;
    QTest::newRow("en grouped") << en << "$1,234,567.89" << true << 1234567.89;
    QTest::newRow("en ungrouped") << en << "1234567.89" << true << 1234567.89;
    QTest::newRow("en space inside") << en << "12 34" << false << 0.0;
    QTest::newRow("en symbol inside") << en << "12$34" << false << 0.0;
    QTest::newRow("en groups of two") << en << "1,00,000" << false << 0.0;
    QTest::newRow("en group of one inside") << en << "1,5,000" << false << 0.0;
    QTest::newRow("en group of four inside") << en << "1,0000,000" << false << 0.0;
    QTest::newRow("en last group of two") << en << "100,00" << false << 0.0;
    QTest::newRow("en_IN lakh") << in << "1,00,000" << true << 100000.0;
    QTest::newRow("en_IN crore") << in << "₹1,23,45,678.90" << true << 12345678.9;
    QTest::newRow("en_IN thousand") << in << "12,345" << true << 12345.0;
    QTest::newRow("en_IN groups of three") << in << "100,000" << false << 0.0;
    QTest::newRow("en_IN last group of two") << in << "1,00,00" << false << 0.0;
}

// What the money reader takes: digit groups in the locale's own widths, or none at all.
void TestNumberText::groupsOnlyWhereTheyBelong()
{
    QFETCH(QString, locale);
    QFETCH(QString, text);
    QFETCH(bool, valid);
    QFETCH(double, expected);
    const RegionalSettings rs = locale == QLatin1String("de_DE")
        ? german()
        : RegionalSettings::fromLocale(QLocale(locale));
    const auto value = ReadNumberText(text, rs, true);
    QCOMPARE(value.has_value(), valid);
    if (valid)
        QCOMPARE(*value, expected);
}

void TestNumberText::ownDigitsLocale()
{
    const QLocale egypt(QLocale::Arabic, QLocale::Egypt);
    const RegionalSettings rs = RegionalSettings::fromLocale(egypt);
    // Qt writes the symbol after the amount there, in the locale's own digits.
    const QString sample = egypt.toCurrencyString(1.0, rs.currencySymbol, 0);
    const bool symbolFirst = sample.indexOf(rs.currencySymbol) == 0;
    const auto position = rs.currencyPosition;
    const bool prefix = position == RegionalSettings::CurrencyPosition::Prefix
                        || position == RegionalSettings::CurrencyPosition::PrefixSpace;
    QCOMPARE(prefix, symbolFirst);
}

void TestNumberText::everyLocaleReadsItsOwnTexts_data()
{
    QTest::addColumn<QLocale>("locale");
    const auto locales = QLocale::matchingLocales(QLocale::AnyLanguage, QLocale::AnyScript,
                                                  QLocale::AnyTerritory);
    for (const QLocale &locale : locales)
        QTest::newRow(qPrintable(locale.name() + u' ' + locale.bcp47Name())) << locale;
}

// Every text the program writes, in every form, reads back to the value it
// shows, whatever the user's locale.
void TestNumberText::everyLocaleReadsItsOwnTexts()
{
    QFETCH(QLocale, locale);
    const RegionalSettings rs = RegionalSettings::fromLocale(locale);
    const double values[] = {0, 100000, 811.61, -1234.56, 1234567.89, 0.05, 8.75, -300, 1.5e20, 2.5e-7};
    for (const double v : values) {
        const auto reads = [&](const QString &text, bool money, double expected) {
            const auto got = ReadNumberText(text, rs, money);
            if (!got || *got != expected)
                return QStringLiteral("'%1' of %2 reads as %3")
                    .arg(text)
                    .arg(v)
                    .arg(got ? QString::number(*got) : QStringLiteral("nothing"));
            return QString();
        };
        const double cents = std::round(v * 100) / 100;
        const QString failures[] = {
            reads(MoneyText(v, rs), true, cents),
            reads(CurrencyText(v, 2, 10, rs), true, *ReadNumberText(CurrencyText(v, 2, 10, {}), {}, true)),
            reads(FixedText(v, 3, 18, rs), false, std::round(v * 1000) / 1000),
            reads(PatternText(v, 0, rs), false, std::round(v)),
            reads(GeneralText(v, 15, rs), false, v),
        };
        for (const QString &failure : failures)
            QVERIFY2(failure.isEmpty(), qPrintable(failure));
        // A saved number still reads after the user switches locale, either way.
        const RegionalSettings en = RegionalSettings::englishUnitedStates();
        QCOMPARE(ParseStoredNumber(GeneralText(v, 15, rs), en).value_or(-1), v);
        QCOMPARE(ParseStoredNumber(GeneralText(v, 15, en), rs).value_or(-1), v);
    }
}

QTEST_GUILESS_MAIN(TestNumberText)
#include "tst_numbertext.moc"
