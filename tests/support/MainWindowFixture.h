#pragma once

#include "RecordingDialogs.h"
#include "app/Main.h"
#include "ui/Dialogs.h"

#include <QtTest>

#include <memory>

namespace corvale::test {

// A main window as designed, shown and active, in English (United States),
// with the message boxes and dialogs recorded. A test class derives from it
// and calls openWindow() from init() and closeWindow() from cleanup().
class MainWindowFixture {
protected:
    [[nodiscard]] bool openWindow()
    {
        m_dialogs = RecordingDialogs();
        Dialogs::install(&m_dialogs);
        m_window = std::make_unique<TfrmMain>(RegionalSettings::englishUnitedStates());
        m_window->show();
        m_window->activateWindow();
        return QTest::qWaitForWindowActive(m_window.get());
    }

    void closeWindow()
    {
        m_window.reset();
        Dialogs::install(nullptr);
    }

    RecordingDialogs m_dialogs;
    std::unique_ptr<TfrmMain> m_window;
};

} // namespace corvale::test
