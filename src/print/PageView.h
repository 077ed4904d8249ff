#pragma once
// The preview's page view: one stored page at a whole-percent zoom, where
// 100 % draws one report unit as one pixel. Scroll positions are the scroll
// bars' values; setting a new page returns both to 0. The view has no keys
// of its own: the window's actions page and scroll it, so a key whose
// command is unavailable does nothing.

#include "report/ReportEngine.h"

#include <QAbstractScrollArea>

namespace corvale::report {

class PageView final : public QAbstractScrollArea {
    Q_OBJECT
    Q_DISABLE_COPY(PageView)
public:
    explicit PageView(QWidget *parent = nullptr);

    void setPages(const PageStore *pages);
    int pageCount() const;

    int pageNumber() const { return m_page; }
    // Below 1, above the count or the page shown: nothing happens.
    void setPageNumber(int page);

    int zoom() const { return m_zoom; }
    void setZoom(int percent);
    // The whole page in the view, at 95 % of the fitting scale.
    void zoomToFit();
    // The page's width across the view, border included, with no
    // horizontal scrolling.
    void zoomToWidth();

    int horizontalPosition() const;
    int verticalPosition() const;
    void setHorizontalPosition(int position);
    void setVerticalPosition(int position);

signals:
    // Another page is shown, or other pages were set.
    void pageChanged();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool viewportEvent(QEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    QSizeF pageSize() const; // at 100 %
    QSize scaledPageSize() const;
    void updateScrollBars();

    const PageStore *m_pages = nullptr;
    int m_page = 1;
    int m_zoom = 100;
};

} // namespace corvale::report
