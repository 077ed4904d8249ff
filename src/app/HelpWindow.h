#pragma once
// The help viewer: our own HTML pages from the program's resources in a
// QTextBrowser, a contents list, a full-text search over the word index that
// the build made (help/HelpIndex.h) and the page on using help. One window
// serves the whole program; the help commands create it on first use, beside
// the window they were called from, and HelpQuit() closes it when the program
// closes. Its title stays "Corvale Help" whatever page it shows.

#include <QWidget>

class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QTabWidget;
class QTextBrowser;
class QToolButton;
class QUrl;

namespace corvale {

class THelpWindow final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY(THelpWindow)
public:
    static constexpr int DefaultWidth = 760;
    static constexpr int DefaultHeight = 540;
    static const QString ContentsPage;
    static const QString HowToUseHelpPage;

    explicit THelpWindow(QWidget *parent = nullptr);

    void showContents();
    void showSearch();
    void showHowToUseHelp();
    // Lists the pages matching `query`, best first, and shows the best one.
    void search(const QString &query);
    // Shows one page by its file name, such as "rates.html".
    void showPage(const QString &file);
    // Puts the window, whole, on the screen of anchor: beside it where there
    // is room, else over it; smaller when the screen is.
    void placeBeside(const QWidget *anchor);

    QTextBrowser *browser() const { return m_browser; }
    QLineEdit *searchField() const { return m_searchField; }
    QListWidget *results() const { return m_results; }
    QListWidget *contents() const { return m_contents; }
    QTabWidget *tabs() const { return m_tabs; }

private:
    void createWidgets();
    void createContents();
    void createConnections();
    void bringForward();
    void itemChosen(const QListWidgetItem *item);
    void pageShown(const QUrl &url);

    QTabWidget *m_tabs = nullptr;
    QListWidget *m_contents = nullptr;
    QLineEdit *m_searchField = nullptr;
    QListWidget *m_results = nullptr;
    QTextBrowser *m_browser = nullptr;
    QToolButton *m_back = nullptr;
    QToolButton *m_forward = nullptr;
    QToolButton *m_home = nullptr;
    bool m_placed = false;
};

// The help engine's commands, on the program's one help window.
void HelpContents();
void HelpSearch();
void HelpOnHelp();
// Closes the help window if it is open.
void HelpQuit();
// The open help window, or nullptr.
THelpWindow *HelpWindow();

} // namespace corvale
