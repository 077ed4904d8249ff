#include "print/ProgressWindow.h"

#include <QCoreApplication>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace corvale::report {

namespace {
ProgressWindow *g_current = nullptr;
}

ProgressWindow::ProgressWindow(const QString &caption, const QString &text, int delay, QWidget *parent)
    : QDialog(parent)
    , m_delay(delay)
{
    setWindowTitle(caption);
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setWindowModality(Qt::ApplicationModal);
    m_text = new QLabel(text, this);
    m_text->setAlignment(Qt::AlignCenter);
    m_text->setMinimumWidth(260);
    m_cancel = new QPushButton(QStringLiteral("Cancel"), this);
    connect(m_cancel, &QPushButton::clicked, this, &ProgressWindow::reject);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_text);
    layout->addWidget(m_cancel, 0, Qt::AlignHCenter);
    m_clock.start();
    g_current = this;
}

ProgressWindow::~ProgressWindow()
{
    if (g_current == this)
        g_current = nullptr;
}

ProgressWindow *ProgressWindow::current()
{
    return g_current;
}

bool ProgressWindow::carryOn()
{
    if (!isVisible() && !m_cancelled && m_clock.elapsed() >= m_delay) {
        show();
        raise();
    }
    // Events are let in only while this window is there to take them.
    if (isVisible())
        QCoreApplication::processEvents();
    return !m_cancelled;
}

void ProgressWindow::reject()
{
    m_cancelled = true;
    hide();
}

} // namespace corvale::report
