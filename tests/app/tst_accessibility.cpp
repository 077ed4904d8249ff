#include "app/Application.h"
#include "app/GridAccessible.h"
#include "app/GridView.h"
#include "spread/SpreadGrid.h"

#include <QAccessible>
#include <QtTest>

using namespace corvale;

class TestAccessibility : public QObject {
    Q_OBJECT
private slots:
    void gridReportsItsCells();
};

void TestAccessibility::gridReportsItsCells()
{
    InstallGridAccessibility();
    SpreadGrid grid;
    grid.CleanGrid(0);
    grid.setCell(4, 6, QStringLiteral("$811.61"));
    grid.setCell(4, 0, QStringLiteral("8.750%"));
    grid.setCell(0, 6, QStringLiteral("$100,000"));
    QWidget window;
    GridView view(grid, &window);
    view.resize(612, 232);
    window.show();

    QAccessibleInterface *table = QAccessible::queryAccessibleInterface(&view);
    QVERIFY(table);
    QCOMPARE(table->role(), QAccessible::Table);
    QAccessibleTableInterface *cells = table->tableInterface();
    QVERIFY(cells);
    QCOMPARE(cells->rowCount(), SpreadGrid::RowCount);
    QCOMPARE(cells->columnCount(), SpreadGrid::ColumnCount);
    QCOMPARE(table->childCount(), SpreadGrid::RowCount * SpreadGrid::ColumnCount);

    QAccessibleInterface *centre = cells->cellAt(6, 4);
    QVERIFY(centre);
    QCOMPARE(centre->text(QAccessible::Name), QStringLiteral("$811.61"));
    QCOMPARE(centre->role(), QAccessible::Cell);
    QVERIFY(centre->state().selected);
    QCOMPARE(centre->parent(), table);
    QCOMPARE(table->indexOfChild(centre), 6 * SpreadGrid::ColumnCount + 4);
    QCOMPARE(table->child(6 * SpreadGrid::ColumnCount + 4), centre);
    QAccessibleTableCellInterface *place = centre->tableCellInterface();
    QVERIFY(place);
    QCOMPARE(place->columnHeaderCells().value(0)->text(QAccessible::Name), QStringLiteral("8.750%"));
    QCOMPARE(place->rowHeaderCells().value(0)->text(QAccessible::Name), QStringLiteral("$100,000"));
    QCOMPARE(cells->cellAt(0, 4)->role(), QAccessible::ColumnHeader);
    QVERIFY(!cells->cellAt(6, 3)->state().selected);
    QCOMPARE(table->childAt(centre->rect().center().x(), centre->rect().center().y()), centre);

    // A cell written later reads the new text.
    grid.setCell(4, 6, QStringLiteral("$900.00"));
    QCOMPARE(centre->text(QAccessible::Name), QStringLiteral("$900.00"));
}

int main(int argc, char *argv[])
{
    CorvaleApplication app(argc, argv);
    TestAccessibility test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_accessibility.moc"
