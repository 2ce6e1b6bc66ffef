// The time overview strip over the real model: its rectangles, labels and
// thumb, when it hides, clicks beside the thumb and the arrow buttons
// stepping the window, a thumb drag stopping at the track's ends and moving
// the window on release, and a screenshot.
#include "model/ChannelConfigModel.h"
#include "model/ConfigModel.h"
#include "panels/ArrowButton.h"
#include "tests/gui/support/ChannelModelFixture.h"
#include "tests/gui/support/GuiTestMain.h"
#include "tests/gui/support/Screenshot.h"
#include "views/ScrollRangeGraphicsView.h"
#include "views/ScrollRangeToolBar.h"
#include "views/SeparatorsGraphicsItem.h"
#include "views/scrollbarGraphicsItem.h"
#include "views/verticalGraphicsItem.h"

#include <QLabel>
#include <QMainWindow>
#include <QtTest>

namespace {

// One time window holds 30000 samples; the recording has 90000 at 30 kHz.
const int window = 30000;
// The recording is three windows long, so the thumb covers a third of the track and there are
// three window positions: 0, 30000 and 60000.
const int recording = 90000;

// Sends a synchronous mouse event with an explicit button and button state, so tests can press
// combinations such as left and right together; the global position is mapped from the viewport.
void sendMouse(QWidget *viewport, QEvent::Type type, const QPoint &p, Qt::MouseButton button,
               Qt::MouseButtons buttons)
{
    QMouseEvent e(type, p, viewport->mapToGlobal(p), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(viewport, &e);
}

} // namespace

// Configuration value 4 is replaced for the whole run; the main window, toolbar and channel model
// are built again before every test.
class TestScrollRangeToolBar : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();
    void rangeLabelsAndThumb();
    void narrowWindowKeepsTheMinimumThumb();
    void shownWhenOneWindowIsNotEnough_data();
    void shownWhenOneWindowIsNotEnough();
    void clicksBesideTheThumbStep_data();
    void clicksBesideTheThumbStep();
    void arrowButtonsStep();
    void thumbDragStopsAtTheTrackAndMovesTheWindow();
    void otherSliderTypesChangeNothing();
    void screenshot();

private:
    ScrollRangeGraphicsView *strip() const { return m_bar->rangeView(); }
    QMainWindow *m_window = nullptr;
    ScrollRangeToolBar *m_bar = nullptr;
    QString m_savedSamples;
};

void TestScrollRangeToolBar::initTestCase()
{
    // Value 4 is saved and then set to the window length, and cleanupTestCase puts it back
    // afterwards.
    m_savedSamples = ConfigModel::instance()->value(4);
    ConfigModel::instance()->setValue(4, QString::number(window));
}

void TestScrollRangeToolBar::cleanupTestCase()
{
    ConfigModel::instance()->setValue(4, m_savedSamples);
}

void TestScrollRangeToolBar::init()
{
    ChannelConfigModel *model = ChannelModelFixture::reset(1);
    // Channel 0 spans the whole recording, and its visible range starts as the first window, 0 to
    // 30000.
    model->initTimeWindow(0, 0, recording);
    model->setTimelineRange(0, 0, window);
    // Boundaries at 0, 45000 and 90000; rangeLabelsAndThumb expects a marker only for the inner
    // one.
    model->setData(model->index(0, ColSeparators), QStringList{QStringLiteral("0"), QStringLiteral("45000"),
                                                               QStringLiteral("90000")},
                   Qt::UserRole);
    m_window = new QMainWindow;
    m_bar = new ScrollRangeToolBar(m_window);
    m_window->addToolBar(m_bar);
    m_window->setCentralWidget(new QWidget);
    // A fixed size keeps the mapping from scene to viewport the same in every test.
    m_window->setFixedSize(700, 120);
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window));
    // Called after show, so the strip reads the range and separators set in the model above.
    m_bar->updateRange(0);
    strip()->updateSeparators();
}

void TestScrollRangeToolBar::cleanup()
{
    // Deleting the main window also deletes the toolbar it owns, so both pointers are reset.
    delete m_window;
    m_window = nullptr;
    m_bar = nullptr;
}

void TestScrollRangeToolBar::rangeLabelsAndThumb()
{
    // Scene x is measured in samples. With t = 20 the track's top is -16 (integer division) and
    // its height is 11.
    const int t = m_bar->buttonSize();
    QCOMPARE(strip()->sceneRect(), QRectF(0, -t, recording, t));
    QCOMPARE(strip()->trackRect(), QRectF(0, (-4 * t) / 5, recording, t / 2 + 1));
    QCOMPARE(m_bar->startLabel()->text(), QStringLiteral("00.000"));
    QCOMPARE(m_bar->endLabel()->text(), QStringLiteral("03.000"));
    scrollbarGraphicsItem *thumb = strip()->thumb();
    QCOMPARE(thumb->pos(), QPointF(0, strip()->trackRect().top()));
    QCOMPARE(thumb->thumbRect(), QRectF(0, 0, window, strip()->trackRect().height()));
    // The boundary at 45000 as a marker, its label without milliseconds.
    QCOMPARE(strip()->separatorsItem()->markers().size(), 1);
    QCOMPARE(strip()->separatorsItem()->markers().at(0)->pos().x(), 45000.0);

    // The thumb follows the window the model reports.
    ChannelConfigModel::instance()->setTimelineRange(0, 60000, 90000);
    QTRY_COMPARE(thumb->pos().x(), 60000.0);
    QCOMPARE(thumb->windowStart(), 60000);
    QCOMPARE(thumb->windowEnd(), 90000);
}

void TestScrollRangeToolBar::narrowWindowKeepsTheMinimumThumb()
{
    // A window of 10 samples would give a thumb 10 units wide; the minimum size is used instead,
    // and it must be wider than 10 for the check to mean anything.
    ChannelConfigModel::instance()->setTimelineRange(0, 1000, 1010);
    scrollbarGraphicsItem *thumb = strip()->thumb();
    QTRY_COMPARE(thumb->windowEnd(), 1010);
    QVERIFY(thumb->minThumbSize().width() > 10);
    QCOMPARE(thumb->thumbRect().width(), thumb->minThumbSize().width());
}

void TestScrollRangeToolBar::shownWhenOneWindowIsNotEnough_data()
{
    QTest::addColumn<int>("page");
    QTest::addColumn<int>("end");
    QTest::addColumn<int>("waveforms");
    QTest::addColumn<bool>("shown");
    const int spikes = int(ConfigModel::instance()->numSpikesToDisplay());
    // Page 0 compares the recording length with the window; page 1 compares the waveform count
    // with the number of spikes to display.
    QTest::newRow("detect: window equals the recording") << 0 << window << 0 << false;
    QTest::newRow("detect: window one sample shorter") << 0 << window + 1 << 0 << true;
    QTest::newRow("sort: all spikes in one slice") << 1 << recording << spikes << false;
    QTest::newRow("sort: one spike more") << 1 << recording << spikes + 1 << true;
}

void TestScrollRangeToolBar::shownWhenOneWindowIsNotEnough()
{
    QFETCH(int, page);
    QFETCH(int, end);
    QFETCH(int, waveforms);
    QFETCH(bool, shown);
    ChannelConfigModel *model = ChannelConfigModel::instance();
    model->initTimeWindow(0, 0, end);
    model->setData(model->index(0, ColWaveforms), waveforms, Qt::UserRole);
    model->setData(model->index(0, ColPage), page, Qt::UserRole);
    // The raw values are read back to confirm that setData stored the page and the count
    // unchanged.
    QCOMPARE(ChannelModelFixture::raw(0, ColPage).toInt(), page);
    QCOMPARE(ChannelModelFixture::raw(0, ColWaveforms).toInt(), waveforms);
    m_bar->updateVisibility(0);
    QCOMPARE(m_bar->isVisible(), shown);
}

void TestScrollRangeToolBar::clicksBesideTheThumbStep_data()
{
    QTest::addColumn<int>("clickX");
    QTest::addColumn<int>("buttons");
    QTest::addColumn<int>("expectedStart");
    // The thumb covers [30000, 60000].
    QTest::newRow("right of the thumb steps forward") << 75000 << int(Qt::LeftButton) << 60000;
    // Stepping back from 30000 lands on 0; a right step from there would reach 60000.
    QTest::newRow("left of the thumb steps back") << 10000 << int(Qt::LeftButton) << 0;
    QTest::newRow("right button does nothing") << 75000 << int(Qt::RightButton) << 30000;
    QTest::newRow("left and right together do nothing") << 75000 << int(Qt::LeftButton | Qt::RightButton) << 30000;
}

void TestScrollRangeToolBar::clicksBesideTheThumbStep()
{
    QFETCH(int, clickX);
    QFETCH(int, buttons);
    QFETCH(int, expectedStart);
    ChannelConfigModel::instance()->setTimelineRange(0, 30000, 60000);
    QTRY_COMPARE(strip()->thumb()->windowStart(), 30000);
    QWidget *vp = strip()->viewport();
    const QPoint p = strip()->mapFromScene(QPointF(clickX, -2));
    QTest::mouseMove(vp, p);
    // The button is reported as left whenever left is among the pressed buttons.
    const Qt::MouseButton button = (buttons & Qt::LeftButton) ? Qt::LeftButton : Qt::RightButton;
    sendMouse(vp, QEvent::MouseButtonPress, p, button, Qt::MouseButtons(buttons));
    sendMouse(vp, QEvent::MouseButtonRelease, p, button, Qt::NoButton);
    // Both ends are checked; the end always follows the start by one window.
    QCOMPARE(ChannelModelFixture::raw(0, ColTimelineStart).toInt(), expectedStart);
    QCOMPARE(ChannelModelFixture::raw(0, ColTimelineEnd).toInt(), expectedStart + window);
}

void TestScrollRangeToolBar::arrowButtonsStep()
{
    ChannelConfigModel::instance()->setTimelineRange(0, 30000, 60000);
    QTRY_COMPARE(strip()->thumb()->windowStart(), 30000);
    // The increment writes the model's start at once, but the thumb stays where it is until the
    // new range is reported.
    QTest::mouseClick(m_bar->incrementButton(), Qt::LeftButton);
    QCOMPARE(ChannelModelFixture::raw(0, ColTimelineStart).toInt(), 60000);
    // The thumb waits for the finished slice, which the model reports.
    QCOMPARE(strip()->thumb()->windowStart(), 30000);
    ChannelConfigModel::instance()->setTimelineRange(0, 60000, 90000);
    QTRY_COMPARE(strip()->thumb()->windowStart(), 60000);
    // Forward from the last window stays on the last window.
    QTest::mouseClick(m_bar->incrementButton(), Qt::LeftButton);
    QCOMPARE(ChannelModelFixture::raw(0, ColTimelineStart).toInt(), 60000);
    QTest::mouseClick(m_bar->decrementButton(), Qt::LeftButton);
    QCOMPARE(ChannelModelFixture::raw(0, ColTimelineStart).toInt(), 30000);
}

void TestScrollRangeToolBar::thumbDragStopsAtTheTrackAndMovesTheWindow()
{
    ChannelConfigModel::instance()->setTimelineRange(0, 30000, 60000);
    scrollbarGraphicsItem *thumb = strip()->thumb();
    QTRY_COMPARE(thumb->windowStart(), 30000);
    const double y = thumb->pos().y();
    QWidget *vp = strip()->viewport();
    // The press lands at 45000, inside the thumb's span of 30000 to 60000, just below its top.
    const QPoint from = strip()->mapFromScene(QPointF(45000, y + 1));
    QTest::mouseMove(vp, from);
    sendMouse(vp, QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
    QVERIFY(thumb->isDragging());
    // Far past the right end: the right edge stops on the track's.
    const QPoint far(vp->width() + 200, from.y() + 30);
    sendMouse(vp, QEvent::MouseMove, far, Qt::NoButton, Qt::LeftButton);
    // The thumb stops at 90000 - 30000 = 60000 and its y stays fixed however far the mouse moves.
    QCOMPARE(thumb->pos(), QPointF(recording - window, y));
    sendMouse(vp, QEvent::MouseButtonRelease, far, Qt::LeftButton, Qt::NoButton);
    QVERIFY(!thumb->isDragging());
    // The window is written to the model only on release.
    QCOMPARE(ChannelModelFixture::raw(0, ColTimelineStart).toInt(), recording - window);

    // Past the left end: the left edge stops on the track's left edge.
    thumb->setPos(20000, y);
    const QPoint from2 = strip()->mapFromScene(QPointF(thumb->pos().x() + 100, y + 1));
    QTest::mouseMove(vp, from2);
    sendMouse(vp, QEvent::MouseButtonPress, from2, Qt::LeftButton, Qt::LeftButton);
    sendMouse(vp, QEvent::MouseMove, QPoint(-300, from2.y()), Qt::NoButton, Qt::LeftButton);
    QCOMPARE(thumb->pos(), QPointF(0, y));
    sendMouse(vp, QEvent::MouseButtonRelease, QPoint(-300, from2.y()), Qt::LeftButton, Qt::NoButton);
    QCOMPARE(ChannelModelFixture::raw(0, ColTimelineStart).toInt(), 0);
}

void TestScrollRangeToolBar::otherSliderTypesChangeNothing()
{
    scrollbarGraphicsItem *thumb = strip()->thumb();
    const QPointF before = thumb->pos();
    // setRaw writes the values without notifying, so only the emitted signals can move the thumb.
    ChannelModelFixture::setRaw(0, ColTimelineStart, 50000);
    ChannelModelFixture::setRaw(0, ColTimelineEnd, 80000);
    emit ChannelConfigModel::instance()->sliderChanged(0, SliderT1);
    // Two passes of the event loop; the SliderT1 notice still leaves the thumb where it was.
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    QCOMPARE(thumb->pos(), before);
    emit ChannelConfigModel::instance()->sliderChanged(0, SliderWindows);
    // A SliderWindows notice makes the thumb read the new start of 50000.
    QTRY_COMPARE(thumb->pos().x(), 50000.0);
}

void TestScrollRangeToolBar::screenshot()
{
    ChannelConfigModel::instance()->setTimelineRange(0, 30000, 60000);
    QTRY_COMPARE(strip()->thumb()->windowStart(), 30000);
    QVERIFY(!GuiTest::saveScreenshot(m_bar, QStringLiteral("scrollrangetoolbar")).isEmpty());
}

KIVO_GUI_TEST_MAIN(TestScrollRangeToolBar)
#include "tst_scrollrangetoolbar.moc"
