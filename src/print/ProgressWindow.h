#pragma once
// The progress window that report work runs under: Qt's progress dialog with
// the caption, a line saying what is being done and Cancel. Work runs on the
// GUI thread and asks carryOn() between steps. The dialog shows itself only
// once the work has lasted its minimum duration, so short jobs do not flash
// it, and from then on it is the one window taking input.

#include "print/ReportPrinter.h"
#include "report/ReportEngine.h"

#include <QProgressDialog>

namespace corvale::report {

class ProgressWindow final : public GenerationMonitor {
public:
    static constexpr int DefaultDelay = 300; // ms

    ProgressWindow(const QString &caption, const QString &text, int delay = DefaultDelay, QWidget *parent = nullptr);
    ProgressWindow(const ProgressWindow &) = delete;
    ProgressWindow &operator=(const ProgressWindow &) = delete;

    bool carryOn() override;
    bool cancelled() const { return m_dialog.wasCanceled(); }
    QProgressDialog &dialog() { return m_dialog; }

private:
    QProgressDialog m_dialog;
};

// Progress windows over parent, for ReportPrinter.
ProgressFactory ProgressWindows(QWidget *parent, int delay = ProgressWindow::DefaultDelay);

} // namespace corvale::report
