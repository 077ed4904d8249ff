#include "app/Links.h"

#include "ui/Dialogs.h"

#include <QUrl>

namespace corvale {

void OpenWebPage(const QString &url)
{
    Dialogs &dialogs = Dialogs::current();
    if (!dialogs.openUrl(QUrl(url)))
        dialogs.beep();
}

void OpenMail(const QString &address)
{
    // Nothing to tell the user when no mail program answers.
    Dialogs::current().openUrl(QUrl(QStringLiteral("mailto:") + address));
}

} // namespace corvale
