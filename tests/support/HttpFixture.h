#pragma once
// A small HTTP server on 127.0.0.1 inside the test: each path answers as its
// route says (a page, a status, a redirect, silence, a body that stalls,
// breaks off or trickles, a file streamed from disk), and every request's
// path and headers are kept.

#include <QByteArray>
#include <QFile>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QProcess>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslServer>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTcpSocket>
#include <QTimer>

#include <memory>

#include <utility>

namespace corvale::test {

struct Route {
    enum class Mode {
        Answer,   // the whole answer, then the connection closes
        Silent,   // takes the request and never answers
        Stall,    // headers and the body given, then nothing more
        BreakOff, // headers and the body given, then the connection closes
        Trickle,  // the body `chunk` bytes at a time, one piece every `intervalMs`
    };
    int status = 200;
    QByteArray reason = "OK";
    QByteArray body;
    QList<std::pair<QByteArray, QByteArray>> headers;
    Mode mode = Mode::Answer;
    // The length announced; -1: the body's, -2: none.
    qint64 announced = -1;
    qint64 chunk = 1;
    int intervalMs = 50;
    // When set, the body is this file, read as the socket drains.
    QString file{};
};

// A certificate for 127.0.0.1 made with openssl, trusted by this process's
// TLS connections from then on.
class LocalCertificate {
public:
    LocalCertificate()
    {
        QProcess openssl;
        openssl.start(QStringLiteral("openssl"),
                      {"req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes",
                       "-keyout", m_dir.filePath("key.pem"), "-out", m_dir.filePath("cert.pem"), "-days", "2",
                       "-subj", "/CN=127.0.0.1", "-addext", "subjectAltName=IP:127.0.0.1"});
        if (!openssl.waitForFinished(30000) || openssl.exitCode() != 0)
            qFatal("openssl made no certificate: %s", openssl.readAllStandardError().constData());
        QFile cert(m_dir.filePath("cert.pem"));
        QFile key(m_dir.filePath("key.pem"));
        if (!cert.open(QIODevice::ReadOnly) || !key.open(QIODevice::ReadOnly))
            qFatal("openssl's files can not be read");
        certificate = QSslCertificate(cert.readAll());
        privateKey = QSslKey(key.readAll(), QSsl::Ec);
        QSslConfiguration trusting = QSslConfiguration::defaultConfiguration();
        trusting.addCaCertificate(certificate);
        QSslConfiguration::setDefaultConfiguration(trusting);
    }

    QSslCertificate certificate;
    QSslKey privateKey;

private:
    QTemporaryDir m_dir;
};

class HttpFixture final : public QObject {
public:
    HttpFixture()
        : m_server(new QTcpServer(this))
    {
        listen();
    }
    // Speaks HTTPS with that certificate.
    explicit HttpFixture(const LocalCertificate &tls)
        : m_tls(true)
    {
        auto *server = new QSslServer(this);
        QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
        configuration.setLocalCertificate(tls.certificate);
        configuration.setPrivateKey(tls.privateKey);
        server->setSslConfiguration(configuration);
        m_server = server;
        listen();
    }
    ~HttpFixture() override
    {
        for (const QPointer<QTcpSocket> &socket : std::as_const(m_sockets)) {
            if (socket)
                socket->abort();
        }
    }

    QString url(const QByteArray &path) const
    {
        return QStringLiteral("%1://127.0.0.1:%2%3")
            .arg(m_tls ? "https" : "http")
            .arg(m_server->serverPort())
            .arg(QString::fromLatin1(path));
    }

    void serve(const QByteArray &path, const Route &route) { m_routes.insert(path, route); }
    void page(const QByteArray &path, const QByteArray &body) { serve(path, Route{200, "OK", body, {}}); }
    void status(const QByteArray &path, int code, const QByteArray &reason)
    {
        serve(path, Route{code, reason, "<html>" + reason + "</html>", {}});
    }
    void redirect(const QByteArray &path, const QString &target)
    {
        serve(path, Route{302, "Found", QByteArray(), {{"Location", target.toLatin1()}}});
    }

    QList<QByteArray> requests;
    // The whole head of every request, in order.
    QList<QByteArray> heads;

private:
    void listen()
    {
        m_server->listen(QHostAddress::LocalHost);
        connect(m_server, &QTcpServer::pendingConnectionAvailable, this, [this] { accept(); });
    }

    void accept()
    {
        while (QTcpSocket *socket = m_server->nextPendingConnection()) {
            m_sockets.append(socket);
            connect(socket, &QTcpSocket::readyRead, this, [this, socket] { read(socket); });
        }
    }

    void read(QTcpSocket *socket)
    {
        QByteArray &pending = m_pending[socket];
        pending += socket->readAll();
        if (!pending.contains("\r\n\r\n"))
            return;
        const QList<QByteArray> words = pending.left(pending.indexOf("\r\n")).split(' ');
        heads.append(pending.left(pending.indexOf("\r\n\r\n")));
        pending.clear();
        const QByteArray path = words.value(1);
        requests.append(path);
        answer(socket, m_routes.value(path, Route{404, "Not Found", "<html>missing</html>", {}}));
    }

    void answer(QTcpSocket *socket, const Route &route)
    {
        if (route.mode == Route::Mode::Silent)
            return;
        std::shared_ptr<QFile> file;
        qint64 size = route.body.size();
        if (!route.file.isEmpty()) {
            file = std::make_shared<QFile>(route.file);
            if (!file->open(QIODevice::ReadOnly))
                qFatal("the fixture can not read %s", qPrintable(route.file));
            size = file->size();
        }
        QByteArray head = "HTTP/1.1 " + QByteArray::number(route.status) + ' ' + route.reason + "\r\n";
        if (route.announced != -2) {
            const qint64 length = route.announced == -1 ? size : route.announced;
            head += "Content-Length: " + QByteArray::number(length) + "\r\n";
        }
        head += "Connection: close\r\n";
        for (const auto &[name, value] : route.headers)
            head += name + ": " + value + "\r\n";
        socket->write(head + "\r\n");
        if (file) {
            // Read only as fast as the client takes it, so a large file
            // never sits in this process's memory.
            const auto more = [socket, file] {
                if (socket->bytesToWrite() > 1024 * 1024)
                    return;
                const QByteArray piece = file->read(256 * 1024);
                if (piece.isEmpty())
                    socket->disconnectFromHost();
                else
                    socket->write(piece);
            };
            connect(socket, &QTcpSocket::bytesWritten, socket, more);
            more();
            return;
        }
        if (route.mode == Route::Mode::Trickle) {
            auto *timer = new QTimer(socket);
            auto sent = std::make_shared<qint64>(0);
            connect(timer, &QTimer::timeout, socket, [socket, timer, sent, route] {
                if (*sent >= route.body.size()) {
                    timer->stop();
                    socket->disconnectFromHost();
                    return;
                }
                socket->write(route.body.mid(*sent, route.chunk));
                *sent += route.chunk;
            });
            timer->start(route.intervalMs);
            return;
        }
        socket->write(route.body);
        socket->flush();
        if (route.mode == Route::Mode::Answer || route.mode == Route::Mode::BreakOff)
            socket->disconnectFromHost();
    }

    QTcpServer *m_server = nullptr;
    bool m_tls = false;
    QHash<QByteArray, Route> m_routes;
    QHash<QTcpSocket *, QByteArray> m_pending;
    QList<QPointer<QTcpSocket>> m_sockets;
};

// A version page with the given META lines, one per line, in other HTML.
inline QByteArray VersionPage(const QList<std::pair<QByteArray, QByteArray>> &lines)
{
    QByteArray page = "<html>\r\n<head>\r\n<title>Corvale</title>\r\n";
    for (const auto &[name, value] : lines)
        page += "<META HTTP-EQUIV=\"" + name + "\" CONTENT=\"" + value + "\">\r\n";
    return page + "</head>\r\n<body>Corvale</body>\r\n</html>\r\n";
}

} // namespace corvale::test
