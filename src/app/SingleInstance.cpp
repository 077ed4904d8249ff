#include "app/SingleInstance.h"

#include "app/TerminationSignals.h"
#include "ui/Failures.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QEvent>
#include <QLocalSocket>
#include <QLoggingCategory>
#include <QRegularExpression>
#include <QThread>
#include <QWidget>

#include <unistd.h>

namespace corvale {

namespace {

Q_LOGGING_CATEGORY(lcInstance, "corvale.instance", QtWarningMsg)

const QByteArray kActivate = QByteArrayLiteral("activate\n");

// The user by id, as a variable such as USER can be changed or missing.
QString userKey()
{
    return QString::number(::getuid());
}

// A user logged in on two displays gets a window on each.
QString displayKey()
{
    return qEnvironmentVariable("WAYLAND_DISPLAY") + u'|' + qEnvironmentVariable("DISPLAY");
}

QString runtimeFolder()
{
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    return runtime.isEmpty() ? QDir::tempPath() : runtime;
}

} // namespace

SingleInstance::SingleInstance(const QString &title, const QString &directory, QObject *parent)
    : QObject(parent)
{
    // Hashed so that any title or user name gives a valid file name.
    const QByteArray key =
        QCryptographicHash::hash((title + u'\n' + userKey() + u'\n' + displayKey()).toUtf8(),
                                 QCryptographicHash::Sha1)
            .toHex()
            .left(16);
    const QDir dir(directory.isEmpty() ? runtimeFolder() : directory);
    const QString base = title.toLower().remove(QRegularExpression(QStringLiteral("[^a-z0-9]")))
                         + u'-' + QString::fromLatin1(key);
    m_lockFileName = dir.filePath(base + QStringLiteral(".lock"));
    m_serverName = dir.filePath(base + QStringLiteral(".socket"));
    m_server.setSocketOptions(QLocalServer::UserAccessOption);
    connect(&m_server, &QLocalServer::newConnection, this, guard([this] { acceptConnections(); }));
}

SingleInstance::~SingleInstance()
{
    m_server.close();
}

bool SingleInstance::tryToRun()
{
    if (isGuarded())
        return true;
    m_lock = std::make_unique<QLockFile>(m_lockFileName);
    // Staleness by the owner's process only: a live instance may hold the lock
    // for days, a dead one's lock is taken over at once.
    m_lock->setStaleLockTime(0);
    const QDeadlineTimer deadline(m_waitLimit);
    bool waitReported = false;
    while (!m_lock->tryLock(0)) {
        if (m_lock->error() != QLockFile::LockFailedError) {
            const QString why = m_lock->error() == QLockFile::PermissionError
                ? QStringLiteral("permission denied")
                : QStringLiteral("it cannot be created or written");
            return runUnguarded(QStringLiteral("cannot take the lock %1: %2")
                                    .arg(QDir::toNativeSeparators(m_lockFileName), why));
        }
        qint64 pid = 0;
        QString host;
        QString application;
        if (!m_lock->getLockInfo(&pid, &host, &application)) {
            // Empty or garbage. Removal fails while a live instance holds the
            // file (it is still writing its name into it), so this is safe.
            if (m_lock->removeStaleLockFile())
                continue;
        } else if (askRunningInstance()) {
            qCInfo(lcInstance, "another instance runs; it was asked to come forward");
            return false;
        }
        if (deadline.hasExpired())
            return runUnguarded(QStringLiteral("the instance holding %1 (process %2) does not answer")
                                    .arg(QDir::toNativeSeparators(m_lockFileName))
                                    .arg(pid));
        // Asked to end while waiting: there is nothing of ours to close yet.
        if (TerminationRequested())
            return false;
        if (!waitReported) {
            qCInfo(lcInstance, "waiting for the running instance to end");
            waitReported = true;
        }
        QThread::msleep(100);
    }
    // Holding the lock, any socket file left by a crashed instance is ours to remove.
    QLocalServer::removeServer(m_serverName);
    if (!m_server.listen(m_serverName))
        qCWarning(lcInstance) << "cannot listen on" << m_serverName << m_server.errorString();
    else
        qCInfo(lcInstance, "listening");
    return true;
}

bool SingleInstance::runUnguarded(const QString &reason)
{
    m_lock.reset();
    m_unguardedReason = reason;
    qCWarning(lcInstance, "running without the single-instance guard: %s", qPrintable(reason));
    return true;
}

bool SingleInstance::askRunningInstance() const
{
    QLocalSocket socket;
    socket.connectToServer(m_serverName);
    if (!socket.waitForConnected(500))
        return false;
    socket.write(kActivate);
    const bool sent = socket.waitForBytesWritten(1000);
    socket.disconnectFromServer();
    if (socket.state() != QLocalSocket::UnconnectedState)
        socket.waitForDisconnected(500);
    return sent;
}

void SingleInstance::acceptConnections()
{
    while (QLocalSocket *socket = m_server.nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        auto readRequest = [this, socket] {
            if (!socket->canReadLine())
                return;
            const QByteArray line = socket->readLine();
            if (line != kActivate)
                return;
            qCInfo(lcInstance, "asked to come forward");
            if (m_window)
                bringToFront(m_window);
            emit activationRequested();
        };
        connect(socket, &QLocalSocket::readyRead, this, guard(readRequest));
        readRequest();
    }
}

void SingleInstance::setWindow(QWidget *window)
{
    if (m_window)
        m_window->removeEventFilter(this);
    m_window = window;
    if (m_window)
        m_window->installEventFilter(this);
}

void SingleInstance::stopAnswering()
{
    m_server.close();
}

bool SingleInstance::eventFilter(QObject *watched, QEvent *event)
{
    // Saving at close may take a while; a start meanwhile waits for the lock.
    if (watched == m_window && event->type() == QEvent::Close)
        stopAnswering();
    return false;
}

void SingleInstance::bringToFront(QWidget *window)
{
    if (!window)
        return;
    if (window->isMinimized())
        window->setWindowState((window->windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
    window->show();
    window->raise();
    window->activateWindow();
}

} // namespace corvale
