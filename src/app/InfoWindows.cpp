#include "app/InfoWindows.h"

#include <QWidget>

namespace corvale {

QPoint CentredOver(const QRect &main, const QSize &size)
{
    // Integer division truncates towards zero, as the halves must.
    return {main.left() + (main.width() - size.width()) / 2, main.top() + (main.height() - size.height()) / 2};
}

int ShowCentredModal(std::unique_ptr<QDialog> window, QWidget *mainWindow)
{
    const QRect bounds = mainWindow->frameGeometry();
    // Nothing stale behind the new window.
    mainWindow->repaint();
    // The new window gets the same decoration as the main window: its outer
    // size is its client size plus the main window's frame.
    const QSize frame = bounds.size() - mainWindow->size();
    window->setWindowModality(Qt::ApplicationModal);
    window->move(CentredOver(bounds, window->size() + frame));
    return window->exec();
}

} // namespace corvale
