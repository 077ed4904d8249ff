#pragma once
// grdLS: draws the spread grid model; the user reads it and cannot change it.
// Clicks and mouse moves are reported to the window, which restores the
// highlight and sets the hint. The grid's hint is also shown as a tool tip
// after a short pause. A figure too wide for its cell is drawn smaller, or
// elided with its full text in the tool tip.

#include "report/FitText.h"

#include <QColor>
#include <QFrame>
#include <QPoint>
#include <QTimer>

namespace corvale {

class SpreadGrid;

class GridView final : public QFrame {
    Q_OBJECT
    Q_DISABLE_COPY(GridView)
public:
    static constexpr int RowHeight = 18;
    static constexpr int LineWidth = 1;
    // The program's hint pause: only the grid shows its hint as a tooltip.
    static constexpr int ToolTipDelayMs = 400;
    // Kept free on each side of a cell's text.
    static constexpr int TextMargin = 2;

    GridView(const SpreadGrid &grid, QWidget *parent);

    const SpreadGrid &grid() const { return m_grid; }

    // Shown widths: the last column widens to fill the client width.
    int shownColumnWidth(int column) const;
    QRect cellRect(int column, int row) const;
    // The cell under a point of the widget, or (-1, -1).
    QPoint cellAt(const QPoint &position) const;
    QColor cellBackground(int column, int row) const;
    QColor cellTextColour(int column, int row) const;
    // A cell's text as drawn: in the grid's font, smaller, or elided.
    FittedText fittedText(int column, int row) const;
    // The tool tip over a point: the grid's hint, after the full text of an
    // elided cell.
    QString toolTipAt(const QPoint &position) const;
    // Milliseconds until the hint shows as a tool tip; -1 when it is not due.
    int toolTipDueInMs() const { return m_toolTipTimer.isActive() ? m_toolTipTimer.remainingTime() : -1; }

signals:
    void clicked(int column, int row);
    void mouseMoved(const QPoint &position);

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void paintCells(QPaintEvent *event);
    void showToolTip();

    const SpreadGrid &m_grid;
    QTimer m_toolTipTimer;
    QPoint m_lastMouse;
};

} // namespace corvale
