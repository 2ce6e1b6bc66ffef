// The update check's reader against a local HTTP server: what counts as a
// version file's text and what as an error, and that a second start drops
// the first request.
#include "app/ReadURL.h"
#include "tests/gui/support/LocalHttpServer.h"

#include <QSignalSpy>
#include <QtTest>

using GuiTest::LocalHttpServer;

namespace {

const QByteArray kPath = "/KIVO/version.txt";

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
