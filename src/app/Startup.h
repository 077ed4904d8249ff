#pragma once
// How Corvale starts and ends. The program entry shows the splash window,
// lets only one instance run, creates the main window and hands it the saved
// inputs; closing the main window closes help and writes them back. The saved
// inputs live in "Corvale.ini" beside the program when its folder is writable,
// so each portable copy keeps its own, and in the user's configuration folder
// when the program is installed.

#include <QString>

#include <functional>
#include <memory>

class QGuiApplication;

namespace corvale {

class CorvaleApplication;
class SingleInstance;
class TfrmMain;
class TfrmPreview;
class TQRPaymentChart;
namespace report {
class ReportPrinter;
}

// The directory of the running program, ending with a separator.
QString ProgramDirectory();

// True when the program directory is the bin folder of an installation
// (`cmake --install` or the package): its menu entry lies in
// ../share/applications.
bool IsInstalledCopy(const QString &programDirectory);

// Where "Corvale.ini" lives: the program directory when a file can be created
// there and the copy is not installed, otherwise the user's configuration
// folder (created if missing). Ends with a separator.
QString SavedInputsDirectory(const QString &programDirectory);

// Reads the saved inputs from programDirectory and builds the main window
// around them, so its first recalculation uses them. Each stored number that
// does not convert is reported in a box centred on the screen (the window is
// not shown yet) and takes its default; start-up goes on. What the panel
// shows is saved again when the window closes.
std::unique_ptr<TfrmMain> StartUp(const QString &programDirectory);

// The print preview window, the report form and its printer, made after the
// main window and hooked to its print command; they live until the program ends.
struct PrintForms {
    PrintForms();
    PrintForms(PrintForms &&) noexcept;
    PrintForms &operator=(PrintForms &&) noexcept;
    ~PrintForms();
    std::unique_ptr<TfrmPreview> frmPreview;
    std::unique_ptr<TQRPaymentChart> QRPaymentChart;
    std::unique_ptr<report::ReportPrinter> QRPrinter;
};
PrintForms CreatePrintForms(TfrmMain &window);

// Writes the window's inputs. When the file cannot be written, says so in an
// error box naming the file and the reason and returns false; the caller
// closes anyway, so a user can always quit.
bool SaveValuesAtExit(TfrmMain &window, const QString &programDirectory);

// What the program returns once its main window has closed: 0 when the
// inputs were saved, 1 when saving them failed.
int ExitCode(const TfrmMain &window);

// Brings the program's active window (the main window or an open modal
// window) to the front when the user comes back from another application.
void ApplicationActivate();

// Connects the running program to its main window: a later start brings the
// window forward, coming back from another application runs `activate`, and
// SIGTERM, SIGHUP and SIGINT close the window as the user would, so the
// inputs are saved and the program ends normally.
void ConnectMainWindow(QGuiApplication &app, SingleInstance &instance, TfrmMain &window,
                       std::function<void()> activate = ApplicationActivate);

// Ends the process with `code` at once, once the program is done: its
// inputs saved, its guard released, no temporary file left. Nothing else is
// waited for. Does not return.
[[noreturn]] void EndProgram(int code);

// The program entry: splash, single-instance guard, main window, event loop.
// A second instance asks the first to come forward and returns 0 at once.
// Returns ExitCode(): a save that failed at the end fails the program too.
int RunProgram(CorvaleApplication &app);

} // namespace corvale
