#include "app/GridView.h"

#include "app/Hints.h"
#include "failures/FailureRoute.h"
#include "spread/SpreadGrid.h"

#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>

#include <algorithm>

namespace corvale {

GridView::GridView(const SpreadGrid &grid, QWidget *parent)
    : QFrame(parent)
    , m_grid(grid)
{
    setFrameStyle(QFrame::WinPanel | QFrame::Sunken);
    setFocusPolicy(Qt::ClickFocus);
    setMouseTracking(true);
    setAutoFillBackground(false);
    m_toolTipTimer.setSingleShot(true);
    m_toolTipTimer.setInterval(ToolTipDelayMs);
    connect(&m_toolTipTimer, &QTimer::timeout, this, guard([this] { showToolTip(); }));
    connect(&m_grid, &SpreadGrid::cellChanged, this,
            guard([this](int column, int row) { update(cellRect(column, row)); }));
    connect(&m_grid, &SpreadGrid::gridReset, this, guard([this] { update(); }));
}

int GridView::shownColumnWidth(int column) const
{
    const int last = SpreadGrid::ColumnCount - 1;
    if (column != last)
        return m_grid.columnWidth(column);
    int used = 0;
    for (int c = 0; c < last; ++c)
        used += m_grid.columnWidth(c) + LineWidth;
    return std::max(m_grid.columnWidth(last), contentsRect().width() - used - LineWidth);
}

QRect GridView::cellRect(int column, int row) const
{
    const QRect client = contentsRect();
    int x = client.left();
    for (int c = 0; c < column; ++c)
        x += shownColumnWidth(c) + LineWidth;
    const int y = client.top() + row * (RowHeight + LineWidth);
    return {x, y, shownColumnWidth(column), RowHeight};
}

QPoint GridView::cellAt(const QPoint &position) const
{
    for (int row = 0; row < m_grid.rowCount(); ++row) {
        for (int column = 0; column < SpreadGrid::ColumnCount; ++column) {
            if (cellRect(column, row).adjusted(0, 0, LineWidth, LineWidth).contains(position))
                return {column, row};
        }
    }
    return {-1, -1};
}

QColor GridView::cellBackground(int column, int row) const
{
    if (column == m_grid.selectedColumn() && row == m_grid.selectedRow())
        return Qt::yellow;
    switch (m_grid.background(column, row)) {
    case SpreadGrid::Background::Fixed:
        return palette().color(QPalette::Button);
    case SpreadGrid::Background::Yellow:
        return Qt::yellow;
    case SpreadGrid::Background::Default:
        break;
    }
    return palette().color(QPalette::Base);
}

QColor GridView::cellTextColour(int column, int row) const
{
    if (column == m_grid.selectedColumn() && row == m_grid.selectedRow())
        return Qt::red;
    return palette().color(QPalette::Text);
}

bool GridView::event(QEvent *event)
{
    // Our own timer shows the hint; Qt's tool tip would use its own pause.
    if (event->type() == QEvent::ToolTip)
        return true;
    bool handled = false;
    Guarded([&] { handled = QFrame::event(event); });
    return handled;
}

void GridView::paintEvent(QPaintEvent *event)
{
    Guarded([&] { paintCells(event); });
}

void GridView::paintCells(QPaintEvent *event)
{
    QFrame::paintEvent(event);
    QPainter painter(this);
    const QRect client = contentsRect();
    painter.setClipRect(client);
    painter.fillRect(client, palette().color(QPalette::Base));
    const QColor lineColour = palette().color(QPalette::Mid);
    for (int row = 0; row < m_grid.rowCount(); ++row) {
        for (int column = 0; column < SpreadGrid::ColumnCount; ++column) {
            const QRect cell = cellRect(column, row);
            if (!cell.adjusted(0, 0, LineWidth, LineWidth).intersects(event->rect()))
                continue;
            painter.fillRect(cell, cellBackground(column, row));
            painter.setPen(lineColour);
            painter.drawLine(cell.right() + 1, cell.top(), cell.right() + 1, cell.bottom() + 1);
            painter.drawLine(cell.left(), cell.bottom() + 1, cell.right() + 1, cell.bottom() + 1);
            painter.setPen(cellTextColour(column, row));
            const FittedText fitted = fittedText(column, row);
            painter.setFont(fitted.font);
            painter.drawText(cell, Qt::AlignCenter, fitted.text);
        }
    }
}

FittedText GridView::fittedText(int column, int row) const
{
    return FitText(m_grid.cell(column, row), font(), cellRect(column, row).width() - 2 * TextMargin);
}

QString GridView::toolTipAt(const QPoint &position) const
{
    const QString hint = shortHint(hintOf(this));
    const QPoint cell = cellAt(position);
    if (cell.x() < 0 || !fittedText(cell.x(), cell.y()).elided)
        return hint;
    const QString full = m_grid.cell(cell.x(), cell.y()).trimmed();
    return hint.isEmpty() ? full : full + u'\n' + hint;
}

void GridView::mousePressEvent(QMouseEvent *event)
{
    Guarded([&] {
        QFrame::mousePressEvent(event);
        const QPoint cell = cellAt(event->position().toPoint());
        if (event->button() == Qt::LeftButton && cell.x() >= 0)
            emit clicked(cell.x(), cell.y());
    });
}

void GridView::mouseMoveEvent(QMouseEvent *event)
{
    Guarded([&] {
        QFrame::mouseMoveEvent(event);
        m_lastMouse = event->position().toPoint();
        emit mouseMoved(m_lastMouse);
        // The pause runs from entering the grid, not from the last move.
        if (!QToolTip::isVisible() && !m_toolTipTimer.isActive())
            m_toolTipTimer.start();
        else if (QToolTip::isVisible() && QToolTip::text() != toolTipAt(m_lastMouse))
            showToolTip();
    });
}

void GridView::leaveEvent(QEvent *event)
{
    Guarded([&] {
        QFrame::leaveEvent(event);
        m_toolTipTimer.stop();
        QToolTip::hideText();
    });
}

void GridView::keyPressEvent(QKeyEvent *event)
{
    // Moving the selection by keyboard counts as a click: it comes straight back.
    Guarded([&] {
        switch (event->key()) {
        case Qt::Key_Left:
        case Qt::Key_Right:
        case Qt::Key_Up:
        case Qt::Key_Down:
        case Qt::Key_Home:
        case Qt::Key_End:
        case Qt::Key_PageUp:
        case Qt::Key_PageDown:
            emit clicked(m_grid.selectedColumn(), m_grid.selectedRow());
            event->accept();
            return;
        default:
            QFrame::keyPressEvent(event);
        }
    });
}

void GridView::showToolTip()
{
    const QString tip = toolTipAt(m_lastMouse);
    if (!tip.isEmpty())
        QToolTip::showText(mapToGlobal(m_lastMouse), tip, this);
}

} // namespace corvale
