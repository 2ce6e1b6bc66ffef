// The plot view base: zoom by steps, wheel, keys and double clicks, the
// smallest extent, scrolling, the hooks that write ranges back, and digit
// keys giving the selected spikes a unit.
#include "engine/SpikeProxyModel.h"
#include "model/ChannelConfigModel.h"
#include "model/FeaturesAccum.h"
#include "tests/gui/support/ChannelModelFixture.h"
#include "tests/gui/support/GuiTestMain.h"
#include "tests/gui/support/SliceInstaller.h"
#include "tests/gui/support/UnitAssignmentRecorder.h"
#include "tests/gui/support/ViewGesture.h"
#include "views/BaseGraphicsView.h"
#include "views/ViewZoom.h"

#include <QScrollBar>
#include <QtTest>

namespace {

// Records every hook call as a line: "v 1000", "h 0 10000", "r".
class RecordingView : public BaseGraphicsView
{
public:
    // Each hook call adds one line here. Tests clear the list after setup and then compare either
    // the full lines or only their first letters through kinds().
    QStringList calls;
    // The rectangle from the latest viewRectChanged call. fitReportsEverything checks that it
    // equals the whole scene after a fit.
    QRectF lastRect;

protected:
    // The height is formatted with QString::arg's default for doubles, so a height of 1000 is
    // recorded as "v 1000". fitReportsEverything compares that exact text.
    void viewVerticalRangeChanged(double height) override { calls << QStringLiteral("v %1").arg(height); }
    void viewHorizontalRangeChanged(double left, double right) override
    {
        calls << QStringLiteral("h %1 %2").arg(left).arg(right);
    }
    void viewRectChanged(const QRectF &visible) override
    {
        calls << QStringLiteral("r");
        lastRect = visible;
    }
};

// Every test uses this scene: x from 0 to 10000 and y from -500 to 500. When 1000 units are
// visible, fitting the scene widens the view tenfold, which is the 10.0 ratio in zoomSteps.
const QRectF sceneRect(0, -500, 10000, 1000);

// Keeps only the first character of each recorded line ("v", "h" or "r"). Tests can then check the
// order of hooks without depending on the numbers they carry.
QStringList kinds(const QStringList &calls)
{
    QStringList k;
    for (const QString &c : calls)
        k << c.left(1);
    return k;
}

// Aims the wheel at the scene point under the viewport centre. A zoom anchored at the pointer then
// lands where a zoom anchored at the centre would.
void sendWheel(QGraphicsView *view, int delta, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    ViewGesture::wheel(view, view->mapToScene(view->viewport()->rect().center()), delta, modifiers);
}

} // namespace

class TestBaseGraphicsView : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void beforeDataNothingHappens();
    void zoomSteps_data();
    void zoomSteps();
    void zoomInStopsAtTheLimit_data();
    void zoomInStopsAtTheLimit();
    void zoomOutShowsExactlyTheScene();
    void verticalZoomIsNotClampedAndRefits();
    void wheelAndDoubleClick_data();
    void wheelAndDoubleClick();
    void scrollSteps();
    void fitReportsEverything();
    void tenPixelSize();
    void digitKeys_data();
    void digitKeys();
    void keysNeedFocus();

private:
    // Created in init() and deleted in cleanup(), so no zoom, scroll or focus state carries from
    // one test function to the next.
    RecordingView *m_view = nullptr;
    // The default visible rectangle is 1000 by 1000 units, starting at the scene's left edge.
    void installData(const QRectF &visible = QRectF(0, -500, 1000, 1000));
};

void TestBaseGraphicsView::initTestCase()
{
    // No spike files: the jobs that unit edits start find nothing and change nothing.
    SpikeProxyModel::setFileAccess(nullptr);
    // Fetches the instance once, after file access is turned off and before any view is created.
    SpikeProxyModel::instance();
}

void TestBaseGraphicsView::init()
{
    // Each test starts with two channels in the configuration model. digitKeys and keysNeedFocus
    // work on channel 0.
    ChannelModelFixture::reset(2);
    m_view = new RecordingView;
    // A fixed size keeps the viewport's pixel size, and with it the units per pixel, the same in
    // every test.
    m_view->setFixedSize(400, 300);
    m_view->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_view));
    // Key clicks and double clicks reach the view only when its window is active.
    m_view->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_view));
}

void TestBaseGraphicsView::cleanup()
{
    delete m_view;
    m_view = nullptr;
}

void TestBaseGraphicsView::installData(const QRectF &visible)
{
    // Setting the scene reports hooks of its own. The clear below removes them.
    m_view->setSceneAndVisibleRect(sceneRect, visible);
    // The scroll bar that appears resizes the viewport, which is reported too.
    QCoreApplication::processEvents();
    // After this clear, each test sees only the hooks that its own action caused.
    m_view->calls.clear();
}

void TestBaseGraphicsView::beforeDataNothingHappens()
{
    // No scene is installed yet, so every gesture below must be ignored.
    const QTransform before = m_view->transform();
    sendWheel(m_view, -120);
    QTest::mouseDClick(m_view->viewport(), Qt::LeftButton);
    m_view->setFocus();
    QTest::keyClick(m_view, Qt::Key_Plus);
    // Tries every zoom type from 0 to 6. Without data, each one must do nothing.
    for (int step = 0; step <= 6; ++step)
        m_view->applyZoomType(step);
    m_view->horizontalScrollBar()->triggerAction(QAbstractSlider::SliderPageStepAdd);
    m_view->setHorizontalRange(10, 20);
    m_view->zoomBy(2, false);
    // No hook, an unchanged transform and an empty visible rectangle together show that each
    // gesture was ignored, not applied and then undone.
    QVERIFY(m_view->calls.isEmpty());
    QCOMPARE(m_view->transform(), before);
    QCOMPARE(m_view->visibleRect(), QRectF());
}

void TestBaseGraphicsView::zoomSteps_data()
{
    QTest::addColumn<int>("step");
    QTest::addColumn<QStringList>("hooks");
    QTest::addColumn<double>("widthRatio");  // visible width after / before
    QTest::addColumn<double>("heightRatio"); // visible height after / before
    // One tool-bar step scales the extent by the square root of 2. For example, 1000 visible units
    // become about 707 after one step in and about 1414 after one step out.
    const double r = std::sqrt(2.0);
    // A vertical step first re-fits the stored extent, which reports the rectangle.
    QTest::newRow("0 zooms in vertically") << 0 << QStringList{"r", "v", "r"} << 1.0 << 1 / r;
    QTest::newRow("1 zooms out vertically") << 1 << QStringList{"r", "v", "r"} << 1.0 << r;
    QTest::newRow("2 zooms in horizontally") << 2 << QStringList{"h", "r"} << 1 / r << 1.0;
    QTest::newRow("3 zooms out horizontally") << 3 << QStringList{"h", "r"} << r << 1.0;
    // Fitting shows the whole 10000-unit width where 1000 units showed before, a ratio of 10. The
    // full 1000-unit height was already visible, a ratio of 1.
    QTest::newRow("6 fits the scene") << 6 << QStringList{"r", "v", "h"} << 10.0 << 1.0;
    // 7 is past the handled zoom types: it calls no hook and changes nothing.
    QTest::newRow("unknown step does nothing") << 7 << QStringList{} << 1.0 << 1.0;
}

void TestBaseGraphicsView::zoomSteps()
{
    QFETCH(int, step);
    QFETCH(QStringList, hooks);
    QFETCH(double, widthRatio);
    QFETCH(double, heightRatio);
    // Starting at x 4000 to 5000 leaves room on both sides, so zooming keeps the centre at 4500
    // instead of being pushed by a scene edge.
    installData(QRectF(4000, -500, 1000, 1000));
    const QRectF before = m_view->visibleRect();
    m_view->applyZoomType(step);
    // Only the order and kind of hooks is checked here; the ratios below check the amounts.
    QCOMPARE(kinds(m_view->calls), hooks);
    const QRectF after = m_view->visibleRect();
    // The visible rectangle follows the viewport, which fitInView insets by a few pixels.
    QVERIFY2(qAbs(after.width() / before.width() - widthRatio) < 0.03 * widthRatio,
             qPrintable(QString::number(after.width())));
    // The 3% tolerance absorbs the few pixels that fitInView insets.
    QVERIFY2(qAbs(after.height() / before.height() - heightRatio) < 0.03 * heightRatio,
             qPrintable(QString::number(after.height())));
    // Zooms keep the view centre (the tool bar's anchor).
    if (step <= 3)
        QVERIFY(qAbs(after.center().x() - 4500) < 20);
}

void TestBaseGraphicsView::zoomInStopsAtTheLimit_data()
{
    QTest::addColumn<bool>("vertical");
    QTest::addColumn<QRectF>("visible");
    // With the full 1000-unit height visible, only horizontal steps can run into the limit in this
    // row.
    QTest::newRow("horizontally at 50 units across") << false << QRectF(0, -500, 1000, 1000);
    // Only the vertical extent counts, however narrow the horizontal one.
    QTest::newRow("vertically at 50 units high") << true << QRectF(4000, -500, 40, 1000);
}

void TestBaseGraphicsView::zoomInStopsAtTheLimit()
{
    QFETCH(bool, vertical);
    QFETCH(QRectF, visible);
    installData(visible);
    const QSizeF viewport = m_view->viewport()->size();
    const double in = std::sqrt(2.0);
    // The scale that one step in applies in the row's direction, used to predict the step's
    // result.
    const ViewZoom::Scale s = ViewZoom::scaleFor(in, vertical, false);
    bool refused = false;
    // At most 20 steps: from 1000 units, each step divides the extent by the square root of 2.
    // Twenty steps would divide it by 1024, so the limit must be reached well before the loop
    // ends.
    for (int i = 0; i < 20 && !refused; ++i) {
        const QRectF visibleBefore = m_view->visibleRect();
        // A vertical step re-fits the stored rectangle first: judge the
        // transform that re-fit leaves.
        if (vertical)
            m_view->setHorizontalRange(visibleBefore.left(), visibleBefore.right());
        const QTransform before = m_view->transform();
        m_view->calls.clear();
        // The units-to-pixels factor the view would have after this step. ViewZoom judges from it
        // whether the step is allowed.
        const QSizeF unit(before.m11() * s.sx, before.m22() * s.sy);
        // Predicts the outcome with ViewZoom itself, so the test can check that the view refuses
        // exactly the step ViewZoom forbids.
        const bool allowed = ViewZoom::zoomAllowed(viewport, unit, sceneRect.size(), s, vertical);
        m_view->applyZoomType(vertical ? zoomInVertically : zoomInHorizontally);
        // The extent left visible in the zoom direction after the attempt, whether the step was
        // accepted or refused.
        const double left = vertical ? m_view->visibleRect().height() : m_view->visibleRect().width();
        if (!allowed) {
            // Refused whole: no transform or rectangle change and no range
            // hook; a vertical step reports only its re-fit.
            refused = true;
            QCOMPARE(m_view->transform(), before);
            QCOMPARE(m_view->visibleRect(), visibleBefore);
            QCOMPARE(m_view->calls, vertical ? QStringList{"r"} : QStringList{});
            // Only the step that would have crossed the limit is refused.
            QVERIFY2(left <= ViewZoom::minimumVisibleUnits * in * 1.03, qPrintable(QString::number(left)));
        } else {
            // An accepted step reports its range hook and then the rectangle. A vertical step is
            // preceded by its re-fit's rectangle report.
            QCOMPARE(kinds(m_view->calls), vertical ? (QStringList{"r", "v", "r"}) : (QStringList{"h", "r"}));
        }
        // No step, accepted or refused, may leave the extent at or below the minimum.
        QVERIFY(left > ViewZoom::minimumVisibleUnits);
    }
    // Fails if twenty steps never reached the limit.
    QVERIFY(refused);
}

void TestBaseGraphicsView::zoomOutShowsExactlyTheScene()
{
    installData(QRectF(4000, -500, 1000, 1000));
    // Twelve steps out would widen 1000 units to 64000, far beyond the 10000-unit scene. The view
    // must therefore stop at exactly the scene width.
    for (int i = 0; i < 12; ++i)
        m_view->applyZoomType(zoomOutHorizontally);
    // The sequence ends with a rectangle report. One horizontal hook in it reports exactly 0 to
    // 10000.
    QCOMPARE(m_view->calls.last(), QStringLiteral("r"));
    QVERIFY(m_view->calls.contains(QStringLiteral("h 0 10000")));
    QCOMPARE(m_view->visibleRect().left(), 0.0);
    QCOMPARE(m_view->visibleRect().right(), 10000.0);
    // Once the whole width shows, a further step out leaves the horizontal scale unchanged.
    const double scale = m_view->transform().m11();
    m_view->applyZoomType(zoomOutHorizontally);
    QCOMPARE(m_view->transform().m11(), scale);
}

void TestBaseGraphicsView::verticalZoomIsNotClampedAndRefits()
{
    installData(QRectF(4000, -500, 1000, 1000));
    // Four steps out multiply the height by 4, so 1000 units become about 4000. That is more than
    // 3.5 times the 1000-unit scene height, which shows that vertical zoom is not clamped to the
    // scene.
    for (int i = 0; i < 4; ++i)
        m_view->applyZoomType(zoomOutVertically);
    QVERIFY(m_view->visibleRect().height() > 3.5 * sceneRect.height());
    QVERIFY(m_view->calls.last() == QStringLiteral("r"));

    // A scroll that was never reported is undone by the next vertical zoom.
    m_view->horizontalScrollBar()->setValue(m_view->horizontalScrollBar()->value() + 200);
    // Confirms that the left edge really moved away from 4000 before the zoom.
    QVERIFY(qAbs(m_view->mapToScene(QPoint(0, 0)).x() - 4000) > 100);
    m_view->applyZoomType(zoomInVertically);
    // The vertical step re-fits the stored rectangle, bringing the left edge back to 4000 and the
    // centre back to 4500.
    QVERIFY(qAbs(m_view->visibleRect().left() - 4000) < 1);
    QVERIFY(qAbs(m_view->mapToScene(m_view->viewport()->rect().center()).x() - 4500) < 20);
}

void TestBaseGraphicsView::wheelAndDoubleClick_data()
{
    QTest::addColumn<QString>("gesture");
    QTest::addColumn<bool>("shiftZoomsVertically");
    QTest::addColumn<QString>("hook");
    QTest::addColumn<double>("widthRatio");
    QTest::addColumn<double>("heightRatio");
    const double r = std::sqrt(2.0);
    // A positive delta zooms out, horizontally by default, by one tool-bar step.
    QTest::newRow("notch away zooms out") << "wheel+" << false << "h" << r << 1.0;
    QTest::newRow("notch towards zooms in") << "wheel-" << false << "h" << 1 / r << 1.0;
    // Without the flag, Shift does not change the zoom direction.
    QTest::newRow("shift wheel stays horizontal without the flag") << "shiftwheel-" << false << "h" << 1 / r << 1.0;
    QTest::newRow("shift wheel zooms vertically with the flag") << "shiftwheel-" << true << "v" << 1.0 << 1 / r;
    // A double click zooms in two steps: (1/√2)² = 0.5.
    QTest::newRow("double click zooms in twice") << "dclick" << false << "h" << 0.5 << 1.0;
    QTest::newRow("shift double click vertical with the flag") << "shiftdclick" << true << "v" << 1.0 << 0.5;
}

void TestBaseGraphicsView::wheelAndDoubleClick()
{
    QFETCH(QString, gesture);
    QFETCH(bool, shiftZoomsVertically);
    QFETCH(QString, hook);
    QFETCH(double, widthRatio);
    QFETCH(double, heightRatio);
    m_view->setShiftZoomsVertically(shiftZoomsVertically);
    installData(QRectF(4000, -500, 1000, 1000));
    const QRectF before = m_view->visibleRect();
    // Gestures whose name starts with "shift" are sent with the Shift modifier.
    const Qt::KeyboardModifiers mods = gesture.startsWith("shift") ? Qt::ShiftModifier : Qt::NoModifier;
    QWidget *vp = m_view->viewport();
    // Puts the pointer at the viewport centre first, so the gesture zooms about the same point in
    // every row.
    QTest::mouseMove(vp, vp->rect().center());
    if (gesture.endsWith("wheel+"))
        sendWheel(m_view, 120, mods);
    else if (gesture.endsWith("wheel-"))
        sendWheel(m_view, -120, mods);
    else
        QTest::mouseDClick(vp, Qt::LeftButton, mods, vp->rect().center());
    // A vertical gesture is preceded by its re-fit's rectangle report.
    const QStringList expected = hook == "v" ? QStringList{"r", hook, "r"} : QStringList{hook, "r"};
    QCOMPARE(kinds(m_view->calls), expected);
    const QRectF after = m_view->visibleRect();
    QVERIFY2(qAbs(after.width() / before.width() - widthRatio) < 0.03 * widthRatio,
             qPrintable(QString::number(after.width())));
    QVERIFY2(qAbs(after.height() / before.height() - heightRatio) < 0.03 * heightRatio,
             qPrintable(QString::number(after.height())));
}

void TestBaseGraphicsView::scrollSteps()
{
    installData(QRectF(4000, -500, 1000, 1000));
    QScrollBar *bar = m_view->horizontalScrollBar();
    const double left = m_view->visibleRect().left();
    // scrollRight pages the horizontal bar once and reports the new range and rectangle.
    m_view->applyZoomType(scrollRight);
    QCOMPARE(kinds(m_view->calls), (QStringList{"h", "r"}));
    const double moved = m_view->visibleRect().left() - left;
    // One page is one viewport width: about the visible width.
    QVERIFY2(qAbs(moved - 1000) < 30, qPrintable(QString::number(moved)));
    // Scrolling moves the rectangle without changing its width.
    QCOMPARE(m_view->visibleRect().width(), 1000.0);

    // At the left end a left step changes no value: nothing is reported until
    // the next value change, which then is.
    bar->setValue(bar->minimum());
    m_view->calls.clear();
    m_view->applyZoomType(scrollLeft);
    // The value stayed at the minimum, so there was no change to report.
    QVERIFY(m_view->calls.isEmpty());
    bar->setValue(bar->minimum() + 10);
    QCOMPARE(kinds(m_view->calls), (QStringList{"h", "r"}));

    // Dragging the handle reports once, on release.
    m_view->calls.clear();
    bar->setValue(bar->value() + 100);
    // Unlike the change that followed the refused left step, this plain value change reports
    // nothing until the handle is released.
    QVERIFY(m_view->calls.isEmpty());
    // Emitting sliderReleased reports the dragged position as one range and one rectangle.
    emit bar->sliderReleased();
    QCOMPARE(kinds(m_view->calls), (QStringList{"h", "r"}));
}

void TestBaseGraphicsView::fitReportsEverything()
{
    // Starts from a view that covers only part of the scene in both directions, so the fit changes
    // both directions.
    installData(QRectF(4000, -100, 1000, 200));
    m_view->fitScene();
    // A fit reports the rectangle first, then the full height, then the full horizontal range,
    // each with its exact number.
    QCOMPARE(m_view->calls, (QStringList{"r", "v 1000", "h 0 10000"}));
    QCOMPARE(m_view->lastRect, sceneRect);
    // Ranges applied from the model call no range hook.
    m_view->calls.clear();
    m_view->setHorizontalRange(100, 600);
    m_view->setVerticalRange(-50, 50);
    // Ranges applied from the model report only the rectangle and do not echo a range back.
    QCOMPARE(m_view->calls, (QStringList{"r", "r"}));
    // The visible rectangle matches the two requested ranges exactly: x 100 to 600 and y -50 to
    // 50.
    QCOMPARE(m_view->visibleRect(), QRectF(100, -50, 500, 100));
}

void TestBaseGraphicsView::tenPixelSize()
{
    installData(QRectF(0, -500, 1000, 1000));
    // The scene size covered by ten pixels of the viewport.
    const QSizeF s = m_view->tenPixelSize();
    const QWidget *vp = m_view->viewport();
    // fitInView leaves a two-pixel margin on each side.
    QVERIFY(qAbs(s.width() - 10.0 * 1000 / (vp->width() - 4)) < 0.5);
    QVERIFY(qAbs(s.height() - 10.0 * 1000 / (vp->height() - 4)) < 0.5);
}

void TestBaseGraphicsView::digitKeys_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<bool>("plainKeys");
    QTest::addColumn<int>("editMode");
    QTest::addColumn<QVector<int>>("selection");
    QTest::addColumn<QString>("sent");
    QTest::addColumn<int>("unit");
    // With plain unit keys on, a bare digit gives the selection that unit. Edit mode 1 does not
    // change this.
    QTest::newRow("5 gives the selection unit 5") << int(Qt::Key_5) << true << 1 << QVector<int>{1, 4, 7}
                                                  << "unitChangedForSelection" << 5;
    QTest::newRow("0 gives the selection unit 0") << int(Qt::Key_0) << true << 0 << QVector<int>{2}
                                                  << "unitChangedForSelection" << 0;
    // With plain keys off and edit mode 1, the digit goes to manual sorting instead.
    QTest::newRow("edit mode Lines sorts by lines") << int(Qt::Key_3) << false << 1 << QVector<int>{1}
                                                    << "applyManualSort" << 3;
    // An empty selection sends no signal at all.
    QTest::newRow("nothing selected sends nothing") << int(Qt::Key_5) << true << 0 << QVector<int>{} << "" << 0;
    QTest::newRow("a letter sends nothing") << int(Qt::Key_A) << true << 0 << QVector<int>{1} << "" << 0;
}

void TestBaseGraphicsView::digitKeys()
{
    QFETCH(int, key);
    QFETCH(bool, plainKeys);
    QFETCH(int, editMode);
    QFETCH(QVector<int>, selection);
    QFETCH(QString, sent);
    QFETCH(int, unit);
    // Gives channel 0 spikes and a features object whose selection the keys act on.
    SliceInstaller::installSpikeSlice(0, SliceInstaller::threeUnits(3));
    ChannelModelFixture::setRaw(0, ColEditMode, editMode);
    const FeaturesAccum features = ChannelModelFixture::raw(0, ColFeatures).value<FeaturesAccum>();
    // The features object must exist before its selection can be set.
    QVERIFY(features);
    features->setSelection(selection);
    m_view->setPlainUnitKeys(plainKeys);
    // Installed after the selection and flag are set. It also clears the hook list.
    installData();
    m_view->setFocus();
    // Keys are ignored without focus, as keysNeedFocus shows, so wait until focus arrives.
    QTRY_VERIFY(m_view->hasFocus());

    // Created after setup, so it counts only what the key press sends.
    UnitAssignmentRecorder recorder;
    QTest::keyClick(m_view, Qt::Key(key));
    if (sent.isEmpty()) {
        QCOMPARE(recorder.count(), 0);
        // A key that sends nothing leaves the selection untouched.
        QCOMPARE(features->selectedSpikes(), selection);
        return;
    }
    QCOMPARE(recorder.count(), 1);
    const UnitAssignmentRecorder::Sent s = recorder.sent().first();
    QCOMPARE(s.signal, sent);
    if (sent == QLatin1String("applyManualSort")) {
        // The manual sort targets channel 0, the only channel with a slice.
        QCOMPARE(s.channel, 0);
    } else {
        QVector<quint32> ids;
        for (int i : selection)
            ids << quint32(i); // the fixture's spike id is its record index
        QCOMPARE(s.spikes, ids);
        QCOMPARE(s.unit, unit);
        // A digit key sends the UnitAssign operation.
        QCOMPARE(s.operation, int(UnitAssign));
    }
    // A sent assignment clears the selection.
    QVERIFY(features->selectedSpikes().isEmpty());
}

void TestBaseGraphicsView::keysNeedFocus()
{
    SliceInstaller::installSpikeSlice(0, SliceInstaller::threeUnits(3));
    const FeaturesAccum features = ChannelModelFixture::raw(0, ColFeatures).value<FeaturesAccum>();
    features->setSelection({1, 2});
    installData(QRectF(4000, -500, 1000, 1000));
    // The data and a two-spike selection are in place. Only focus is missing.
    m_view->clearFocus();
    UnitAssignmentRecorder recorder;
    const QTransform before = m_view->transform();
    // The events are sent directly, not through focus routing, so the view's own focus check is
    // what is tested.
    QKeyEvent five(QEvent::KeyPress, Qt::Key_5, Qt::NoModifier, QStringLiteral("5"));
    QKeyEvent plus(QEvent::KeyPress, Qt::Key_Plus, Qt::NoModifier, QStringLiteral("+"));
    QApplication::sendEvent(m_view, &five);
    QApplication::sendEvent(m_view, &plus);
    QCOMPARE(recorder.count(), 0);
    QCOMPARE(features->selectedSpikes().size(), 2);
    QCOMPARE(m_view->transform(), before);
    // The view leaves the digit event accepted even though it acted on nothing.
    QVERIFY(five.isAccepted());

    // With focus "+" zooms in by 1.1.
    m_view->setFocus();
    QTRY_VERIFY(m_view->hasFocus());
    const double width = m_view->visibleRect().width();
    QTest::keyClick(m_view, Qt::Key_Plus);
    // For example, 1000 visible units become about 909 after one "+".
    QVERIFY(qAbs(m_view->visibleRect().width() * 1.1 - width) < 0.03 * width);
}

KIVO_GUI_TEST_MAIN(TestBaseGraphicsView)
#include "tst_basegraphicsview.moc"
