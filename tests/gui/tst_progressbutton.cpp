// The progress cells of the channel table: the geometry of the bar and the
// cancel icon, the painted name and detection cells, the waiting look, and
// which clicks cancel.
#include "panels/ProgressButton.h"

#include <QCursor>
#include <QGuiApplication>
#include <QScreen>
#include <QSignalSpy>
#include <QtTest>

namespace {

bool near(const QColor &a, const QColor &b, int tolerance = 4)
{
    return qAbs(a.red() - b.red()) <= tolerance && qAbs(a.green() - b.green()) <= tolerance
        && qAbs(a.blue() - b.blue()) <= tolerance;
}

void parkCursor()
{
    QCursor::setPos(QGuiApplication::primaryScreen()->geometry().bottomRight() - QPoint(5, 5));
}

} // namespace

class TestProgressButton : public QObject
{
    Q_OBJECT
private slots:
    void init() { parkCursor(); }
    void geometry();
    void nameCell_data();
    void nameCell();
    void detectionCell();
    void cancelOnlyOnTheIcon_data();
    void cancelOnlyOnTheIcon();
    void hoverSwitchesTheIcon();
};

void TestProgressButton::geometry()
{
    const QSizeF size(200, 28);
    const QRectF icon = ProgressButton::cancelIconRect(size);
    const QRectF bar = ProgressButton::barRect(size);
    QCOMPARE(icon.top(), 8.0);
    QVERIFY(qAbs(icon.width() - 14.2857) < 1e-3);
    QVERIFY(qAbs(icon.left() - 183.7143) < 1e-3);
    QCOMPARE(icon.right(), 198.0);
    QCOMPARE(bar.left(), 2.0);
    QCOMPARE(bar.top(), 8.0);
    QVERIFY(qAbs(bar.width() - 177.7143) < 1e-3);
    QVERIFY(qAbs(icon.left() - bar.right() - 4.0) < 1e-9);
    // A cell too narrow for a bar gets none rather than a negative one.
    QCOMPARE(ProgressButton::barRect(QSizeF(10, 28)).width(), 0.0);
}

void TestProgressButton::nameCell_data()
{
    QTest::addColumn<int>("percent");
    QTest::addColumn<QColor>("left");  // at 10 % of the width
    QTest::addColumn<QColor>("right"); // at 90 %
    QTest::newRow("0 %: white") << 0 << QColor(Qt::white) << QColor(Qt::white);
    QTest::newRow("40 %: light blue over the left 40 %") << 40 << QColor("#E8F5FF") << QColor(Qt::white);
    QTest::newRow("100 %: light blue everywhere") << 100 << QColor("#E8F5FF") << QColor("#E8F5FF");
    QTest::newRow("past 100 % clamps") << 250 << QColor("#E8F5FF") << QColor("#E8F5FF");
}

void TestProgressButton::nameCell()
{
    QFETCH(int, percent);
    QFETCH(QColor, left);
    QFETCH(QColor, right);
    ProgressButton button(nullptr, 3, QStringLiteral("Ch 4"), false);
    button.resize(200, 24);
    button.setProgress(percent);
    const QImage image = button.grab().toImage();
    QCOMPARE(QColor(image.pixel(20, 2)), left);
    QCOMPARE(QColor(image.pixel(180, 2)), right);
    if (percent == 40) {
        QCOMPARE(QColor(image.pixel(78, 2)), left);
        QCOMPARE(QColor(image.pixel(81, 2)), right);
    }
    // The name is centred: dark pixels only in the middle third.
    int minX = 200, maxX = -1;
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 200; ++x)
            if (qGray(image.pixel(x, y)) < 100) {
                minX = qMin(minX, x);
                maxX = qMax(maxX, x);
            }
    QVERIFY(maxX > minX);
    QVERIFY2(qAbs((minX + maxX) / 2 - 100) <= 3, qPrintable(QStringLiteral("%1-%2").arg(minX).arg(maxX)));
}

void TestProgressButton::detectionCell()
{
    ProgressButton button(nullptr, 2, QStringLiteral("Extracting..."), true);
    button.resize(200, 28);
    button.setWaiting(true);
    QImage image = button.grab().toImage();
    // Waiting: white with the caption at the left, no bar frame.
    QCOMPARE(QColor(image.pixel(100, 8)), QColor(Qt::white));
    bool textAtLeft = false;
    for (int x = 2; x < 20; ++x)
        for (int y = 8; y < 20; ++y)
            textAtLeft |= qGray(image.pixel(x, y)) < 100;
    QVERIFY(textAtLeft);

    // A progress value replaces the caption by the bar.
    button.setProgress(50);
    QVERIFY(!button.isWaiting());
    image = button.grab().toImage();
    const QColor accent("#009FE3");
    QVERIFY(near(QColor(image.pixel(40, 15)), accent));    // filled half
    QVERIFY(!near(QColor(image.pixel(150, 15)), accent));  // empty half
    QVERIFY(qGray(image.pixel(150, 8)) < 200);             // the bar's dark-grey frame
    // The cancel icon sits in its square.
    const QRectF icon = ProgressButton::cancelIconRect(QSizeF(200, 28));
    bool iconDrawn = false;
    for (int x = int(icon.left()) + 1; x < int(icon.right()); ++x)
        for (int y = int(icon.top()) + 1; y < int(icon.bottom()); ++y)
            iconDrawn |= QColor(image.pixel(x, y)) != QColor(image.pixel(2, 2));
    QVERIFY(iconDrawn);
}

void TestProgressButton::cancelOnlyOnTheIcon_data()
{
    QTest::addColumn<bool>("cancellable");
    QTest::addColumn<QPoint>("at");
    QTest::addColumn<int>("emitted");
    QTest::newRow("icon") << true << QPoint(190, 14) << 1;
    QTest::newRow("bar") << true << QPoint(60, 14) << 0;
    QTest::newRow("name cell") << false << QPoint(190, 14) << 0;
}

void TestProgressButton::cancelOnlyOnTheIcon()
{
    QFETCH(bool, cancellable);
    QFETCH(QPoint, at);
    QFETCH(int, emitted);
    ProgressButton button(nullptr, 7, QStringLiteral("Extracting..."), cancellable);
    button.setFixedSize(200, 28);
    button.show();
    QVERIFY(QTest::qWaitForWindowExposed(&button));
    QSignalSpy spy(&button, &ProgressButton::cancelProgress);
    QCursor::setPos(button.mapToGlobal(at));
    QTRY_COMPARE(button.mapFromGlobal(QCursor::pos()), at);
    QTest::mouseMove(&button, at);
    QTest::mouseClick(&button, Qt::LeftButton, {}, at);
    QCOMPARE(spy.count(), emitted);
    if (emitted)
        QCOMPARE(spy.at(0).at(0).toInt(), 7);
}

void TestProgressButton::hoverSwitchesTheIcon()
{
    ProgressButton button(nullptr, 1, QStringLiteral("Extracting..."), true);
    button.setFixedSize(200, 28);
    button.setProgress(10);
    button.show();
    QVERIFY(QTest::qWaitForWindowExposed(&button));
    const QRect icon = ProgressButton::cancelIconRect(QSizeF(200, 28)).toRect();
    const QImage away = button.grab().toImage().copy(icon);
    QCursor::setPos(button.mapToGlobal(icon.center()));
    QTRY_COMPARE(button.mapFromGlobal(QCursor::pos()), icon.center());
    const QImage over = button.grab().toImage().copy(icon);
    QVERIFY(away != over);
    const QImage hover(QStringLiteral(":/new/Bitmaps/Bitmaps/CancelHover.png"));
    QVERIFY(!hover.isNull());
}

QTEST_MAIN(TestProgressButton)
#include "tst_progressbutton.moc"
