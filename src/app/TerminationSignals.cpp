#include "app/TerminationSignals.h"

#include "failures/FailureRoute.h"
#include "ui/Dialogs.h"

#include <QApplication>
#include <QDialog>
#include <QList>
#include <QPointer>
#include <QSocketNotifier>
#include <QTimer>
#include <QWidget>

#include <csignal>
#include <sys/socket.h>
#include <sys/types.h>
#include <unistd.h>

namespace corvale {

namespace {

int g_signalSockets[2] = {-1, -1};
volatile std::sig_atomic_t g_signalled = 0;
bool g_terminating = false;
QPointer<QWidget> g_window;
QPointer<QSocketNotifier> g_notifier;

extern "C" void onTerminationSignal(int)
{
    // Only async-signal-safe calls here. The first request is handled by the
    // event loop; a second one, should that be stuck, lets the system end
    // the process a second later (SIGALRM's default action).
    if (g_signalled)
        ::alarm(1);
    g_signalled = 1;
    const char byte = 1;
    // A full socket means a request is pending anyway.
    const ssize_t written = ::write(g_signalSockets[0], &byte, 1);
    (void)written;
}

bool installHandlers()
{
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0, g_signalSockets) != 0)
        return false;
    struct sigaction action = {};
    action.sa_handler = onTerminationSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int signal : {SIGTERM, SIGHUP, SIGINT})
        ::sigaction(signal, &action, nullptr);
    return true;
}

void drainSignalSocket()
{
    char bytes[64];
    while (::read(g_signalSockets[1], bytes, sizeof bytes) > 0) {
    }
}

void connectNotifier()
{
    if (g_notifier || !QCoreApplication::instance())
        return;
    g_notifier = new QSocketNotifier(g_signalSockets[1], QSocketNotifier::Read, QCoreApplication::instance());
    QObject::connect(g_notifier, &QSocketNotifier::activated, g_notifier, guard([] {
                         drainSignalSocket();
                         Terminate();
                     }));
}

// Every open dialog: message boxes, our windows, Qt's file and print dialogs,
// print progress (whose loop pumps events and stops when cancelled). Rejected
// as a user's cancel would; one whose cancel is refused (a wait window that
// only its transfer closes) is closed anyway.
void rejectOpenDialogs()
{
    QList<QPointer<QWidget>> open;
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (widget != g_window && widget->isVisible())
            open.append(widget);
    }
    // The innermost first, as a user would close them.
    for (auto it = open.rbegin(); it != open.rend(); ++it) {
        QWidget *widget = *it;
        if (!widget || !widget->isVisible())
            continue;
        if (auto *dialog = qobject_cast<QDialog *>(widget)) {
            dialog->reject();
            if (dialog && dialog->isVisible())
                dialog->done(QDialog::Rejected);
        } else if (widget->isModal()) {
            widget->close();
        }
    }
}

void closeAndLeave()
{
    if (g_window)
        g_window->close();
    // Leaves every running loop, the nested ones included, and makes any
    // loop started while the stack unwinds return at once.
    QCoreApplication::exit(0);
}

} // namespace

bool CatchTerminationSignals()
{
    static const bool installed = installHandlers();
    if (installed)
        connectNotifier();
    return installed;
}

void CloseOnTermination(QWidget &window)
{
    g_window = &window;
    CatchTerminationSignals();
    // A request that came during start-up, before there was a window to close.
    if (g_terminating)
        QTimer::singleShot(0, &window, guard([] { closeAndLeave(); }));
}

void Terminate()
{
    if (g_terminating)
        return;
    g_terminating = true;
    g_signalled = 1;
    // From here on no box waits for a user who has gone.
    Dialogs::endSession();
    rejectOpenDialogs();
    closeAndLeave();
}

bool TerminationRequested()
{
    return g_signalled != 0;
}

void ResetTerminationForTesting()
{
    if (g_signalSockets[1] >= 0)
        drainSignalSocket();
    ::alarm(0);
    g_signalled = 0;
    g_terminating = false;
    g_window = nullptr;
    Dialogs::endSession(false);
    // Only the application's own loop clears Qt's "leave every loop" state.
    QTimer::singleShot(0, QCoreApplication::instance(), [] { QCoreApplication::exit(0); });
    QCoreApplication::exec();
}

} // namespace corvale
