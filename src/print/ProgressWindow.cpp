#include "print/ProgressWindow.h"

namespace corvale::report {

ProgressWindow::ProgressWindow(const QString &caption, const QString &text, int delay, QWidget *parent)
    : m_dialog(text, QStringLiteral("Cancel"), 0, 0, parent,
               Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    m_dialog.setWindowTitle(caption);
    m_dialog.setWindowModality(Qt::ApplicationModal);
    // The bar only says that work goes on: how many steps remain is not known.
    m_dialog.setAutoReset(false);
    m_dialog.setAutoClose(false);
    // Closed as a whole (a termination request closes every dialog), the
    // window cancels as its button does.
    QObject::connect(&m_dialog, &QDialog::rejected, &m_dialog, &QProgressDialog::cancel);
    m_dialog.setMinimumDuration(delay);
    m_dialog.setValue(0);
}

bool ProgressWindow::carryOn()
{
    // Each step moves the value on: the dialog measures the delay from the
    // first value and, once shown, lets events in on every step.
    if (!m_dialog.wasCanceled())
        m_dialog.setValue(m_dialog.value() + 1);
    return !m_dialog.wasCanceled();
}

ProgressFactory ProgressWindows(QWidget *parent, int delay)
{
    return [parent, delay](const QString &caption, const QString &text) -> std::unique_ptr<GenerationMonitor> {
        return std::make_unique<ProgressWindow>(caption, text, delay, parent);
    };
}

} // namespace corvale::report
