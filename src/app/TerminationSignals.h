#pragma once
// The desktop ends a program with SIGTERM (log-out, shutdown), SIGHUP (its
// terminal closed) or SIGINT (Ctrl+C). Each closes the main window through
// its normal close, so the inputs are saved, and the program then ends with
// exit code 0. The signal handler only writes a byte into a socket pair; the
// event loop reads it and does the closing on the GUI thread.

class QWidget;

namespace corvale {

// Catches the three signals from now on; one that comes before a window is
// there waits for it. Runs once per process; CloseOnTermination calls it too.
bool CatchTerminationSignals();

// Closes `window` on a termination signal, including one caught before.
void CloseOnTermination(QWidget &window);

} // namespace corvale
