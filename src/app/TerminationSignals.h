#pragma once
// The desktop ends a program with SIGTERM (log-out, shutdown), SIGHUP (its
// terminal closed) or SIGINT (Ctrl+C). Each closes the main window through
// its normal close, so the inputs are saved, and the program then ends with
// exit code 0. The signal handler only writes a byte into a socket pair; the
// event loop reads it and does the closing on the GUI thread.

class QWidget;

namespace corvale {

// Installs the handlers once per process. Called first thing at start-up: a
// signal that arrives before the window exists is kept and closes it as soon
// as CloseOnTermination connects it.
bool CatchTerminationSignals();

// Closes `window` on the next termination signal; later signals while it
// closes are ignored.
void CloseOnTermination(QWidget &window);

} // namespace corvale
