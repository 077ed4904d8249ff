#include "Dialogs.h"

#include <QMessageBox>

namespace corvale {

namespace {

class MessageBoxDialogs final : public Dialogs {
public:
    void information(QWidget *parent, const QString &text) override
    {
        QMessageBox::information(parent, QStringLiteral("Information"), text);
    }
    void error(QWidget *parent, const QString &text) override
    {
        QMessageBox::critical(parent, QStringLiteral("Error"), text);
    }
};

Dialogs *g_installed = nullptr;

} // namespace

Dialogs &Dialogs::current()
{
    static MessageBoxDialogs messageBoxes;
    return g_installed ? *g_installed : messageBoxes;
}

void Dialogs::install(Dialogs *dialogs)
{
    g_installed = dialogs;
}

} // namespace corvale
