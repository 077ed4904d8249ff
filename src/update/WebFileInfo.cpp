#include "update/WebFileInfo.h"

#include "config/BuildSettings.h"
#include "spread/ConversionError.h"
#include "ui/Dialogs.h"
#include "update/HttpClient.h"
#include "update/Signature.h"
#include "update/UpdateWindows.h"

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QSaveFile>
#include <QScopeGuard>
#include <QUrl>
#include <QWidget>

#include <array>
#include <utility>

namespace corvale {

namespace {

const QString SaveFilter = QStringLiteral("Application (*.EXE);;Zipped File (*.ZIP);;All Files (*.*)");
const std::array<QString, 2> FilterExtensions{QStringLiteral(".EXE"), QStringLiteral(".ZIP")};
const QString CanNotStart = QStringLiteral("Can not start program.");

// Read-me files of these kinds are opened by the desktop; nothing else is.
bool isDocument(const QString &fileName)
{
    static const QStringList documents{QStringLiteral("txt"), QStringLiteral("htm"), QStringLiteral("html"),
                                       QStringLiteral("pdf"), QStringLiteral("rtf")};
    return documents.contains(QFileInfo(fileName).suffix(), Qt::CaseInsensitive);
}

QString nativeName(const QString &fileName)
{
    return QDir::toNativeSeparators(fileName);
}

// Raised after the reader has dealt with its client's failure inside a
// nested loop: the operation that ran the loop stops without more messages.
struct Abandoned {};

} // namespace

// Puts the reader in front of the application's failure handler for the
// outermost operation. Each operation ends here when its client was misused:
// directly, or from inside a window's loop (the reader then marked the run
// abandoned and every operation on the way out stops without more messages).
class TWebFileInfo::InUse final {
public:
    explicit InUse(TWebFileInfo &reader)
        : m_reader(reader)
    {
        if (!reader.m_failureHandler.installed()) {
            reader.m_failureHandler
                = InstallFailureHandler([&reader](const std::exception &failure) { reader.OnException(failure); });
            m_installed = true;
        }
        ++reader.m_depth;
    }
    ~InUse()
    {
        if (--m_reader.m_depth == 0) {
            m_reader.m_abandoned = false;
            m_reader.endWait();
        }
        if (m_installed)
            m_reader.m_failureHandler.reset();
    }
    Q_DISABLE_COPY_MOVE(InUse)

    template <class Operation>
    bool run(Operation &&operation)
    {
        try {
            return operation();
        } catch (const EHttpException &failure) {
            m_reader.OnException(failure);
        } catch (const Abandoned &) {
        }
        return false;
    }

private:
    TWebFileInfo &m_reader;
    bool m_installed = false;
};

TWebFileInfo::TWebFileInfo(QObject *owner)
    : QObject(owner)
    , m_publicKey(QLatin1String(build::UpdatePublicKey))
    , m_timeoutMs(HttpClient::DefaultTimeoutMs)
    , m_terminate([] { QCoreApplication::exit(0); })
{
    m_uiFont = QFont(QStringLiteral("Arial"));
    m_uiFont.setPixelSize(11);
}

TWebFileInfo::~TWebFileInfo() = default;

void TWebFileInfo::setActive(bool active)
{
    if (!active)
        m_active = false;
}

void TWebFileInfo::setHomeURL(const QString &address)
{
    if (!IsWebAddress(address))
        return;
    m_homeURL = address;
    m_active = false;
}

QFont TWebFileInfo::UIFont()
{
    if (m_uiOwnerFont) {
        if (const auto *owner = qobject_cast<const QWidget *>(parent()))
            m_uiFont = owner->font();
    }
    return m_uiFont;
}

void TWebFileInfo::setUIFont(const QFont &font)
{
    m_uiFont = font;
    m_uiOwnerFont = false;
}

void TWebFileInfo::setTimeout(int milliseconds)
{
    m_timeoutMs = milliseconds;
    if (m_client)
        m_client->setTimeout(milliseconds);
}

HttpClient &TWebFileInfo::client()
{
    if (!m_client) {
        m_client = new HttpClient(this);
        m_client->setTimeout(m_timeoutMs);
        connect(m_client, &HttpClient::requestDone, this, guard([this](int error) { HttpRequestDone(error); }));
    }
    return *m_client;
}

QWidget *TWebFileInfo::dialogParent() const
{
    if (QWidget *modal = QApplication::activeModalWidget())
        return modal;
    if (QWidget *active = QApplication::activeWindow())
        return active;
    return qobject_cast<QWidget *>(parent());
}

bool TWebFileInfo::IsNewer() const
{
    return corvale::IsNewer(m_currentVersion, m_results.ProductVersion, m_versionFormat);
}

bool TWebFileInfo::GetInfo()
{
    if (m_active)
        return true;
    InUse inUse(*this);
    return inUse.run([this] { return readPage(0); });
}

bool TWebFileInfo::readPage(int hop)
{
    Dialogs &dialogs = Dialogs::current();
    if (m_homeURL.isEmpty()) {
        dialogs.message(dialogParent(), Dialogs::Icon::Warning, QStringLiteral("Missing Home URL"),
                        QStringLiteral("Can not retrieve version information\rbecause no home url was provided."));
        return false;
    }
    if (m_tags.lacksInformation()) {
        dialogs.message(dialogParent(), Dialogs::Icon::Warning, QStringLiteral("Missing Tag Information"),
                        QStringLiteral("Can not retrieve version information\rbecause no tag information was "
                                       "provided."));
        return false;
    }
    HttpClient &http = client();
    http.setProxy(m_proxyHost, m_proxyHost.isEmpty() ? QStringLiteral("80") : QString::number(m_proxyPort));

    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    http.setReceiveStream(&buffer);
    const auto detach = qScopeGuard([&http] {
        if (!http.busy())
            http.setReceiveStream(nullptr);
    });
    m_lastError.clear();
    http.setMaxBodySize(MaxPageSize, QStringLiteral("The version page is longer than 1 MB"));
    http.get(m_results.RedirectURL.isEmpty() ? m_homeURL : m_results.RedirectURL);
    waitFor(QStringLiteral("Checking For Update..."));

    // The status decides, not the reason text: a server may give none (and
    // over HTTP/2 never does).
    const bool answered = http.statusCode() <= 200;
    if (!answered) {
        m_lastError = http.reasonPhrase();
        dialogs.message(dialogParent(), Dialogs::Icon::Plain, QLatin1String(build::ApplicationTitle),
                        QString::number(http.statusCode()));
    }
    clearResults();
    bool result = false;
    if (answered) {
        const QStringList lines = SplitPageLines(QString::fromUtf8(buffer.data()));
        buffer.close();
        buffer.setData(QByteArray());
        ParseInfo(lines, m_tags, m_results);
        result = true;
        if (!m_results.ProductDateStr.isEmpty()) {
            // A page's date that is no date fails this read, not the program.
            try {
                m_productDate = ParseDate(m_results.ProductDateStr, m_dateFormat);
            } catch (const ConversionError &) {
                m_lastError = QStringLiteral("The date \"%1\" on the version page is not a date")
                                  .arg(m_results.ProductDateStr);
                result = false;
            }
        }
        m_downloadFileName = FileNameOfAddress(m_results.DownloadURL).value_or(QString());
    }
    if (!result)
        m_results.RedirectURL.clear();
    if (!m_results.RedirectURL.isEmpty()) {
        if (hop < MaxPageRedirects)
            return readPage(hop + 1);
        m_lastError = QStringLiteral("The version page redirects more than %1 times").arg(MaxPageRedirects);
        m_results.RedirectURL.clear();
        result = false;
    }
    endWait();
    m_active = result;
    return result;
}

void TWebFileInfo::waitFor(const QString &text)
{
    if (!m_waitForm)
        m_waitForm = std::make_unique<TWaitForm>(UIFont());
    m_waitForm->setText(text);
    if (m_client && m_client->busy())
        m_waitForm->exec();
    stopIfAbandoned();
}

void TWebFileInfo::stopIfAbandoned() const
{
    if (m_abandoned)
        throw Abandoned{};
}

void TWebFileInfo::endWait()
{
    m_waitForm.reset();
}

void TWebFileInfo::clearResults()
{
    m_results = PageResults();
    m_productDate = QDate();
}

void TWebFileInfo::HttpRequestDone(int Error)
{
    m_lastError = Error != HttpClient::NoError ? client().reasonPhrase() : QString();
    if (m_waitForm && m_waitForm->isVisible())
        m_waitForm->done(QDialog::Accepted);
    if (m_progressForm && m_progressForm->isVisible())
        m_progressForm->done(m_progressForm->Cancelled() ? QDialog::Rejected : QDialog::Accepted);
}

void TWebFileInfo::Progress()
{
    const qint64 received = client().receivedCount();
    const qint64 size = client().contentLength();
    if (m_progressForm && !m_progressForm->Cancelled())
        m_progressForm->Progress(received, size);
    emit OnDownloadProgress(received, size);
}

void TWebFileInfo::OnException(const std::exception &failure)
{
    if (!dynamic_cast<const EHttpException *>(&failure)) {
        m_failureHandler.passOn(failure);
        return;
    }
    // A request still running would write into a stream that is going away.
    if (m_client && m_client->busy())
        m_client->abort();
    m_lastError = QString::fromUtf8(failure.what());
    m_abandoned = true;
    if (m_waitForm && m_waitForm->isVisible())
        m_waitForm->done(QDialog::Rejected);
    if (m_progressForm && m_progressForm->isVisible())
        m_progressForm->done(QDialog::Rejected);
    if (m_client && !m_client->busy())
        m_client->setReceiveStream(nullptr);
    disconnect(m_docData);
    Dialogs::current().message(dialogParent(), Dialogs::Icon::Warning, QStringLiteral("Exception"),
                               QStringLiteral("Error retrieving update information.\rException: %1.")
                                   .arg(m_lastError));
}

bool TWebFileInfo::ShowReadMe(bool Ask)
{
    InUse inUse(*this);
    return inUse.run([this, Ask] {
        const bool read = m_active || GetInfo();
        stopIfAbandoned();
        if (!read)
            return false;
        if (m_results.ProductReadMe.isEmpty() && m_results.ProductReadMeExt.isEmpty())
            return false;
        Dialogs &dialogs = Dialogs::current();
        if (Ask
            && !dialogs.question(dialogParent(), QStringLiteral("Update Available"),
                                 QStringLiteral("Current version is %1.\rVersion %2 is available.")
                                         .arg(m_currentVersion, m_results.ProductVersion)
                                     + QStringLiteral("\rWould you like to view the ReadMe file?"))) {
            return false;
        }
        if (!m_results.ProductReadMeExt.isEmpty()) {
            const std::optional<QString> name = FileNameOfAddress(m_results.ProductReadMeExt);
            if (name && isDocument(*name)) {
                const QString path = QDir(QDir::tempPath()).filePath(*name);
                if (DownloadFile(m_results.ProductReadMeExt, path, QStringLiteral("Downloading ReadMe"))
                    && dialogs.openUrl(QUrl::fromLocalFile(path))) {
                    return true;
                }
            }
            dialogs.message(dialogParent(), Dialogs::Icon::Warning, QStringLiteral("Error"), CanNotStart);
        }
        if (!m_results.ProductReadMe.isEmpty()) {
            QByteArray text;
            if (fetch(m_results.ProductReadMe, text, QStringLiteral("Retrieving ReadMe..."))) {
                TReadMeForm window(UIFont(), QString::fromUtf8(text));
                dialogs.runWindow(window);
            }
        }
        return true;
    });
}

bool TWebFileInfo::fetch(const QString &address, QByteArray &received, const QString &waitText)
{
    HttpClient &http = client();
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    http.setReceiveStream(&buffer);
    const auto release = qScopeGuard([this, &http] {
        if (!http.busy())
            http.setReceiveStream(nullptr);
        endWait();
    });
    http.setMaxBodySize(MaxPageSize, QStringLiteral("The read-me is longer than 1 MB"));
    http.get(address);
    waitFor(waitText);
    if (http.statusCode() > 200) {
        m_lastError = http.reasonPhrase();
        return false;
    }
    received = buffer.data();
    return true;
}

bool TWebFileInfo::DownloadUpdate(const QString &Dest)
{
    InUse inUse(*this);
    return inUse.run([this, &Dest] {
        const bool read = m_active || GetInfo();
        stopIfAbandoned();
        if (!read)
            return false;
        if (Dest.endsWith(u'/') || Dest.endsWith(u'\\')) {
            if (m_downloadFileName.isEmpty()) {
                m_lastError = QStringLiteral("The download address \"%1\" names no file").arg(m_results.DownloadURL);
                return false;
            }
            m_downloadPath = Dest + m_downloadFileName;
        } else {
            m_downloadPath = Dest;
        }
        return DownloadFile(m_results.DownloadURL, m_downloadPath, QStringLiteral("Downloading Update"));
    });
}

bool TWebFileInfo::DownloadFile(const QString &Address, const QString &FileName, const QString &Heading)
{
    m_lastError.clear();
    HttpClient &http = client();
    // Written beside the target and put in its place only when complete: a
    // cancel or a failure leaves an existing file as it was and nothing half
    // written behind.
    QSaveFile file(FileName);
    if (!file.open(QIODevice::WriteOnly)) {
        m_lastError = QStringLiteral("Can not create %1: %2").arg(nativeName(FileName), file.errorString());
        return false;
    }
    http.setReceiveStream(&file);
    m_docData = connect(&http, &HttpClient::docData, this, guard([this] { Progress(); }));
    const auto detach = qScopeGuard([this, &http] {
        disconnect(m_docData);
        if (!http.busy())
            http.setReceiveStream(nullptr);
        m_progressForm.reset();
    });
    http.setMaxBodySize(0);
    http.get(Address);

    m_progressForm = std::make_unique<TWebDlProgress>(UIFont());
    m_progressForm->controls().lblDownloading->setText(Heading);
    connect(m_progressForm.get(), &TWebDlProgress::cancelRequested, this, guard([this] { client().abort(); }));
    if (http.busy())
        m_progressForm->exec();
    stopIfAbandoned();

    if (http.statusCode() > 200) {
        m_lastError = http.reasonPhrase();
        return false;
    }
    if (!file.commit()) {
        m_lastError = QStringLiteral("Can not save %1: %2").arg(nativeName(FileName), file.errorString());
        return false;
    }
    return true;
}

bool TWebFileInfo::GetUpdate()
{
    InUse inUse(*this);
    return inUse.run([this] {
        Dialogs &dialogs = Dialogs::current();
        const auto warn = [this, &dialogs](const QString &title, const QString &text) {
            dialogs.message(dialogParent(), Dialogs::Icon::Warning, title, text);
        };
        const auto withError = [this](const QString &lead) {
            return m_lastError.isEmpty() ? lead + QStringLiteral("\rError unknown.")
                                         : lead + QStringLiteral("\rError: \"%1.\"").arg(m_lastError);
        };
        const bool read = GetInfo();
        stopIfAbandoned();
        if (!read) {
            warn(QStringLiteral("Connection Error"),
                 withError(QStringLiteral("Could not retrieve version information from the Internet.")));
            return false;
        }
        if (!IsNewer()) {
            dialogs.message(dialogParent(), Dialogs::Icon::Information, QStringLiteral("No Update Found"),
                            QStringLiteral("There is no update available."));
            return false;
        }
        if (m_options.testFlag(wfioDisplayReadMe)) {
            ShowReadMe(true);
            stopIfAbandoned();
        }
        if (!dialogs.question(dialogParent(), QStringLiteral("Update Available"),
                              QStringLiteral("Current version is %1.\rVersion %2 is available.")
                                      .arg(m_currentVersion, m_results.ProductVersion)
                                  + QStringLiteral("\rDownload the update?"))) {
            return false;
        }
        const Dialogs::SaveChoice choice
            = dialogs.saveFile(dialogParent(), QStringLiteral("Save Update As"), m_downloadFileName, SaveFilter);
        if (choice.fileName.isEmpty())
            return false;
        QString fileName = choice.fileName;
        if (QFileInfo(fileName).suffix().isEmpty() && choice.filterIndex >= 0
            && choice.filterIndex < static_cast<int>(FilterExtensions.size())) {
            fileName += FilterExtensions.at(static_cast<std::size_t>(choice.filterIndex));
            // The dialog asked about the name without the extension only.
            if (QFileInfo::exists(fileName)
                && !dialogs.question(dialogParent(), QStringLiteral("Confirm Save As"),
                                     QStringLiteral("%1 already exists.\rDo you want to replace it?")
                                         .arg(nativeName(fileName)))) {
                return false;
            }
        }
        const bool downloaded = DownloadUpdate(fileName);
        stopIfAbandoned();
        if (!downloaded) {
            warn(QStringLiteral("Download Error"),
                 withError(QStringLiteral("Error occurred while downloading update.")));
            return false;
        }
        if (!m_options.testFlag(wfioRunUpdate))
            return true;
        // Nothing is started that the maker did not sign.
        QString why;
        if (!downloadVerified(why)) {
            warn(QStringLiteral("Update Not Verified"),
                 QStringLiteral("The update was saved as %1 but will not be started.\r%2")
                     .arg(nativeName(m_downloadPath), why));
            return true;
        }
        const bool exits = m_options.testFlag(wfioExitDuringUpdate);
        const QString offer = exits ? QStringLiteral("Do you want to install the update now?\rThis will close %1.")
                                          .arg(QLatin1String(build::ApplicationTitle))
                                    : QStringLiteral("Do you want to install the update now?");
        if (!dialogs.question(dialogParent(), QStringLiteral("Install Update"), offer))
            return true;
        if (!dialogs.openUrl(QUrl::fromLocalFile(m_downloadPath)))
            warn(QStringLiteral("Error"), CanNotStart);
        else if (exits && m_terminate)
            m_terminate();
        return true;
    });
}

bool TWebFileInfo::downloadVerified(QString &why) const
{
    QFile file(m_downloadPath);
    if (!file.open(QIODevice::ReadOnly)) {
        why = QStringLiteral("It can not be read: %1.").arg(file.errorString());
        return false;
    }
    const SignatureCheck check = CheckSignature(file.readAll(), m_results.ProductSignature, m_publicKey);
    why = SignatureCheckText(check);
    return check == SignatureCheck::Verified;
}

void UseProgramSettings(TWebFileInfo &reader)
{
    reader.setCurrentVersion(QLatin1String(build::Version));
    reader.setInfoTags(TWfiTags::program());
    reader.setPublicKey(QLatin1String(build::UpdatePublicKey));
    reader.setHomeURL(QLatin1String(build::UpdatePage));
    // An address that is no web address leaves the build's.
    reader.setHomeURL(qEnvironmentVariable("CORVALE_UPDATE_URL"));
}

} // namespace corvale
