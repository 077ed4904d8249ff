#pragma once
// The desktop ends a program with SIGTERM (log-out, shutdown), SIGHUP (its
// terminal closed) or SIGINT (Ctrl+C), and expects it gone within seconds,
// whatever it is showing. The signal handler only notes the request and
// writes a byte into a socket pair; the event loop that runs at that moment,
// however deeply nested, reads it and calls Terminate() on the GUI thread.
// Terminate() rejects every open dialog, closes the main window through its
// normal close (which saves the inputs), answers every later box, question
// and file dialog at once (Dialogs::endSession), and leaves every event loop.
// The code under each loop then unwinds as after a cancel, so temporary
// files go with their owners. A second signal while that runs gives the
// process one more second, then the system ends it.

class QWidget;

namespace corvale {

// Installs the handlers once per process and connects them to the event
// loop; needs the application object. Called first thing at start-up, so a
// request during the start-up boxes ends them too.
bool CatchTerminationSignals();

// The window that termination closes (and so saves); until one is set,
// termination only ends the program.
void CloseOnTermination(QWidget &window);

// What a termination signal does, run on the GUI thread. Tests call it in
// place of a signal, from within the state they test.
void Terminate();

// True once a termination was asked for, by a signal not yet seen by the
// event loop too, so that start-up steps outside any loop can stop early.
bool TerminationRequested();

// Forgets an earlier termination so a test process can go on; the event
// loops of this thread work again afterwards.
void ResetTerminationForTesting();

} // namespace corvale
