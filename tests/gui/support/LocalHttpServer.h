// A minimal HTTP/1.1 server on 127.0.0.1 for tests of network clients: each
// path answers with the bytes it was given, then closes the connection, or
// keeps it open without another byte (a reply that never ends). Unknown
// paths get 404. Given a certificate it speaks HTTPS instead. Runs on the
// test's thread, through its event loop.
#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QSslCertificate>
#include <QSslKey>
#include <QTcpServer>

class QTcpSocket;

namespace GuiTest {

class LocalHttpServer : public QTcpServer
{
    Q_OBJECT
public:
    explicit LocalHttpServer(QObject *parent = nullptr);

    // Serves HTTPS with this certificate and key from the next connection on.
    void useTls(const QSslCertificate &certificate, const QSslKey &key);
    // Listens on a free port; false when no port could be had.
    bool listen();
    quint16 port() const { return serverPort(); }
    // "http://127.0.0.1:PORT" (or https) with no trailing "/".
    QString origin() const;

    // A complete response: status line, Content-Length, extra header lines
    // (each "Name: value") and the body.
    static QByteArray response(int status, const QByteArray &body, const QList<QByteArray> &headers = {});
    void serve(const QByteArray &path, const QByteArray &bytes, bool keepOpen = false);

    // The paths requested so far, in order.
    const QList<QByteArray> &requests() const { return m_requests; }

    // A port on 127.0.0.1 on which nothing listens: connections are refused.
    static quint16 closedPort();

protected:
    void incomingConnection(qintptr descriptor) override;

private:
    void accept();
    void readRequest(QTcpSocket *socket);

    struct Route
    {
        QByteArray bytes;
        bool keepOpen = false;
    };

    QSslCertificate m_certificate;
    QSslKey m_key;
    QHash<QByteArray, Route> m_routes;
    QList<QByteArray> m_requests;
};

} // namespace GuiTest
