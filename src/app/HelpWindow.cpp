#include "app/HelpWindow.h"

#include "app/ToolIcons.h"
#include "config/BuildSettings.h"
#include "failures/FailureRoute.h"
#include "help/HelpIndex.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QSplitter>
#include <QTabWidget>
#include <QTextBrowser>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>

namespace corvale {

namespace help {
extern const char HelpIndexData[];
}

namespace {

constexpr auto PageRoot = "qrc:/help/";
constexpr int FileRole = Qt::UserRole;
// What a window manager's frame may add on each side, and with the title bar on top.
constexpr int FrameAllowance = 8;
constexpr int TitleAllowance = 32;

const help::HelpIndex &helpIndex()
{
    static const help::HelpIndex index = help::HelpIndex::parse(QString::fromUtf8(help::HelpIndexData));
    return index;
}

QPointer<THelpWindow> g_window;

THelpWindow &helpWindow()
{
    if (!g_window)
        g_window = new THelpWindow;
    return *g_window;
}

QToolButton *navigationButton(const QString &text, const QKeySequence &keys, QWidget *parent)
{
    auto *button = new QToolButton(parent);
    button->setText(text);
    button->setShortcut(keys);
    button->setToolTip(QStringLiteral("%1 (%2)").arg(text, keys.toString(QKeySequence::NativeText)));
    return button;
}

} // namespace

const QString THelpWindow::ContentsPage = QStringLiteral("index.html");
const QString THelpWindow::HowToUseHelpPage = QStringLiteral("howto.html");

THelpWindow::THelpWindow(QWidget *parent)
    : QWidget(parent, Qt::Window)
{
    createWidgets();
    createContents();
    createConnections();
    showPage(ContentsPage);
}

void THelpWindow::createWidgets()
{
    setAttribute(Qt::WA_DeleteOnClose);
    // The help window never keeps the program running on its own.
    setAttribute(Qt::WA_QuitOnClose, false);
    setWindowTitle(QStringLiteral("%1 Help").arg(QLatin1String(build::ApplicationTitle)));
    setWindowIcon(programIcon());
    resize(DefaultWidth, DefaultHeight);

    m_back = navigationButton(QStringLiteral("Back"), QKeySequence::Back, this);
    m_forward = navigationButton(QStringLiteral("Forward"), QKeySequence::Forward, this);
    m_home = navigationButton(QStringLiteral("Home"), QKeySequence(Qt::ALT | Qt::Key_Home), this);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_back);
    buttons->addWidget(m_forward);
    buttons->addWidget(m_home);
    buttons->addStretch();

    m_tabs = new QTabWidget;
    m_contents = new QListWidget;
    m_contents->setObjectName(QStringLiteral("contents"));
    m_contents->setAccessibleName(QStringLiteral("Help pages"));
    m_tabs->addTab(m_contents, QStringLiteral("&Contents"));

    auto *searchPage = new QWidget;
    auto *searchLabel = new QLabel(QStringLiteral("&Type the words to find:"));
    m_searchField = new QLineEdit;
    m_searchField->setObjectName(QStringLiteral("searchField"));
    m_searchField->setClearButtonEnabled(true);
    searchLabel->setBuddy(m_searchField);
    auto *findButton = new QPushButton(QStringLiteral("&Search"));
    connect(findButton, &QPushButton::clicked, this, guard([this] { search(m_searchField->text()); }));
    m_results = new QListWidget;
    m_results->setObjectName(QStringLiteral("results"));
    m_results->setAccessibleName(QStringLiteral("Pages found"));
    auto *fieldRow = new QHBoxLayout;
    fieldRow->addWidget(m_searchField, 1);
    fieldRow->addWidget(findButton);
    auto *searchLayout = new QVBoxLayout(searchPage);
    searchLayout->addWidget(searchLabel);
    searchLayout->addLayout(fieldRow);
    searchLayout->addWidget(m_results, 1);
    m_tabs->addTab(searchPage, QStringLiteral("S&earch"));

    for (QListWidget *list : {m_contents, m_results}) {
        list->setWordWrap(true);
        list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    }

    m_browser = new QTextBrowser;
    m_browser->setObjectName(QStringLiteral("browser"));
    m_browser->setAccessibleName(QStringLiteral("Help page"));
    m_browser->setOpenLinks(true);
    m_browser->setOpenExternalLinks(false);

    auto *splitter = new QSplitter;
    splitter->addWidget(m_tabs);
    splitter->addWidget(m_browser);
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({230, 530});

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(buttons);
    layout->addWidget(splitter, 1);
}

void THelpWindow::createContents()
{
    for (const help::HelpPage &page : helpIndex().pages()) {
        auto *item = new QListWidgetItem(page.title, m_contents);
        item->setData(FileRole, page.file);
    }
}

void THelpWindow::createConnections()
{
    connect(m_back, &QToolButton::clicked, m_browser, &QTextBrowser::backward);
    connect(m_forward, &QToolButton::clicked, m_browser, &QTextBrowser::forward);
    connect(m_home, &QToolButton::clicked, this, guard([this] { showPage(ContentsPage); }));
    connect(m_browser, &QTextBrowser::backwardAvailable, m_back, &QToolButton::setEnabled);
    connect(m_browser, &QTextBrowser::forwardAvailable, m_forward, &QToolButton::setEnabled);
    connect(m_browser, &QTextBrowser::sourceChanged, this, guard([this](const QUrl &url) { pageShown(url); }));
    connect(m_searchField, &QLineEdit::returnPressed, this, guard([this] { search(m_searchField->text()); }));
    for (QListWidget *list : {m_contents, m_results}) {
        connect(list, &QListWidget::itemActivated, this, guard([this](QListWidgetItem *item) { itemChosen(item); }));
        connect(list, &QListWidget::itemClicked, this, guard([this](QListWidgetItem *item) { itemChosen(item); }));
    }
    m_back->setEnabled(false);
    m_forward->setEnabled(false);
}

void THelpWindow::pageShown(const QUrl &url)
{
    // The contents follow the page, however it was reached.
    for (int row = 0; row < m_contents->count(); ++row) {
        if (m_contents->item(row)->data(FileRole).toString() == url.fileName()) {
            m_contents->setCurrentRow(row);
            return;
        }
    }
}

void THelpWindow::itemChosen(const QListWidgetItem *item)
{
    if (item)
        showPage(item->data(FileRole).toString());
}

void THelpWindow::showPage(const QString &file)
{
    m_browser->setSource(QUrl(QLatin1String(PageRoot) + file));
}

void THelpWindow::search(const QString &query)
{
    m_results->clear();
    const QList<help::HelpIndex::Hit> hits = helpIndex().search(query);
    for (const help::HelpIndex::Hit &hit : hits) {
        auto *item = new QListWidgetItem(hit.title, m_results);
        item->setData(FileRole, hit.file);
    }
    if (hits.isEmpty()) {
        auto *none = new QListWidgetItem(QStringLiteral("No page contains these words."), m_results);
        none->setFlags(Qt::NoItemFlags);
        return;
    }
    m_results->setCurrentRow(0);
    showPage(hits.first().file);
}

void THelpWindow::placeBeside(const QWidget *anchor)
{
    const QScreen *screen = anchor ? anchor->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    // Room for the frame that the window manager adds around the client area.
    const QMargins frame(FrameAllowance, TitleAllowance, FrameAllowance, FrameAllowance);
    const QRect area = screen->availableGeometry().marginsRemoved(frame);
    const QSize size = QSize(DefaultWidth, DefaultHeight).boundedTo(area.size());
    QRect place(QPoint(), size);
    if (anchor) {
        const QRect main = anchor->frameGeometry();
        if (main.right() + 1 + frame.left() + size.width() <= area.right() + 1)
            place.moveTopLeft(QPoint(main.right() + 1 + frame.left(), main.top() + frame.top()));
        else if (main.left() - frame.right() - size.width() >= area.left())
            place.moveTopLeft(QPoint(main.left() - frame.right() - size.width(), main.top() + frame.top()));
        else
            place.moveCenter(main.center());
    } else {
        place.moveCenter(area.center());
    }
    place.moveLeft(std::clamp(place.left(), area.left(), area.right() + 1 - size.width()));
    place.moveTop(std::clamp(place.top(), area.top(), area.bottom() + 1 - size.height()));
    setGeometry(place);
}

void THelpWindow::bringForward()
{
    if (!m_placed) {
        m_placed = true;
        placeBeside(QApplication::activeWindow());
    }
    if (isMinimized())
        showNormal();
    else
        show();
    raise();
    activateWindow();
}

void THelpWindow::showContents()
{
    m_tabs->setCurrentWidget(m_contents);
    showPage(ContentsPage);
    bringForward();
    m_contents->setFocus();
}

void THelpWindow::showSearch()
{
    m_tabs->setCurrentIndex(1);
    bringForward();
    m_searchField->setFocus();
    m_searchField->selectAll();
}

void THelpWindow::showHowToUseHelp()
{
    showPage(HowToUseHelpPage);
    bringForward();
}

void HelpContents()
{
    helpWindow().showContents();
}

void HelpSearch()
{
    helpWindow().showSearch();
}

void HelpOnHelp()
{
    helpWindow().showHowToUseHelp();
}

void HelpQuit()
{
    if (g_window)
        g_window->close();
}

THelpWindow *HelpWindow()
{
    return g_window.data();
}

} // namespace corvale
