#pragma once
// Every message box and question goes through here, so that tests can install
// a recorder that reads the texts instead of running a modal loop.

#include <QString>

class QWidget;

namespace corvale {

class Dialogs {
public:
    virtual ~Dialogs() = default;
    // Information box: title "Information", one OK button.
    virtual void information(QWidget *parent, const QString &text) = 0;
    // Error box: title "Error", one OK button.
    virtual void error(QWidget *parent, const QString &text) = 0;

    // The installed seam; QMessageBox unless a test installed another.
    static Dialogs &current();
    // Installs a seam (not owned); nullptr goes back to QMessageBox.
    static void install(Dialogs *dialogs);
};

} // namespace corvale
