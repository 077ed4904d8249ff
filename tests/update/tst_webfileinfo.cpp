#include "RecordingDialogs.h"
#include "UpdateFixture.h"
#include "ui/Failures.h"
#include "update/HttpClient.h"
#include "update/UpdateWindows.h"
#include "update/WebFileInfo.h"

#include <QDir>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>
#include <stdexcept>

using namespace corvale;
using corvale::test::HttpFixture;
using corvale::test::RecordingDialogs;
using corvale::test::Route;
using corvale::test::SignedPage;
using corvale::test::SigningKey;
using corvale::test::UpdateFile;
using corvale::test::VersionPage;

Q_DECLARE_METATYPE(corvale::test::Route)

namespace {

using Lines = QList<std::pair<QByteArray, QByteArray>>;

QByteArray readAll(const QString &fileName)
{
    QFile file(fileName);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

void write(const QString &fileName, const QByteArray &data)
{
    QFile file(fileName);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(data);
}

} // namespace

class TestWebFileInfo final : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void readsThePage_data();
    void readsThePage();
    void aSecondReadReusesTheResults();
    void homeAddressAndTags();
    void proxyCarriesTheRequests();
    void fontFollowsTheOwnerUntilSet();
    void failedReads_data();
    void failedReads();
    void pageRedirectIsFollowed();
    void wholeDialogue();
    void unverifiedDownloadsAreNeverStarted_data();
    void unverifiedDownloadsAreNeverStarted();
    void startOffer_data();
    void startOffer();
    void dialogueStops_data();
    void dialogueStops();
    void saveNameExtension_data();
    void saveNameExtension();
    void addedExtensionAsksBeforeReplacing();
    void cancelledDownloadKeepsTheOldFile();
    void failedDownloadKeepsTheOldFile();
    void progressWithoutALength();
    void progressWindow();
    void readMeFile_data();
    void readMeFile();
    void folderDestinationTakesAPlainName();
    void readerStandsInFrontOfTheApplicationHandler();

private:
    void serveUpdate(const QByteArray &version = "1.7.04", const Lines &more = {});

    SigningKey m_key;
    std::unique_ptr<HttpFixture> m_server;
    std::unique_ptr<RecordingDialogs> m_dialogs;
    std::unique_ptr<TWebFileInfo> m_info;
    std::unique_ptr<QTemporaryDir> m_dir;
    QStringList m_outerFailures;
    FailureHandlerToken m_outer;
    int m_terminations = 0;
};

void TestWebFileInfo::init()
{
    m_server = std::make_unique<HttpFixture>();
    m_dialogs = std::make_unique<RecordingDialogs>();
    Dialogs::install(m_dialogs.get());
    m_info = std::make_unique<TWebFileInfo>();
    UseProgramSettings(*m_info);
    m_info->setCurrentVersion(QStringLiteral("1.7.03"));
    m_info->setHomeURL(m_server->url("/Corvale/Corvale.htm"));
    m_info->setPublicKey(m_key.publicHex());
    m_info->setTimeout(300);
    m_terminations = 0;
    m_info->setTerminate([this] { ++m_terminations; });
    m_dir = std::make_unique<QTemporaryDir>();
    m_outerFailures.clear();
    m_outer = InstallFailureHandler(
        [this](const std::exception &failure) { m_outerFailures << QString::fromUtf8(failure.what()); });
}

void TestWebFileInfo::cleanup()
{
    m_outer.reset();
    m_info.reset();
    Dialogs::install(nullptr);
    m_dialogs.reset();
    m_server.reset();
    m_dir.reset();
}

void TestWebFileInfo::serveUpdate(const QByteArray &version, const Lines &more)
{
    m_server->page("/Corvale/Corvale.htm", SignedPage(*m_server, m_key, version, more));
    m_server->page("/dl/Corvale.exe", UpdateFile());
}

void TestWebFileInfo::readsThePage_data()
{
    QTest::addColumn<QByteArray>("page");
    QTest::addColumn<QString>("version");
    QTest::addColumn<bool>("newer");

    QTest::newRow("1.7.04") << VersionPage({{"version", "1.7.04"}}) << "1.7.04" << true;
    QTest::newRow("1.8") << VersionPage({{"version", "1.8"}}) << "1.8" << true;
    QTest::newRow("the same") << VersionPage({{"version", "1.7.03"}}) << "1.7.03" << false;
    QTest::newRow("1.7.3") << VersionPage({{"version", "1.7.3"}}) << "1.7.3" << false;
    QTest::newRow("phrase in lower case") << QByteArray("<meta http-equiv=\"version\" CONTENT=\"1.7.04\">")
                                          << "1.7.04" << true;
    QTest::newRow("name Version does not match") << VersionPage({{"Version", "1.7.04"}}) << "" << false;
}

void TestWebFileInfo::readsThePage()
{
    QFETCH(QByteArray, page);
    m_server->page("/Corvale/Corvale.htm", page);
    QVERIFY(m_info->GetInfo());
    QVERIFY(m_info->Active());
    QTEST(m_info->ProductVersion(), "version");
    QTEST(m_info->IsNewer(), "newer");
    QVERIFY(m_dialogs->messages.isEmpty());
}

void TestWebFileInfo::aSecondReadReusesTheResults()
{
    serveUpdate();
    QVERIFY(m_info->GetInfo());
    QCOMPARE(m_info->ProductName(), "Corvale");
    QCOMPARE(m_info->ProductDateStr(), "December 21, 2001");
    QCOMPARE(m_info->ProductDate(), QDate(2001, 12, 21));
    QCOMPARE(m_info->DownloadURL(), m_server->url("/dl/Corvale.exe"));
    QVERIFY(m_info->GetInfo());
    QCOMPARE(m_server->requests.size(), 1);

    m_info->setActive(true); // ignored
    m_info->setActive(false);
    QVERIFY(m_info->GetInfo());
    QCOMPARE(m_server->requests.size(), 2);
    m_info->setHomeURL(m_info->HomeURL());
    QVERIFY(!m_info->Active());
}

void TestWebFileInfo::homeAddressAndTags()
{
    TWebFileInfo bare;
    QVERIFY(!bare.GetInfo());
    QCOMPARE(m_dialogs->messages.size(), 1);
    QCOMPARE(m_dialogs->messages.at(0).title, "Missing Home URL");
    QCOMPARE(m_dialogs->warnings,
             QStringList{"Can not retrieve version information\rbecause no home url was provided."});

    const QString page = m_server->url("/Corvale/Corvale.htm");
    bare.setHomeURL(page);
    bare.setHomeURL(QStringLiteral("ftp://elsewhere.example/page.htm"));
    bare.setHomeURL(QStringLiteral("http:/"));
    QCOMPARE(bare.HomeURL(), page);
    bare.setHomeURL(QStringLiteral("HTTPS://secure.example/page.htm"));
    QCOMPARE(bare.HomeURL(), "HTTPS://secure.example/page.htm");

    QVERIFY(!bare.GetInfo());
    QCOMPARE(m_dialogs->messages.at(1).title, "Missing Tag Information");
    QCOMPARE(m_dialogs->warnings.at(1),
             "Can not retrieve version information\rbecause no tag information was provided.");
    QVERIFY(m_server->requests.isEmpty());

    // The e-mail name alone is no information either; any other name is.
    TWfiTags tags;
    tags.AuthorEMailTag = QStringLiteral("email");
    bare.setInfoTags(tags);
    QVERIFY(!bare.GetInfo());
    QCOMPARE(m_dialogs->warnings.size(), 3);
}

void TestWebFileInfo::proxyCarriesTheRequests()
{
    // The fixture stands in as the proxy: it sees the whole address.
    const QByteArray page = "http://www.corvale.example/Corvale/Corvale.htm";
    m_server->page(page, VersionPage({{"version", "1.7.04"}}));
    m_info->setHomeURL(QString::fromLatin1(page));
    m_info->setProxyHost(QStringLiteral("127.0.0.1"));
    m_info->setProxyPort(QUrl(m_server->url("/")).port());
    QVERIFY(m_info->GetInfo());
    QCOMPARE(m_info->ProductVersion(), "1.7.04");
    QCOMPARE(m_server->requests, QList<QByteArray>{page});
}

void TestWebFileInfo::fontFollowsTheOwnerUntilSet()
{
    QWidget owner;
    QFont ownerFont(QStringLiteral("Liberation Serif"));
    ownerFont.setPixelSize(13);
    owner.setFont(ownerFont);
    TWebFileInfo info(&owner);
    QVERIFY(info.UIOwnerFont());
    QCOMPARE(info.UIFont(), ownerFont);
    QFont own(QStringLiteral("Liberation Mono"));
    info.setUIFont(own);
    QVERIFY(!info.UIOwnerFont());
    QCOMPARE(info.UIFont(), own);
    QCOMPARE(TWebFileInfo().UIFont().pixelSize(), 11);
}

void TestWebFileInfo::failedReads_data()
{
    QTest::addColumn<Route>("route");
    QTest::addColumn<QStringList>("boxes");
    QTest::addColumn<QString>("lastError");

    QTest::newRow("404") << Route{404, "Not Found", "<html/>", {}} << QStringList{"404"} << "Not Found";
    QTest::newRow("201 is no page either") << Route{201, "Created", "<html/>", {}} << QStringList{"201"}
                                           << "Created";
    QTest::newRow("silent server") << Route{200, "OK", {}, {}, Route::Mode::Silent} << QStringList{"404"}
                                   << "No answer from 127.0.0.1 for 0.3 seconds";
    QTest::newRow("page over 1 MB") << Route{200, "OK", QByteArray(1024 * 1024 + 1, ' '), {}, Route::Mode::Answer, -2}
                                    << QStringList{"404"} << "The version page is longer than 1 MB";
    QTest::newRow("date that is no date") << Route{200, "OK", VersionPage({{"date", "Smarch 1, 2000"}}), {}}
                                          << QStringList{}
                                          << "The date \"Smarch 1, 2000\" on the version page is not a date";
    QTest::newRow("page redirecting to itself")
        << Route{200, "OK", VersionPage({{"version", "1.9"}, {"redirect", "SELF"}}), {}} << QStringList{}
        << "The version page redirects more than 10 times";
}

void TestWebFileInfo::failedReads()
{
    QFETCH(Route, route);
    route.body.replace("SELF", m_server->url("/Corvale/Corvale.htm").toLatin1());
    m_server->serve("/Corvale/Corvale.htm", route);
    QVERIFY(!m_info->GetInfo());
    QVERIFY(!m_info->Active());
    QTEST(m_dialogs->plains, "boxes");
    QTEST(m_info->LastError(), "lastError");
    // Nothing of it reaches the application's handler.
    QCOMPARE(m_outerFailures, QStringList());
    if (QTest::currentDataTag() == QLatin1String("page redirecting to itself"))
        QVERIFY(m_server->requests.size() >= 11);
    if (route.status != 200)
        QVERIFY(m_info->ProductVersion().isEmpty());
}

void TestWebFileInfo::pageRedirectIsFollowed()
{
    m_server->page("/Corvale/Corvale.htm",
                   VersionPage({{"version", "1.0"}, {"redirect", m_server->url("/moved.htm").toLatin1()}}));
    m_server->page("/moved.htm", VersionPage({{"version", "1.7.04"}, {"name", "Moved"}}));
    QVERIFY(m_info->GetInfo());
    QVERIFY(m_info->Active());
    QCOMPARE(m_info->ProductVersion(), "1.7.04");
    QCOMPARE(m_info->ProductName(), "Moved");
    QCOMPARE(m_server->requests, (QList<QByteArray>{"/Corvale/Corvale.htm", "/moved.htm"}));

    // A redirect that fails fails the read: results from the first page
    // alone would announce "no update" as if the check had worked.
    m_server->status("/moved.htm", 404, "Not Found");
    m_info->setActive(false);
    QVERIFY(!m_info->GetInfo());
    QCOMPARE(m_info->LastError(), "Not Found");
    QVERIFY(!m_info->Active());
}

void TestWebFileInfo::wholeDialogue()
{
    serveUpdate("1.7.04", {{"readme", m_server->url("/readme.txt").toLatin1()}});
    m_server->page("/readme.txt", "What is new\r\nin 1.7.04");
    m_dialogs->answers = {true, true, true};
    m_dialogs->fileNames = {m_dir->filePath("Corvale")};
    QString readMe;
    m_dialogs->onWindow = [&readMe](QDialog &window) {
        readMe = window.findChild<QPlainTextEdit *>()->toPlainText();
        return int(QDialog::Accepted);
    };
    QString lastProgress;
    connect(m_info.get(), &TWebFileInfo::OnDownloadProgress, this, [this, &lastProgress] {
        lastProgress = m_info->progressForm()->controls().lblProgress->text();
    });

    QVERIFY(m_info->GetUpdate());

    QCOMPARE(m_dialogs->questions,
             QStringList({"Update Available|Current version is 1.7.03.\rVersion 1.7.04 is available.\r"
                          "Would you like to view the ReadMe file?",
                          "Update Available|Current version is 1.7.03.\rVersion 1.7.04 is available.\r"
                          "Download the update?",
                          "Install Update|Do you want to install the update now?\rThis will close Corvale."}));
    QCOMPARE(m_dialogs->windows, QStringList{"Read Me"});
    QCOMPARE(readMe, "What is new\nin 1.7.04");
    QCOMPARE(m_dialogs->saveDialogs,
             QStringList{"Save Update As|Corvale.exe|Application (*.EXE);;Zipped File (*.ZIP);;All Files (*.*)"});
    const QString saved = m_dir->filePath("Corvale.EXE");
    QCOMPARE(m_info->DownloadPath(), saved);
    QCOMPARE(readAll(saved), UpdateFile());
    QCOMPARE(lastProgress, "20,030 of 20,030 bytes received.");
    QCOMPARE(m_dialogs->openedUrls, QList<QUrl>{QUrl::fromLocalFile(saved)});
    QCOMPARE(m_terminations, 1);
    QCOMPARE(m_dialogs->messages.size(), 0);
    QVERIFY(!m_info->progressForm());
}

void TestWebFileInfo::unverifiedDownloadsAreNeverStarted_data()
{
    QTest::addColumn<QByteArray>("signature"); // "-": the page names none
    QTest::addColumn<bool>("withKey");
    QTest::addColumn<QString>("why");

    QTest::newRow("no signature") << QByteArray("-") << true
                                  << "The version information carries no signature for the update.";
    QTest::newRow("signature of another file")
        << QByteArray("OTHER") << true << "The file does not match the maker's signature.";
    QTest::newRow("signature that is no signature") << QByteArray("00ff") << true
                                                    << "The signature in the version information is not readable.";
    QTest::newRow("no key built in") << QByteArray() << false
                                     << "This copy of Corvale has no key to check updates with.";
}

void TestWebFileInfo::unverifiedDownloadsAreNeverStarted()
{
    QFETCH(QByteArray, signature);
    QFETCH(bool, withKey);
    serveUpdate();
    QByteArray page = SignedPage(*m_server, m_key);
    const QByteArray good = m_key.sign(UpdateFile());
    if (signature == "-")
        page.replace("signature", "nosignature");
    else if (signature == "OTHER")
        page.replace(good, m_key.sign("another file"));
    else if (!signature.isEmpty())
        page.replace(good, signature);
    m_server->page("/Corvale/Corvale.htm", page);
    if (!withKey)
        m_info->setPublicKey(QString());
    m_dialogs->answers = {true, true};
    const QString target = m_dir->filePath("update.exe");
    m_dialogs->fileNames = {target};

    QVERIFY(m_info->GetUpdate());

    QCOMPARE(m_dialogs->questions.size(), 1); // the download offer, not the start offer
    QCOMPARE(m_dialogs->messages.size(), 1);
    QCOMPARE(m_dialogs->messages.at(0).title, "Update Not Verified");
    QFETCH(QString, why);
    QCOMPARE(m_dialogs->warnings.at(0),
             QStringLiteral("The update was saved as %1 but will not be started.\r%2").arg(target, why));
    QVERIFY(m_dialogs->openedUrls.isEmpty());
    QCOMPARE(m_terminations, 0);
    QCOMPARE(readAll(target), UpdateFile());
}

void TestWebFileInfo::startOffer_data()
{
    QTest::addColumn<bool>("exits");
    QTest::addColumn<bool>("install");
    QTest::addColumn<bool>("opens");
    QTest::addColumn<QString>("offer");
    QTest::addColumn<QStringList>("warnings");
    QTest::addColumn<int>("terminations");

    const QString closing = "Install Update|Do you want to install the update now?\rThis will close Corvale.";
    const QString staying = "Install Update|Do you want to install the update now?";
    QTest::newRow("started, program ends") << true << true << true << closing << QStringList{} << 1;
    QTest::newRow("declined") << true << false << true << closing << QStringList{} << 0;
    QTest::newRow("desktop can not open it")
        << true << true << false << closing << QStringList{"Can not start program."} << 0;
    QTest::newRow("started, program stays") << false << true << true << staying << QStringList{} << 0;
}

void TestWebFileInfo::startOffer()
{
    QFETCH(bool, exits);
    QFETCH(bool, install);
    QFETCH(bool, opens);
    serveUpdate();
    m_info->setOptions(TWebFileInfo::wfioRunUpdate
                       | (exits ? TWebFileInfo::wfioExitDuringUpdate : TWebFileInfo::TWfiOptions()));
    QVERIFY(m_info->Options().testFlag(TWebFileInfo::wfioDisplayUI));
    m_dialogs->answers = {true, install};
    m_dialogs->fileNames = {m_dir->filePath("update.exe")};
    m_dialogs->openSucceeds = opens;

    QVERIFY(m_info->GetUpdate());
    QCOMPARE(m_dialogs->questions.size(), 2);
    QTEST(m_dialogs->questions.at(1), "offer");
    QTEST(m_dialogs->warnings, "warnings");
    QCOMPARE(m_dialogs->openedUrls.size(), install ? 1 : 0);
    QTEST(m_terminations, "terminations");
}

void TestWebFileInfo::dialogueStops_data()
{
    QTest::addColumn<Route>("page");
    QTest::addColumn<int>("options");
    QTest::addColumn<QList<bool>>("answers");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("result");

    const int all = TWebFileInfo::wfioDisplayReadMe | TWebFileInfo::wfioRunUpdate;
    QTest::newRow("page not found")
        << Route{404, "Not Found", "", {}} << all << QList<bool>{} << "Connection Error"
        << "Could not retrieve version information from the Internet.\rError: \"Not Found.\"" << false;
    QTest::newRow("reason unknown")
        << Route{404, "", "", {}} << all << QList<bool>{} << "Connection Error"
        << "Could not retrieve version information from the Internet.\rError unknown." << false;
    QTest::newRow("nothing newer") << Route{200, "OK", VersionPage({{"version", "1.7.3"}}), {}} << all
                                   << QList<bool>{} << "No Update Found" << "There is no update available."
                                   << false;
    QTest::newRow("download declined") << Route{200, "OK", "SIGNED", {}} << all << QList<bool>{false} << ""
                                       << "" << false;
    QTest::newRow("no start offered") << Route{200, "OK", "SIGNED", {}} << 0 << QList<bool>{true} << "" << ""
                                      << true;
}

void TestWebFileInfo::dialogueStops()
{
    QFETCH(Route, page);
    QFETCH(int, options);
    QFETCH(QList<bool>, answers);
    serveUpdate();
    if (page.body == "SIGNED")
        page.body = SignedPage(*m_server, m_key);
    m_server->serve("/Corvale/Corvale.htm", page);
    m_info->setOptions(TWebFileInfo::TWfiOptions(static_cast<unsigned>(options)));
    m_dialogs->answers = answers;
    m_dialogs->fileNames = {m_dir->filePath("update.exe")};

    QTEST(m_info->GetUpdate(), "result");
    QCOMPARE(m_dialogs->questions.size(), answers.size());
    QFETCH(QString, title);
    QFETCH(QString, text);
    if (title.isEmpty()) {
        QCOMPARE(m_dialogs->messages.size(), 0);
    } else {
        QCOMPARE(m_dialogs->messages.constLast().title, title);
        QCOMPARE(m_dialogs->messages.constLast().text, text);
    }
    QVERIFY(m_dialogs->openedUrls.isEmpty());
    // Without the start offer the file is saved and nothing else happens.
    QCOMPARE(QFile::exists(m_dir->filePath("update.exe")), QTest::currentDataTag() == QLatin1String("no start offered"));
}

void TestWebFileInfo::saveNameExtension_data()
{
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<int>("filter");
    QTest::addColumn<QString>("saved");

    QTest::newRow("application filter") << "Corvale" << 0 << "Corvale.EXE";
    QTest::newRow("zipped filter") << "Corvale" << 1 << "Corvale.ZIP";
    QTest::newRow("all files") << "Corvale" << 2 << "Corvale";
    QTest::newRow("own extension kept") << "Corvale.bin" << 0 << "Corvale.bin";
}

void TestWebFileInfo::saveNameExtension()
{
    QFETCH(QString, chosen);
    QFETCH(int, filter);
    serveUpdate();
    m_info->setOptions({});
    m_dialogs->answers = {true};
    m_dialogs->fileNames = {m_dir->filePath(chosen)};
    m_dialogs->filterIndexes = {filter};
    QVERIFY(m_info->GetUpdate());
    QFETCH(QString, saved);
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files), QStringList{saved});
}

void TestWebFileInfo::addedExtensionAsksBeforeReplacing()
{
    // The save dialog asked about "Corvale" only; "Corvale.EXE" is another file.
    serveUpdate();
    m_info->setOptions({});
    const QString existing = m_dir->filePath("Corvale.EXE");
    write(existing, "the old version");
    m_dialogs->answers = {true, false};
    m_dialogs->fileNames = {m_dir->filePath("Corvale")};
    QVERIFY(!m_info->GetUpdate());
    QCOMPARE(m_dialogs->questions.constLast(), QStringLiteral("Confirm Save As|%1 already exists.\rDo you want to "
                                                              "replace it?").arg(existing));
    QCOMPARE(readAll(existing), "the old version");

    m_dialogs->answers = {true, true};
    m_dialogs->fileNames = {m_dir->filePath("Corvale")};
    QVERIFY(m_info->GetUpdate());
    QCOMPARE(readAll(existing), UpdateFile());
}

void TestWebFileInfo::cancelledDownloadKeepsTheOldFile()
{
    serveUpdate();
    m_server->serve("/dl/Corvale.exe", Route{200, "OK", QByteArray(1234, 'n'), {}, Route::Mode::Stall, 56789});
    const QString target = m_dir->filePath("Corvale.exe");
    write(target, "the old version");
    m_info->setOptions(TWebFileInfo::wfioRunUpdate);
    m_info->setTimeout(10000);
    m_dialogs->answers = {true};
    m_dialogs->fileNames = {target};
    QString text;
    int bar = -1;
    connect(m_info.get(), &TWebFileInfo::OnDownloadProgress, this, [&](qint64 received, qint64 size) {
        QCOMPARE(size, 56789);
        if (received != 1234)
            return;
        const TWebDlProgress::Controls &c = m_info->progressForm()->controls();
        text = c.lblProgress->text();
        bar = c.pbarProgress->value();
        QTest::mouseClick(c.btnCancel, Qt::LeftButton);
    });

    QVERIFY(!m_info->GetUpdate());

    QCOMPARE(text, "1,234 of 56,789 bytes received.");
    QCOMPARE(bar, 2);
    QCOMPARE(m_dialogs->messages.size(), 1);
    QCOMPARE(m_dialogs->messages.at(0).title, "Download Error");
    QCOMPARE(m_dialogs->warnings.at(0),
             "Error occurred while downloading update.\rError: \"The transfer was cancelled.\"");
    QCOMPARE(readAll(target), "the old version");
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files | QDir::Hidden), QStringList{"Corvale.exe"});
    QVERIFY(m_dialogs->openedUrls.isEmpty());
}

void TestWebFileInfo::failedDownloadKeepsTheOldFile()
{
    serveUpdate();
    m_server->serve("/dl/Corvale.exe", Route{200, "OK", QByteArray(5000, 'n'), {}, Route::Mode::BreakOff, 9000});
    const QString target = m_dir->filePath("Corvale.exe");
    write(target, "the old version");
    QVERIFY(!m_info->DownloadUpdate(target));
    QVERIFY(!m_info->LastError().isEmpty());
    QCOMPARE(readAll(target), "the old version");
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files | QDir::Hidden), QStringList{"Corvale.exe"});

    m_server->status("/dl/Corvale.exe", 404, "Not Found");
    QVERIFY(!m_info->DownloadUpdate(target));
    QCOMPARE(m_info->LastError(), "Not Found");
    QCOMPARE(readAll(target), "the old version");

    // A file that can not be created fails the same way.
    QVERIFY(!m_info->DownloadUpdate(m_dir->filePath("no/such/folder/Corvale.exe")));
    QVERIFY(m_info->LastError().startsWith("Can not create "));
}

void TestWebFileInfo::progressWithoutALength()
{
    serveUpdate();
    m_server->serve("/dl/Corvale.exe", Route{200, "OK", QByteArray(5000, 'n'), {}, Route::Mode::Stall, -2});
    QString text;
    int maximum = -1;
    connect(m_info.get(), &TWebFileInfo::OnDownloadProgress, this, [&](qint64 received, qint64 size) {
        QCOMPARE(size, -1);
        if (received != 5000)
            return;
        const TWebDlProgress::Controls &c = m_info->progressForm()->controls();
        text = c.lblProgress->text();
        maximum = c.pbarProgress->maximum();
        QTest::mouseClick(c.btnCancel, Qt::LeftButton);
    });
    QVERIFY(!m_info->DownloadUpdate(m_dir->filePath("Corvale.exe")));
    QCOMPARE(text, "5,000 bytes received.");
    QCOMPARE(maximum, 0); // busy
}

void TestWebFileInfo::progressWindow()
{
    TWebDlProgress window(m_info->UIFont());
    QCOMPARE(window.windowTitle(), "Download Progress");
    QCOMPARE(window.size(), QSize(272, 123));
    const TWebDlProgress::Controls &c = window.controls();
    window.Progress(28395, 56789);
    QCOMPARE(c.pbarProgress->value(), 50);
    window.Progress(1000, 56789);
    QCOMPARE(c.pbarProgress->value(), 50); // never back
    QCOMPARE(c.lblProgress->text(), "1,000 of 56,789 bytes received.");
    window.Progress(60000, 56789);
    QCOMPARE(c.pbarProgress->value(), 100);

    QSignalSpy cancel(&window, &TWebDlProgress::cancelRequested);
    QVERIFY(!window.Cancelled());
    QTest::keyClick(&window, Qt::Key_Escape);
    QCOMPARE(cancel.count(), 1);
    QVERIFY(window.Cancelled());
}

void TestWebFileInfo::readMeFile_data()
{
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<bool>("opens");
    QTest::addColumn<bool>("fetched");
    QTest::addColumn<bool>("opened");
    QTest::addColumn<QStringList>("warnings");

    QTest::newRow("text file") << QByteArray("notes.TXT") << true << true << true << QStringList{};
    QTest::newRow("program") << QByteArray("notes.exe") << true << false << false
                             << QStringList{"Can not start program."};
    QTest::newRow("desktop can not open it") << QByteArray("notes.pdf") << false << true << true
                                             << QStringList{"Can not start program."};
}

void TestWebFileInfo::readMeFile()
{
    QFETCH(QByteArray, name);
    QFETCH(bool, opens);
    const QByteArray path = "/docs/" + name;
    serveUpdate("1.7.04", {{"readmeext", m_server->url(path).toLatin1()}});
    m_server->page(path, "read me");
    TWfiTags tags = TWfiTags::program();
    tags.ReadMeExtTag = QStringLiteral("readmeext");
    m_info->setInfoTags(tags);
    m_dialogs->openSucceeds = opens;
    // A temporary folder of this test's own.
    const bool hadTmp = qEnvironmentVariableIsSet("TMPDIR");
    const QByteArray tmp = qgetenv("TMPDIR");
    qputenv("TMPDIR", m_dir->path().toLocal8Bit());
    const auto restore = qScopeGuard([&] { hadTmp ? qputenv("TMPDIR", tmp) : qunsetenv("TMPDIR"); });
    QVERIFY(m_info->ShowReadMe(false));

    QTEST(m_server->requests.contains(path), "fetched");
    const QString local = m_dir->filePath(QString::fromLatin1(name));
    QFETCH(bool, opened);
    QCOMPARE(m_dialogs->openedUrls, opened ? QList<QUrl>{QUrl::fromLocalFile(local)} : QList<QUrl>{});
    QTEST(m_dialogs->warnings, "warnings");
    QCOMPARE(QFile::exists(local), opened);
}

void TestWebFileInfo::folderDestinationTakesAPlainName()
{
    serveUpdate();
    QVERIFY(m_info->DownloadUpdate(m_dir->path() + u'/'));
    QCOMPARE(m_info->DownloadPath(), m_dir->filePath("Corvale.exe"));
    QCOMPARE(readAll(m_dir->filePath("Corvale.exe")), UpdateFile());

    // A page can not send the file out of the chosen folder.
    QDir(m_dir->path()).mkdir("inner");
    m_server->page("/Corvale/Corvale.htm",
                   VersionPage({{"version", "1.8"}, {"url", m_server->url("/dl/..%2Fescaped.exe").toLatin1()}}));
    m_info->setActive(false);
    QVERIFY(!m_info->DownloadUpdate(m_dir->filePath("inner") + u'/'));
    QVERIFY(m_info->LastError().contains("names no file"));
    QVERIFY(!QFile::exists(m_dir->filePath("escaped.exe")));
    QCOMPARE(QDir(m_dir->filePath("inner")).entryList(QDir::Files | QDir::Hidden), QStringList{});
}

void TestWebFileInfo::readerStandsInFrontOfTheApplicationHandler()
{
    serveUpdate();
    m_server->serve("/dl/Corvale.exe", Route{200, "OK", QByteArray(100, 'n'), {}, Route::Mode::Stall, 200});
    m_info->setTimeout(10000);
    const QString target = m_dir->filePath("Corvale.exe");
    const auto download = [this, &target] {
        m_dialogs->answers = {true};
        m_dialogs->fileNames = {target};
        return m_info->GetUpdate();
    };
    const QString exception = QStringLiteral("Error retrieving update information.\rException: %1.");

    // While a download runs, a failure that is not the client's goes on to
    // the application's handler and the download goes on. The client's
    // failure, raised in a slot, is the reader's: it says so, ends the
    // download and the whole dialogue with it, and steps aside.
    QMetaObject::Connection during = connect(m_info.get(), &TWebFileInfo::OnDownloadProgress, this, guard([this] {
        QTimer::singleShot(0, this, guard([] { throw EHttpException("refused"); }));
        throw std::runtime_error("not the reader's");
    }));
    QVERIFY(!download());
    disconnect(during);
    QCOMPARE(m_outerFailures, QStringList{"not the reader's"});
    QCOMPARE(m_dialogs->warnings, QStringList{exception.arg("refused")});
    QCOMPARE(m_info->LastError(), "refused");
    QVERIFY(!m_info->progressForm());
    QVERIFY(!QFile::exists(target));

    // Out of use the reader is no longer in front.
    HandFailure(EHttpException("later"));
    QCOMPARE(m_outerFailures, QStringList({"not the reader's", "later"}));

    // A second request while one runs is the client's misuse, the same way.
    during = connect(m_info.get(), &TWebFileInfo::OnDownloadProgress, this, guard([this] {
        QTimer::singleShot(0, this, guard([this] {
            m_info->setActive(false);
            m_info->GetInfo();
        }));
    }));
    QVERIFY(!download());
    disconnect(during);
    QCOMPARE(m_dialogs->warnings.size(), 2);
    QCOMPARE(m_dialogs->warnings.at(1),
             exception.arg("the receive stream can not change while a request runs"));
    QCOMPARE(m_dialogs->messages.size(), 2);
    QCOMPARE(m_outerFailures.size(), 2);

    // And the next use works again.
    m_server->page("/dl/Corvale.exe", UpdateFile());
    QVERIFY(m_info->DownloadUpdate(target));
}

QTEST_MAIN(TestWebFileInfo)
#include "tst_webfileinfo.moc"
