// The main window's update check against a local HTTP server named in the
// user's settings: the box each outcome shows from the menu, the silent
// check at start-up, and a hung start-up check followed by one from the menu.
// The window exists once per process, so ctest runs each function in a
// process of its own, with its own empty home folder.
#include "app/MainWindow.h"
#include "app/ReadURL.h"
#include "app/UpdateSettings.h"
#include "app/WindowLayout.h"
#include "model/ConfigModel.h"
#include "tests/gui/support/LocalHttpServer.h"
#include "tests/gui/support/ModalAnswers.h"
#include "tests/gui/support/WindowTestMain.h"

#include <QAction>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

using GuiTest::LocalHttpServer;
using GuiTest::ModalAnswers;

namespace {

const QByteArray kPath = "/KIVO/version.txt";
const QString kDownloadPage = QStringLiteral("http://127.0.0.1/downloads");
const QString kConnectionError = QStringLiteral(
    "There were connection errors and the system could not check if there are updates available. Please verify "
    "your network connectivity and try again.");
const QString kUpToDate = QStringLiteral("KIVO is up-to-date");

void setServer(const QString &origin)
{
    QSettings settings(WindowLayout::filePath(ConfigModel::configurationFolder()), QSettings::IniFormat);
    settings.setValue(QLatin1String(UpdateSettings::serverKey), origin);
    settings.setValue(QLatin1String(UpdateSettings::downloadPageKey), kDownloadPage);
    settings.sync();
}

QByteArray ok(const QByteArray &body)
{
    return LocalHttpServer::response(200, body);
}

QAction *checkAction(const MainWindow &w)
{
    return w.findChild<QAction *>(QStringLiteral("actionCheck_For_Updates"));
}

} // namespace

class TestUpdateCheck : public QObject
{
    Q_OBJECT
private slots:
    void menuCheckTellsEachOutcome();
    void startUpCheckUpToDateShowsNothing();
    void startUpCheckShowsNewerVersion();
    void startUpCheckErrorShowsNothing();
    void hungStartUpCheckLeavesMenuCheckItsBox();

private:
    // Starts the window with "Updates on Startup" set against a server that
    // answers the version file with these bytes; answers the boxes expected
    // with these buttons and returns the boxes shown.
    void startUp(const QByteArray &bytes, QList<QMessageBox::StandardButton> answers,
                 QList<ModalAnswers::Box> *boxes);
};

void TestUpdateCheck::menuCheckTellsEachOutcome()
{
    LocalHttpServer server;
    QVERIFY(server.listen());
    setServer(server.origin());
    MainWindow w;
    w.showWindow();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QVERIFY(!w.isUpdateCheckSilent());

    const struct
    {
        const char *name;
        QByteArray reply;
        bool refused;
        QString text;
    } rows[] = {
        {"same version", ok("VER 1.3.0"), false, kUpToDate},
        {"older entries", ok("VER 1.2.9 1.3.0\n"), false, kUpToDate},
        {"newer version", ok("VER 1.2.9 1.3.5"), false,
         QStringLiteral("A newer version of KIVO is available. It can be downloaded from:\n") + kDownloadPage},
        {"not found", LocalHttpServer::response(404, "VER 1.3.0"), false, kConnectionError},
        {"no version prefix, same version", ok("1.3.0\n"), false, kUpToDate},
        {"no version prefix, newer version", ok("1.2.9 1.4.0"), false,
         QStringLiteral("A newer version of KIVO is available. It can be downloaded from:\n") + kDownloadPage},
        {"no version prefix, no three-field entry", ok("1.3 1.3.0.1"), false, kConnectionError},
        {"no three-field entry", ok("VER 1.3 1.3.0.1"), false, kConnectionError},
        {"rich text in the reply", ok("<b>VER 1.3.0</b>"), false, kConnectionError},
        {"refused connection", ok("VER 1.3.0"), true, kConnectionError},
    };
    for (const auto &row : rows) {
        server.serve(kPath, row.reply);
        // The server is a setting read at each check.
        setServer(row.refused ? QStringLiteral("http://127.0.0.1:%1").arg(LocalHttpServer::closedPort())
                              : server.origin());
        ModalAnswers answer({QMessageBox::Ok});
        if (row.text.startsWith(QLatin1String("A newer")))
            answer.screenshotNextAs(QStringLiteral("update-check-newer-version"));
        checkAction(w)->trigger();
        QTRY_COMPARE_WITH_TIMEOUT(answer.seen().size(), 1, 10000);
        const ModalAnswers::Box &box = answer.seen().first();
        QVERIFY2(box.title == QStringLiteral("Check For Updates"), row.name);
        QVERIFY2(box.text == row.text, qPrintable(QLatin1String(row.name) + QStringLiteral(": ") + box.text));
        QVERIFY2(box.textFormat == Qt::PlainText, row.name);
        QVERIFY(!w.isUpdateCheckSilent());
    }
}

void TestUpdateCheck::startUp(const QByteArray &bytes, QList<QMessageBox::StandardButton> answers,
                              QList<ModalAnswers::Box> *boxes)
{
    LocalHttpServer server;
    QVERIFY(server.listen());
    server.serve(kPath, bytes);
    setServer(server.origin());
    MainWindow w;
    ConfigModel::instance()->setValue(ConfigModel::UpdatesOnStartup, QStringLiteral("true"));
    ModalAnswers answer(std::move(answers));
    w.showWindow();
    QVERIFY(w.isUpdateCheckSilent());
    QTRY_VERIFY_WITH_TIMEOUT(!server.requests().isEmpty() && !w.updateReader()->isRunning(), 10000);
    QTest::qWait(200);
    QVERIFY(!w.isUpdateCheckSilent());
    // A second show does not check again.
    w.showWindow();
    QTest::qWait(100);
    QCOMPARE(server.requests().size(), 1);
    *boxes = answer.seen();
}

void TestUpdateCheck::startUpCheckUpToDateShowsNothing()
{
    QList<ModalAnswers::Box> boxes;
    startUp(ok("VER 1.3.0"), {}, &boxes);
    QVERIFY(!QTest::currentTestFailed());
    QVERIFY(boxes.isEmpty());
}

void TestUpdateCheck::startUpCheckShowsNewerVersion()
{
    QList<ModalAnswers::Box> boxes;
    startUp(ok("VER 1.4.0"), {QMessageBox::Ok}, &boxes);
    QVERIFY(!QTest::currentTestFailed());
    QCOMPARE(boxes.size(), 1);
    QVERIFY(boxes.first().text.startsWith(QStringLiteral("A newer version of KIVO is available.")));
}

void TestUpdateCheck::startUpCheckErrorShowsNothing()
{
    QList<ModalAnswers::Box> boxes;
    startUp(LocalHttpServer::response(404, ""), {}, &boxes);
    QVERIFY(!QTest::currentTestFailed());
    QVERIFY(boxes.isEmpty());
}

// The start-up check hangs; the user then checks from the menu and must get
// an answer, although the silent check never ended.
void TestUpdateCheck::hungStartUpCheckLeavesMenuCheckItsBox()
{
    LocalHttpServer server;
    QVERIFY(server.listen());
    server.serve(kPath, QByteArray("HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\nVER "), true);
    setServer(server.origin());
    MainWindow w;
    ConfigModel::instance()->setValue(ConfigModel::UpdatesOnStartup, QStringLiteral("true"));
    w.showWindow();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QTRY_COMPARE(server.requests().size(), 1);
    QVERIFY(w.isUpdateCheckSilent());
    QVERIFY(w.updateReader()->isRunning());

    server.serve(kPath, ok("VER 1.3.0"));
    ModalAnswers answer({QMessageBox::Ok});
    checkAction(w)->trigger();
    QTRY_COMPARE_WITH_TIMEOUT(answer.seen().size(), 1, 10000);
    QCOMPARE(answer.text(), kUpToDate);
    QTest::qWait(200);
    QCOMPARE(answer.seen().size(), 1);
    QVERIFY(!w.isUpdateCheckSilent());
}

KIVO_WINDOW_TEST_MAIN(TestUpdateCheck)

#include "tst_updatecheck.moc"
