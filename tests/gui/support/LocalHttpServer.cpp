/*
 * Loopback HTTP test server built on QTcpServer. incomingConnection wraps each socket in
 * QSslSocket when a certificate was given. accept connects every pending socket's readyRead to
 * readRequest. readRequest gathers bytes until the header ends, logs the path, then writes the
 * route's bytes from serve or a 404. The response helper builds complete replies, and everything
 * runs on the owning thread's event loop.
 */
#include "tests/gui/support/LocalHttpServer.h"

#include <QHostAddress>
#include <QSslSocket>
#include <QTcpSocket>

namespace GuiTest {

LocalHttpServer::LocalHttpServer(QObject *parent)
    : QTcpServer(parent)
{
    connect(this, &QTcpServer::newConnection, this, &LocalHttpServer::accept);
}

void LocalHttpServer::useTls(const QSslCertificate &certificate, const QSslKey &key)
{
    m_certificate = certificate;
    m_key = key;
}

bool LocalHttpServer::listen()
{
    // Port 0 asks the system for any free port; port() reads back the one bound.
    return QTcpServer::listen(QHostAddress::LocalHost, 0);
}

QString LocalHttpServer::origin() const
{
    const QString scheme = m_certificate.isNull() ? QStringLiteral("http") : QStringLiteral("https");
    return QStringLiteral("%1://127.0.0.1:%2").arg(scheme).arg(port());
}

void LocalHttpServer::incomingConnection(qintptr descriptor)
{
    // Without a certificate the base class makes the plain socket and queues it.
    if (m_certificate.isNull()) {
        QTcpServer::incomingConnection(descriptor);
        return;
    }
    auto *socket = new QSslSocket(this);
    // A descriptor the socket cannot take is dropped together with the socket.
    if (!socket->setSocketDescriptor(descriptor)) {
        delete socket;
        return;
    }
    socket->setLocalCertificate(m_certificate);
    socket->setPrivateKey(m_key);
    // The server handshake is started before the socket is queued, so readRequest sees only
    // decrypted bytes.
    socket->startServerEncryption();
    addPendingConnection(socket);
}

QByteArray LocalHttpServer::response(int status, const QByteArray &body, const QList<QByteArray> &headers)
{
    // The reason phrase is always "Status"; response(200, "ok") gives "HTTP/1.1 200
    // Status\r\nContent-Length: 2\r\nConnection: close\r\n\r\nok".
    QByteArray bytes = "HTTP/1.1 " + QByteArray::number(status) + " Status\r\n";
    bytes += "Content-Length: " + QByteArray::number(body.size()) + "\r\n";
    bytes += "Connection: close\r\n";
    for (const QByteArray &header : headers)
        bytes += header + "\r\n";
    return bytes + "\r\n" + body;
}

void LocalHttpServer::serve(const QByteArray &path, const QByteArray &bytes, bool keepOpen)
{
    // A second serve for the same path replaces the first route.
    m_routes.insert(path, {bytes, keepOpen});
}

quint16 LocalHttpServer::closedPort()
{
    // Binds a free port and closes it again, so nothing listens there on return; 0 when no port
    // could be bound.
    QTcpServer probe;
    if (!probe.listen(QHostAddress::LocalHost, 0))
        return 0;
    const quint16 port = probe.serverPort();
    probe.close();
    return port;
}

void LocalHttpServer::accept()
{
    // Every queued connection is taken, each deleted once it disconnects.
    while (QTcpSocket *socket = nextPendingConnection()) {
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { readRequest(socket); });
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    }
}

void LocalHttpServer::readRequest(QTcpSocket *socket)
{
    // The request is read whole before answering; it is a few header lines.
    QByteArray request = socket->property("request").toByteArray() + socket->readAll();
    // The bytes so far are kept in a dynamic property of the socket, so a request split over
    // several readyRead signals is joined.
    socket->setProperty("request", request);
    if (!request.contains("\r\n\r\n"))
        return;
    // The path is the second word of the request line, so "GET /a?x=1 HTTP/1.1" looks up "/a?x=1"
    // exactly; a line with fewer words records an empty path.
    const QList<QByteArray> words = request.left(request.indexOf("\r\n")).split(' ');
    const QByteArray path = words.size() >= 2 ? words[1] : QByteArray();
    m_requests.append(path);
    const auto route = m_routes.constFind(path);
    if (route == m_routes.constEnd()) {
        socket->write(response(404, "Not Found"));
        socket->disconnectFromHost();
        return;
    }
    socket->write(route->bytes);
    // With keepOpen the connection stays up and nothing more is written.
    if (!route->keepOpen)
        socket->disconnectFromHost();
}

} // namespace GuiTest
