#include "app/InfoWindows.h"

#include "ui/Dialogs.h"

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
    // A window's frame is known only once it is shown; until then its outer
    // size is its client size.
    window->setWindowModality(Qt::ApplicationModal);
    window->move(CentredOver(bounds, window->frameGeometry().size()));
    return Dialogs::current().runWindow(*window);
}

} // namespace corvale
