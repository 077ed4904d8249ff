// The money and numeric entry widgets under regional settings other than the
// program's default: a key the widget takes is one the field can read.

#include "RecordingDialogs.h"
#include "TestLocales.h"
#include "app/EntryWidgets.h"
#include "spread/EntryFields.h"

#include <QApplication>
#include <QLocale>
#include <QtTest>

using namespace corvale;
using corvale::test::RecordingDialogs;

class TestEntryWidgets final : public QObject {
    Q_OBJECT
private slots:
    void init() { Dialogs::install(&m_dialogs); }
    void cleanup() { Dialogs::install(nullptr); }
    void keysAgreeWithTheReader_data();
    void keysAgreeWithTheReader();

private:
    RecordingDialogs m_dialogs;
};

void TestEntryWidgets::keysAgreeWithTheReader_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<int>("beeps");
    QTest::newRow("de point after four digits") << "de_DE" << "1234.56" << "123456" << 1;
    QTest::newRow("de groups and decimals") << "de_DE" << "1.234,56" << "1.234,56" << 0;
    QTest::newRow("de second comma") << "de_DE" << "1,2,3" << "1,23" << 1;
    QTest::newRow("en comma then one digit") << "en_US" << "7,5" << "7,5" << 0;
    QTest::newRow("en point after a comma group") << "en_US" << "1,23.4" << "1,234" << 1;
    QTest::newRow("fr space for a group") << "fr_FR" << "1 234,5" << "1 234,5" << 0;
    // The Egyptian pound's symbol holds points; the reader takes only a point-free decimal mark.
    QTest::newRow("ar_EG point") << "ar_EG" << "12.5" << "125" << 1;
}

void TestEntryWidgets::keysAgreeWithTheReader()
{
    QFETCH(QString, locale);
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    QFETCH(int, beeps);

    MoneyField field(RegionalSettings::fromLocale(QLocale(locale)));
    QWidget window;
    MoneyEdit edit(field, &window);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    edit.setFocus();
    QTest::keyClicks(&edit, typed);
    QCOMPARE(edit.text(), shown);
    QCOMPARE(m_dialogs.beeps, beeps);
    m_dialogs.beeps = 0;
}

QTEST_MAIN(TestEntryWidgets)
#include "tst_entrywidgets.moc"
