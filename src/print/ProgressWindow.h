#pragma once
// The report engine's progress window: a caption, a line saying what is
// being done and a Cancel button. Work runs on the GUI thread and asks
// carryOn() between steps; the window appears only once the work has lasted
// longer than the delay, so short jobs do not flash it, and from then on it
// is the one window taking input.

#include "print/ReportEngine.h"

#include <QDialog>
#include <QElapsedTimer>

class QLabel;
class QPushButton;

namespace corvale::report {

class ProgressWindow final : public QDialog, public GenerationMonitor {
    Q_OBJECT
    Q_DISABLE_COPY(ProgressWindow)
public:
    static constexpr int DefaultDelay = 300; // ms

    ProgressWindow(const QString &caption, const QString &text, int delay = DefaultDelay,
                   QWidget *parent = nullptr);
    ~ProgressWindow() override;

    bool carryOn() override;
    bool cancelled() const { return m_cancelled; }
    QPushButton *cancelButton() const { return m_cancel; }
    QLabel *textLabel() const { return m_text; }

    // The window of the work in progress, if any (tests click its Cancel).
    static ProgressWindow *current();

protected:
    void reject() override;

private:
    QLabel *m_text = nullptr;
    QPushButton *m_cancel = nullptr;
    QElapsedTimer m_clock;
    int m_delay;
    bool m_cancelled = false;
};

} // namespace corvale::report
