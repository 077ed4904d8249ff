#include "app/TerminationSignals.h"

#include "ui/Failures.h"

#include <QApplication>
#include <QPointer>
#include <QSocketNotifier>
#include <QWidget>

#include <csignal>
#include <sys/socket.h>
#include <sys/types.h>
#include <unistd.h>

namespace corvale {

namespace {

int g_signalSockets[2] = {-1, -1};

extern "C" void onTerminationSignal(int)
{
    const char byte = 1;
    // Only async-signal-safe calls here; a full socket means a close is pending anyway.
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

} // namespace

bool CatchTerminationSignals()
{
    static const bool installed = installHandlers();
    return installed;
}

void CloseOnTermination(QWidget &window)
{
    if (!CatchTerminationSignals())
        return;
    auto *notifier = new QSocketNotifier(g_signalSockets[1], QSocketNotifier::Read, &window);
    QObject::connect(notifier, &QSocketNotifier::activated, &window,
                     guard([target = QPointer<QWidget>(&window)] {
                         char byte = 0;
                         if (::read(g_signalSockets[1], &byte, 1) != 1 || !target)
                             return;
                         // A message box or dialog left open would keep the
                         // program waiting for a user who has gone.
                         const QWidgetList windows = QApplication::topLevelWidgets();
                         for (QWidget *open : windows) {
                             if (open != target && open->isVisible() && open->isModal())
                                 open->close();
                         }
                         target->close();
                     }));
}

} // namespace corvale
