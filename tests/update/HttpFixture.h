#pragma once
// A small HTTP server on 127.0.0.1 inside the test: each path answers as its
// route says (a page, a status, a redirect, silence, a body that stalls or
// breaks off), and every request's path is kept.

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>

#include <utility>

namespace corvale::test {

struct Route {
    enum class Mode {
        Answer,   // the whole answer, then the connection closes
        Silent,   // takes the request and never answers
        Stall,    // headers and the body given, then nothing more
        BreakOff, // headers and the body given, then the connection closes
    };
    int status = 200;
    QByteArray reason = "OK";
    QByteArray body;
    QList<std::pair<QByteArray, QByteArray>> headers;
    Mode mode = Mode::Answer;
    // The length announced; -1: the body's, -2: none.
    qint64 announced = -1;
};

class HttpFixture final : public QObject {
public:
    HttpFixture()
    {
        m_server.listen(QHostAddress::LocalHost);
        connect(&m_server, &QTcpServer::newConnection, this, [this] { accept(); });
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
        return QStringLiteral("http://127.0.0.1:%1%2").arg(m_server.serverPort()).arg(QString::fromLatin1(path));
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

private:
    void accept()
    {
        while (QTcpSocket *socket = m_server.nextPendingConnection()) {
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
        pending.clear();
        const QByteArray path = words.value(1);
        requests.append(path);
        answer(socket, m_routes.value(path, Route{404, "Not Found", "<html>missing</html>", {}}));
    }

    void answer(QTcpSocket *socket, const Route &route)
    {
        if (route.mode == Route::Mode::Silent)
            return;
        QByteArray head = "HTTP/1.1 " + QByteArray::number(route.status) + ' ' + route.reason + "\r\n";
        if (route.announced != -2) {
            const qint64 length = route.announced == -1 ? route.body.size() : route.announced;
            head += "Content-Length: " + QByteArray::number(length) + "\r\n";
        }
        head += "Connection: close\r\n";
        for (const auto &[name, value] : route.headers)
            head += name + ": " + value + "\r\n";
        socket->write(head + "\r\n" + route.body);
        socket->flush();
        if (route.mode == Route::Mode::Answer || route.mode == Route::Mode::BreakOff)
            socket->disconnectFromHost();
    }

    QTcpServer m_server;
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
