#include "app/SingleInstance.h"

#include "ui/Failures.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QLocalSocket>
#include <QLoggingCategory>
#include <QRegularExpression>
#include <QThread>
#include <QWidget>

namespace corvale {

namespace {

Q_LOGGING_CATEGORY(lcInstance, "corvale.instance", QtWarningMsg)

const QByteArray kActivate = QByteArrayLiteral("activate\n");

QString userName()
{
    for (const char *variable : {"USER", "USERNAME", "LOGNAME"}) {
        const QString name = qEnvironmentVariable(variable);
        if (!name.isEmpty())
            return name;
    }
    return QDir::homePath();
}

} // namespace

SingleInstance::SingleInstance(const QString &title, const QString &directory, QObject *parent)
    : QObject(parent)
{
    // Hashed so that any title or user name gives a valid file name.
    const QByteArray key = QCryptographicHash::hash((title + u'\n' + userName()).toUtf8(),
                                                    QCryptographicHash::Sha1)
                               .toHex()
                               .left(16);
    const QDir dir(directory.isEmpty() ? QDir::tempPath() : directory);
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
    if (m_lock && m_lock->isLocked())
        return true;
    m_lock = std::make_unique<QLockFile>(m_lockFileName);
    // Staleness by the owner's process only: a live instance may hold the lock
    // for days, a dead one's lock is taken over at once.
    m_lock->setStaleLockTime(0);
    if (!m_lock->tryLock(0)) {
        qCInfo(lcInstance, "another instance runs; asking it to come forward");
        askRunningInstance();
        return false;
    }
    // Holding the lock, any socket file left by a crashed instance is ours to remove.
    QLocalServer::removeServer(m_serverName);
    if (!m_server.listen(m_serverName))
        qCWarning(lcInstance) << "cannot listen on" << m_serverName << m_server.errorString();
    else
        qCInfo(lcInstance, "listening");
    return true;
}

bool SingleInstance::askRunningInstance() const
{
    // The first instance may have taken the lock but not yet opened its
    // socket; give it a moment.
    const QDeadlineTimer deadline(3000);
    while (!deadline.hasExpired()) {
        QLocalSocket socket;
        socket.connectToServer(m_serverName);
        if (socket.waitForConnected(500)) {
            socket.write(kActivate);
            const bool sent = socket.waitForBytesWritten(1000);
            socket.disconnectFromServer();
            if (socket.state() != QLocalSocket::UnconnectedState)
                socket.waitForDisconnected(500);
            return sent;
        }
        QThread::msleep(50);
    }
    qCWarning(lcInstance, "the running instance does not answer");
    return false;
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
    m_window = window;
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
