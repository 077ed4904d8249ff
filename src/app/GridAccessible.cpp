#include "app/GridAccessible.h"

#include "app/GridView.h"
#include "spread/SpreadGrid.h"

#include <QAccessibleWidget>
#include <QPointer>

#include <vector>

namespace corvale {

namespace {

class GridTable;

class GridCell final : public QAccessibleInterface, public QAccessibleTableCellInterface {
public:
    GridCell(GridView *view, GridTable *table, int row, int column)
        : m_view(view)
        , m_table(table)
        , m_row(row)
        , m_column(column)
    {
    }

    bool isValid() const override { return m_view; }
    QObject *object() const override { return nullptr; }
    QWindow *window() const override
    {
        const GridView *view = m_view.data();
        return view ? view->window()->windowHandle() : nullptr;
    }
    QAccessibleInterface *childAt(int, int) const override { return nullptr; }
    QAccessibleInterface *parent() const override;
    QAccessibleInterface *child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface *) const override { return -1; }
    QString text(QAccessible::Text t) const override
    {
        const GridView *view = m_view.data();
        if (!view || (t != QAccessible::Name && t != QAccessible::Value))
            return {};
        return view->grid().cell(m_column, m_row).trimmed();
    }
    void setText(QAccessible::Text, const QString &) override {}
    QRect rect() const override
    {
        const GridView *view = m_view.data();
        if (!view)
            return {};
        const QRect cell = view->cellRect(m_column, m_row);
        return QRect(view->mapToGlobal(cell.topLeft()), cell.size());
    }
    QAccessible::Role role() const override
    {
        if (m_row == 0)
            return QAccessible::ColumnHeader;
        return m_column == 0 ? QAccessible::RowHeader : QAccessible::Cell;
    }
    QAccessible::State state() const override
    {
        QAccessible::State s;
        s.readOnly = true;
        s.selectable = m_row > 0 && m_column > 0;
        s.selected = isSelected();
        return s;
    }
    void *interface_cast(QAccessible::InterfaceType type) override
    {
        return type == QAccessible::TableCellInterface ? static_cast<QAccessibleTableCellInterface *>(this) : nullptr;
    }

    bool isSelected() const override
    {
        const GridView *view = m_view.data();
        return view && m_row == view->grid().selectedRow() && m_column == view->grid().selectedColumn();
    }
    QList<QAccessibleInterface *> columnHeaderCells() const override;
    QList<QAccessibleInterface *> rowHeaderCells() const override;
    int columnIndex() const override { return m_column; }
    int rowIndex() const override { return m_row; }
    int columnExtent() const override { return 1; }
    int rowExtent() const override { return 1; }
    QAccessibleInterface *table() const override;

private:
    QPointer<GridView> m_view;
    GridTable *m_table;
    int m_row;
    int m_column;
};

class GridTable final : public QAccessibleWidget, public QAccessibleTableInterface {
public:
    explicit GridTable(GridView *view)
        : QAccessibleWidget(view, QAccessible::Table)
        , m_cells(static_cast<std::size_t>(SpreadGrid::RowCount * SpreadGrid::ColumnCount), 0)
    {
    }
    ~GridTable() override
    {
        for (const QAccessible::Id id : m_cells) {
            if (id)
                QAccessible::deleteAccessibleInterface(id);
        }
    }
    Q_DISABLE_COPY(GridTable)

    GridView *view() const { return static_cast<GridView *>(widget()); }

    void *interface_cast(QAccessible::InterfaceType type) override
    {
        if (type == QAccessible::TableInterface)
            return static_cast<QAccessibleTableInterface *>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    int childCount() const override { return SpreadGrid::RowCount * SpreadGrid::ColumnCount; }
    QAccessibleInterface *child(int index) const override
    {
        if (index < 0 || index >= childCount())
            return nullptr;
        return cellAt(index / SpreadGrid::ColumnCount, index % SpreadGrid::ColumnCount);
    }
    int indexOfChild(const QAccessibleInterface *child) const override
    {
        if (const QAccessibleTableCellInterface *cell = const_cast<QAccessibleInterface *>(child)->tableCellInterface())
            return cell->rowIndex() * SpreadGrid::ColumnCount + cell->columnIndex();
        return -1;
    }
    QAccessibleInterface *childAt(int x, int y) const override
    {
        const QPoint cell = view()->cellAt(view()->mapFromGlobal(QPoint(x, y)));
        return cell.x() < 0 ? nullptr : cellAt(cell.y(), cell.x());
    }

    QAccessibleInterface *caption() const override { return nullptr; }
    QAccessibleInterface *summary() const override { return nullptr; }
    QAccessibleInterface *cellAt(int row, int column) const override
    {
        if (row < 0 || row >= SpreadGrid::RowCount || column < 0 || column >= SpreadGrid::ColumnCount)
            return nullptr;
        QAccessible::Id &id = m_cells.at(static_cast<std::size_t>(row * SpreadGrid::ColumnCount + column));
        if (!id)
            id = QAccessible::registerAccessibleInterface(
                new GridCell(view(), const_cast<GridTable *>(this), row, column));
        return QAccessible::accessibleInterface(id);
    }
    int selectedCellCount() const override { return 1; }
    QList<QAccessibleInterface *> selectedCells() const override
    {
        return {cellAt(view()->grid().selectedRow(), view()->grid().selectedColumn())};
    }
    QString columnDescription(int column) const override { return view()->grid().cell(column, 0).trimmed(); }
    QString rowDescription(int row) const override { return view()->grid().cell(0, row).trimmed(); }
    int columnCount() const override { return SpreadGrid::ColumnCount; }
    int rowCount() const override { return SpreadGrid::RowCount; }
    int selectedColumnCount() const override { return 0; }
    int selectedRowCount() const override { return 0; }
    QList<int> selectedColumns() const override { return {}; }
    QList<int> selectedRows() const override { return {}; }
    bool isColumnSelected(int) const override { return false; }
    bool isRowSelected(int) const override { return false; }
    // The highlight never moves.
    bool selectRow(int) override { return false; }
    bool selectColumn(int) override { return false; }
    bool unselectRow(int) override { return false; }
    bool unselectColumn(int) override { return false; }
    void modelChange(QAccessibleTableModelChangeEvent *) override {}

private:
    mutable std::vector<QAccessible::Id> m_cells;
};

QAccessibleInterface *GridCell::parent() const
{
    return m_view ? m_table : nullptr;
}

QAccessibleInterface *GridCell::table() const
{
    return parent();
}

QList<QAccessibleInterface *> GridCell::columnHeaderCells() const
{
    return m_view && m_row > 0 ? QList<QAccessibleInterface *>{m_table->cellAt(0, m_column)}
                               : QList<QAccessibleInterface *>{};
}

QList<QAccessibleInterface *> GridCell::rowHeaderCells() const
{
    return m_view && m_column > 0 ? QList<QAccessibleInterface *>{m_table->cellAt(m_row, 0)}
                                  : QList<QAccessibleInterface *>{};
}

QAccessibleInterface *gridFactory(const QString &, QObject *object)
{
    if (auto *view = qobject_cast<GridView *>(object))
        return new GridTable(view);
    return nullptr;
}

} // namespace

void InstallGridAccessibility()
{
    static const bool installed = [] {
        QAccessible::installFactory(&gridFactory);
        return true;
    }();
    Q_UNUSED(installed);
}

} // namespace corvale
