#include "failures/FailureTypes.h"
#include "spread/PanelModel.h"
#include "spread/SpreadGrid.h"

#include <QSignalSpy>
#include <QTest>

using namespace corvale;

class TestSpreadGrid : public QObject {
    Q_OBJECT
private slots:
    void cleanGridPlaceholders_data();
    void cleanGridPlaceholders();
    void highlightCross();
    void termLabel_data();
    void termLabel();
    void updateTermLabel();
    void printingState();
};

namespace {

void fillGrid(SpreadGrid &grid)
{
    for (int c = 0; c < SpreadGrid::ColumnCount; ++c)
        for (int r = 0; r < SpreadGrid::RowCount; ++r)
            grid.setCell(c, r, QStringLiteral("old"));
}

} // namespace

void TestSpreadGrid::cleanGridPlaceholders_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("corner");
    QTest::addColumn<QString>("row1");
    QTest::addColumn<QString>("row6");
    QTest::addColumn<QString>("row11");
    QTest::addColumn<QString>("column1");
    QTest::addColumn<QString>("column7");
    QTest::newRow("payments") << 0 << " Loan / Rate" << " $95,000" << " $100,000" << " $105,000"
                              << "8.00%" << "9.50%";
    QTest::newRow("loans") << 1 << " Pmt / Rate" << " 7.50%" << " 8.75%" << "10.00%"
                           << "$650.00" << "$950.00";
    QTest::newRow("rates") << 2 << " Loan / Pmt" << " $95,000" << " $100,000" << " $105,000"
                           << "$650.00" << "$950.00";
    QTest::newRow("terms") << 3 << " Loan / Pmt" << " $95,000" << " $100,000" << " $105,000"
                           << "$650.00" << "$950.00";
}

void TestSpreadGrid::cleanGridPlaceholders()
{
    QFETCH(int, mode);
    QFETCH(QString, corner);
    QFETCH(QString, row1);
    QFETCH(QString, row6);
    QFETCH(QString, row11);
    QFETCH(QString, column1);
    QFETCH(QString, column7);
    SpreadGrid grid;
    fillGrid(grid);
    QSignalSpy reset(&grid, &SpreadGrid::gridReset);
    QSignalSpy cells(&grid, &SpreadGrid::cellChanged);
    grid.CleanGrid(static_cast<CalculationMode>(mode));
    QCOMPARE(reset.count(), 1);
    QCOMPARE(cells.count(), 0);
    QCOMPARE(grid.rowCount(), 12);
    QCOMPARE(grid.cell(0, 0), corner);
    QCOMPARE(grid.cell(0, 1), row1);
    QCOMPARE(grid.cell(0, 6), row6);
    QCOMPARE(grid.cell(0, 11), row11);
    QCOMPARE(grid.cell(1, 0), column1);
    QCOMPARE(grid.cell(7, 0), column7);
    for (int r = 1; r < 11; ++r) // only the last loan-mode row lacks the leading space
        QVERIFY(grid.cell(0, r).startsWith(u' '));
    for (int c = 1; c < SpreadGrid::ColumnCount; ++c)
        for (int r = 1; r < SpreadGrid::RowCount; ++r)
            QVERIFY(grid.cell(c, r).isEmpty());
    for (int c = 0; c < SpreadGrid::ColumnCount; ++c)
        QCOMPARE(grid.columnWidth(c), 75);
}

void TestSpreadGrid::highlightCross()
{
    SpreadGrid grid;
    QCOMPARE(grid.background(4, 6), SpreadGrid::Background::Default);
    grid.RestoreHighlight();
    QCOMPARE(grid.selectedColumn(), 4);
    QCOMPARE(grid.selectedRow(), 6);
    for (int c = 0; c < SpreadGrid::ColumnCount; ++c)
        for (int r = 0; r < SpreadGrid::RowCount; ++r) {
            SpreadGrid::Background expected = SpreadGrid::Background::Default;
            if (c == 0 || r == 0)
                expected = SpreadGrid::Background::Fixed; // (4, 0) and (0, 6) included
            else if (c == 4 || r == 6)
                expected = SpreadGrid::Background::Yellow;
            QCOMPARE(grid.background(c, r), expected);
        }
    QSignalSpy reset(&grid, &SpreadGrid::gridReset);
    grid.RestoreHighlight(); // nothing moved: nothing to repaint
    QCOMPARE(reset.count(), 0);
}

void TestSpreadGrid::termLabel_data()
{
    QTest::addColumn<double>("term");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("expected");
    QTest::newRow("360 monthly") << 360.0 << 6 << "30.00 years.";
    QTest::newRow("300 monthly") << 300.0 << 6 << "25.00 years.";
    QTest::newRow("12 monthly singular") << 12.0 << 6 << "1.00 year.";
    QTest::newRow("13 monthly") << 13.0 << 6 << "1.08 years.";
    QTest::newRow("11 monthly") << 11.0 << 6 << "0.92 years.";
    QTest::newRow("120 quarterly") << 120.0 << 7 << "30.00 years.";
    QTest::newRow("10950 daily 365") << 10950.0 << 1 << "30.00 years.";
    QTest::newRow("300 daily 365") << 300.0 << 1 << "0.82 years.";
    QTest::newRow("1 annually") << 1.0 << 9 << "1.00 year.";
    QTest::newRow("zero") << 0.0 << 6 << "0.00 years.";
    QTest::newRow("constant counts 24") << 240.0 << 0 << "10.00 years.";
    QTest::newRow("176 monthly") << 176.0 << 6 << "14.67 years.";
    QTest::newRow("general form") << 1.23456789e12 << 9 << "1.2346E12 years.";
    QTest::newRow("exponent never cut") << -1.23456789e104 << 9 << "-1.2346E104 years.";
    QTest::newRow("code outside table") << 360.0 << 10 << "";
}

void TestSpreadGrid::termLabel()
{
    QFETCH(double, term);
    QFETCH(int, code);
    QFETCH(QString, expected);
    QCOMPARE(TermLabelText(term, code, RegionalSettings::englishUnitedStates()), expected);
}

void TestSpreadGrid::updateTermLabel()
{
    RegionalSettings de = RegionalSettings::englishUnitedStates();
    de.decimalSeparator = u',';
    PanelModel panel(de);
    QSignalSpy spy(&panel, &PanelModel::termLabelChanged);
    panel.loadInputs(DesignInputs, QStringLiteral("Monthly 12"));
    panel.term().setText(QStringLiteral("12"));
    panel.updateTermLabel();
    QCOMPARE(panel.termLabel(), QStringLiteral("1,00 year."));
    QCOMPARE(spy.count(), 1);

    panel.term().setText(QStringLiteral("x"));
    QVERIFY_THROWS_EXCEPTION(ConversionError, panel.updateTermLabel());
}

void TestSpreadGrid::printingState()
{
    PanelModel panel(RegionalSettings::englishUnitedStates());
    QSignalSpy spy(&panel, &PanelModel::printingAllowedChanged);
    QVERIFY(!panel.printingAllowed());
    panel.AllowPrinting();
    panel.AllowPrinting();
    QVERIFY(panel.printingAllowed());
    panel.DisallowPrinting();
    QVERIFY(!panel.printingAllowed());
    QCOMPARE(spy.count(), 2);
}

QTEST_GUILESS_MAIN(TestSpreadGrid)
#include "tst_spreadgrid.moc"
