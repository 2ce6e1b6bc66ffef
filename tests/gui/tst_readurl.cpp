// The update check's reader against a local HTTP server: what counts as a
// version file's text and what as an error, and that a second start drops
// the first request.
#include "app/ReadURL.h"
#include "tests/gui/support/LocalHttpServer.h"

#include <QSignalSpy>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslSocket>
#include <QtTest>

using GuiTest::LocalHttpServer;

namespace {

const QByteArray kPath = "/KIVO/version.txt";

// A self-signed certificate for 127.0.0.1 (valid for a century) and its key,
// made for these tests only; the tests trust it as an authority.
const char kCertificate[] =
    "-----BEGIN CERTIFICATE-----\n"
    "MIIBkDCCATagAwIBAgIUIsePpHECusfAObDoFGE7+2TXWSMwCgYIKoZIzj0EAwIw\n"
    "FDESMBAGA1UEAwwJMTI3LjAuMC4xMCAXDTI2MTIxNDIwNDM1MVoYDzIxMjYxMTIw\n"
    "MjA0MzUxWjAUMRIwEAYDVQQDDAkxMjcuMC4wLjEwWTATBgcqhkjOPQIBBggqhkjO\n"
    "PQMBBwNCAAQK6i0BkXUbTYcCzN9ylrU5ePvOenQANwpFEG5hSu3toO/zymBMWddF\n"
    "rvHh2qmW5WiUPYSmkBxktzli1dbaCGY/o2QwYjAdBgNVHQ4EFgQUP8jq/i6Ra1RR\n"
    "9YmFju0BVcgrwoYwHwYDVR0jBBgwFoAUP8jq/i6Ra1RR9YmFju0BVcgrwoYwDwYD\n"
    "VR0TAQH/BAUwAwEB/zAPBgNVHREECDAGhwR/AAABMAoGCCqGSM49BAMCA0gAMEUC\n"
    "IQClIjsCanjcC4fVxkl5QAiICryPsxyZfR3+76YbEcRFuwIgb3KgD5WBQlKp3Rsy\n"
    "fegYN2IHVLzkY4eh4irByGMSMWY=\n"
    "-----END CERTIFICATE-----\n";
const char kPrivateKey[] =
    "-----BEGIN PRIVATE KEY-----\n"
    "MIGHAgEAMBMGByqGSM49AgEGCCqGSM49AwEHBG0wawIBAQQgZTxISQJQHAcH72QK\n"
    "OJ7PQ461pEFWiTCAF3nnhgiSMROhRANCAAQK6i0BkXUbTYcCzN9ylrU5ePvOenQA\n"
    "NwpFEG5hSu3toO/zymBMWddFrvHh2qmW5WiUPYSmkBxktzli1dbaCGY/\n"
    "-----END PRIVATE KEY-----\n";

void trustTestCertificate()
{
    QSslConfiguration config = QSslConfiguration::defaultConfiguration();
    config.addCaCertificate(QSslCertificate(QByteArray(kCertificate)));
    QSslConfiguration::setDefaultConfiguration(config);
}

} // namespace

class TestReadURL : public QObject
{
    Q_OBJECT
private slots:
    void reply_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("keepOpen");
        QTest::addColumn<bool>("error");
        QTest::addColumn<QString>("text");

        const auto ok = [](const QByteArray &body) { return LocalHttpServer::response(200, body); };
        QTest::newRow("newer version") << ok("VER 1.4.0") << false << false << "VER 1.4.0";
        QTest::newRow("older version") << ok("VER 1.2.0") << false << false << "VER 1.2.0";
        QTest::newRow("body decoded from UTF-8") << ok("VER 1.3.0 \xc2\xb5") << false << false
                                                 << QString::fromUtf8("VER 1.3.0 \xc2\xb5");
        QTest::newRow("largest body taken") << ok(QByteArray(ReadURL::maxBytes, ' ')) << false << false
                                            << QString(int(ReadURL::maxBytes), QLatin1Char(' '));
        QTest::newRow("not found") << LocalHttpServer::response(404, "VER 1.3.0") << false << true << "";
        QTest::newRow("server error") << LocalHttpServer::response(500, "VER 1.3.0") << false << true << "";
        QTest::newRow("success other than 200") << LocalHttpServer::response(203, "VER 1.3.0") << false << true
                                                << "";
        QTest::newRow("body past the limit") << ok(QByteArray(ReadURL::maxBytes + 1, ' ')) << false << true << "";
        QTest::newRow("huge body announced") << QByteArray("HTTP/1.1 200 OK\r\nContent-Length: 1000000000\r\n\r\n") +
                                                    QByteArray(64 * 1024, 'x')
                                             << true << true << "";
        QTest::newRow("reply that never ends") << QByteArray("HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\nVER 1")
                                               << true << true << "";
        QTest::newRow("no answer at all") << QByteArray() << true << true << "";
        QTest::newRow("redirect to a page of the server")
            << LocalHttpServer::response(302, "", {"Location: /moved.txt"}) << false << false << "VER 1.5.0";
        QTest::newRow("redirect to another scheme")
            << LocalHttpServer::response(302, "", {"Location: file:///etc/hostname"}) << false << true << "";
        QTest::newRow("redirect loop") << LocalHttpServer::response(302, "", {"Location: " + kPath}) << false
                                       << true << "";
    }

    void reply()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, keepOpen);
        QFETCH(bool, error);
        QFETCH(QString, text);

        LocalHttpServer server;
        QVERIFY(server.listen());
        server.serve(kPath, bytes, keepOpen);
        server.serve("/moved.txt", LocalHttpServer::response(200, "VER 1.5.0"));

        ReadURL reader(server.origin() + QString::fromLatin1(kPath));
        reader.setTimeout(1000);
        QSignalSpy finished(&reader, &ReadURL::finished);
        QVERIFY(reader.start());
        QVERIFY(reader.isRunning());
        QVERIFY(finished.wait(10000));
        QCOMPARE(reader.hasError(), error);
        QCOMPARE(reader.text(), text);
        QVERIFY(!reader.isRunning());
        QTest::qWait(50);
        QCOMPARE(finished.count(), 1);
    }

    // From https, a redirect is followed to https only.
    void redirectFromHttps_data()
    {
        QTest::addColumn<bool>("toHttps");
        QTest::addColumn<bool>("error");
        QTest::newRow("to https followed") << true << false;
        QTest::newRow("to http refused") << false << true;
    }

    void redirectFromHttps()
    {
        QFETCH(bool, toHttps);
        QFETCH(bool, error);
        if (!QSslSocket::supportsSsl())
            QSKIP("No TLS library on this host");
        trustTestCertificate();

        const QByteArray moved = LocalHttpServer::response(200, "VER 1.5.0");
        LocalHttpServer plain;
        QVERIFY(plain.listen());
        plain.serve("/moved.txt", moved);
        LocalHttpServer secure;
        secure.useTls(QSslCertificate(QByteArray(kCertificate)),
                      QSslKey(QByteArray(kPrivateKey), QSsl::Ec, QSsl::Pem, QSsl::PrivateKey));
        QVERIFY(secure.listen());
        secure.serve("/moved.txt", moved);
        const QString target = (toHttps ? secure.origin() : plain.origin()) + QStringLiteral("/moved.txt");
        secure.serve(kPath, LocalHttpServer::response(302, "", {"Location: " + target.toLatin1()}));

        ReadURL reader(secure.origin() + QString::fromLatin1(kPath));
        QSignalSpy finished(&reader, &ReadURL::finished);
        QVERIFY(reader.start());
        QVERIFY(finished.wait(10000));
        QCOMPARE(reader.hasError(), error);
        QCOMPARE(reader.text(), error ? QString() : QStringLiteral("VER 1.5.0"));
        QCOMPARE(secure.requests().first(), kPath);
        QVERIFY(plain.requests().isEmpty());
    }

    void refusedConnectionIsAnError()
    {
        const quint16 port = LocalHttpServer::closedPort();
        QVERIFY(port != 0);
        ReadURL reader(QStringLiteral("http://127.0.0.1:%1/KIVO/version.txt").arg(port));
        QSignalSpy finished(&reader, &ReadURL::finished);
        QVERIFY(reader.start());
        QVERIFY(finished.wait(10000));
        QVERIFY(reader.hasError());
        QVERIFY(reader.text().isEmpty());
    }

    void startClearsTheLastResult()
    {
        LocalHttpServer server;
        QVERIFY(server.listen());
        server.serve(kPath, LocalHttpServer::response(200, "VER 1.4.0"));
        ReadURL reader(server.origin() + QString::fromLatin1(kPath));
        QSignalSpy finished(&reader, &ReadURL::finished);
        QVERIFY(reader.start());
        QVERIFY(finished.wait(10000));
        QCOMPARE(reader.text(), QStringLiteral("VER 1.4.0"));

        reader.setUrl(server.origin() + QStringLiteral("/missing.txt"));
        QVERIFY(reader.start());
        QVERIFY(reader.text().isEmpty());
        QVERIFY(finished.wait(10000));
        QVERIFY(reader.hasError());
        QVERIFY(reader.text().isEmpty());
    }

    // A request that hangs is dropped by the next start: only the second
    // reply is handled, once.
    void secondStartDropsAHungRequest()
    {
        LocalHttpServer server;
        QVERIFY(server.listen());
        server.serve("/hung.txt", QByteArray(), true);
        server.serve(kPath, LocalHttpServer::response(200, "VER 1.3.0"));
        ReadURL reader(server.origin() + QStringLiteral("/hung.txt"));
        QSignalSpy finished(&reader, &ReadURL::finished);
        QVERIFY(reader.start());
        QTRY_COMPARE(server.requests().size(), 1);

        reader.setUrl(server.origin() + QString::fromLatin1(kPath));
        QVERIFY(reader.start());
        QVERIFY(finished.wait(10000));
        QTest::qWait(100);
        QCOMPARE(finished.count(), 1);
        QVERIFY(!reader.hasError());
        QCOMPARE(reader.text(), QStringLiteral("VER 1.3.0"));
    }
};

QTEST_MAIN(TestReadURL)
#include "tst_readurl.moc"
