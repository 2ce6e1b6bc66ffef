// The 2-D feature views and the feature grid: picking the nearest point,
// the lasso, Ctrl, hidden units, the one selection event per gesture, digit
// keys, the drawn points, the axis pair following the model, and the grid
// following the channel's pair list.
#include "engine/SpikeProxyModel.h"
#include "model/ChannelConfigModel.h"
#include "model/ConfigModel.h"
#include "model/FeaturesAccum.h"
#include "model/UnitSet.h"
#include "tests/gui/support/ChannelModelFixture.h"
#include "tests/gui/support/GuiTestMain.h"
#include "tests/gui/support/PixelProbe.h"
#include "tests/gui/support/Screenshot.h"
#include "tests/gui/support/SliceInstaller.h"
#include "tests/gui/support/UnitAssignmentRecorder.h"
#include "views/FeatureGraphicsItem.h"
#include "views/FeatureGraphicsView.h"
#include "views/FeatureVSFeature.h"

#include <QGridLayout>
#include <QtTest>

using PairList = QList<QPair<int, int>>;

namespace {

// Reads the channel's ColFeatures cell as a FeaturesAccum; the tests use it through -> to set and
// read the selection, of channel 0 by default.
FeaturesAccum features(int channel = 0)
{
    return ChannelModelFixture::raw(channel, ColFeatures).value<FeaturesAccum>();
}

// Builds the value written to ColFeatureVsFeature: each pair becomes an entry keyed by the first
// feature as text with the second as value, and insertMulti keeps pairs that share a first
// feature, e.g. {{0, 1}, {0, 2}} gives two entries under "0".
QVariantMap pairList(const PairList &pairs)
{
    QVariantMap map;
    for (const auto &p : pairs)
        map.insertMulti(QString::number(p.first), QString::number(p.second));
    return map;
}

// Collects the (x, y) feature pair of every view in the grid as a set, so the comparison ignores
// the order of the views.
QSet<QPair<int, int>> shownPairs(const FeatureVSFeature &grid)
{
    QSet<QPair<int, int>> shown;
    for (FeatureGraphicsView *v : grid.views())
        shown.insert({v->xFeature(), v->yFeature()});
    return shown;
}

// Looks the view up in the grid layout and returns its cell as QPoint(column, row), the form of
// the cells column in gridLaysOutThePairs_data; rs and cs receive the spans, which are not used.
QPoint cellOf(const FeatureVSFeature &grid, QWidget *view)
{
    int row = -1, column = -1, rs = 0, cs = 0;
    grid.gridLayout()->getItemPosition(grid.gridLayout()->indexOf(view), &row, &column, &rs, &cs);
    return QPoint(column, row);
}

} // namespace

class TestFeatureViews : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void clickPicksTheNearestPoint_data();
    void clickPicksTheNearestPoint();
    void lassoReplacesTheSelection();
    void ctrlDragDrawsNoLasso();
    void hiddenUnitsAreNeitherDrawnNorPicked();
    void digitKeyAssignsTheSelection();
    void zoomScalesBothAxes();
    void axisPairFollowsTheModel();
    void gridLaysOutThePairs_data();
    void gridLaysOutThePairs();
    void gridDropsARemovedPairOnly();
    void gridTakesTheNewChannelsPairs();

private:
    void press(const QPointF &scene, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
    void moveTo(const QPointF &scene, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
    void release(const QPointF &scene, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
    QPointF pointOf(int record) const;

    // Created in init and deleted in cleanup, so each test function works on a new view.
    FeatureGraphicsView *m_view = nullptr;
};

void TestFeatureViews::initTestCase()
{
    // File access is cleared before the first instance() call, which is made here once, ahead of
    // every test function.
    SpikeProxyModel::setFileAccess(nullptr);
    SpikeProxyModel::instance();
}

void TestFeatureViews::init()
{
    ChannelModelFixture::reset(2);
    // The view plots the first feature against the next one; axisPairFollowsTheModel later expects
    // this y feature, FeaturePca1 + 1, to be 1.
    m_view = new FeatureGraphicsView(FeaturePca1, FeaturePca1 + 1);
    m_view->setFixedSize(400, 400);
    m_view->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_view));
    // One spike per unit: three points about 47 scene units apart.
    SliceInstaller::installSpikeSlice(0, SliceInstaller::threeUnits(1));
    // The slice reaches the view later, so the test polls until the view reports its scene set
    // before any point is looked up.
    QTRY_VERIFY(m_view->isSceneSet());
    m_view->activateWindow();
    // The window must be active for the key clicks in the digit and zoom tests to reach the view.
    QVERIFY(QTest::qWaitForWindowActive(m_view));
    QCoreApplication::processEvents();
}

void TestFeatureViews::cleanup()
{
    delete m_view;
    m_view = nullptr;
}

QPointF TestFeatureViews::pointOf(int record) const
{
    // Uses the same mapping as the drawn item, with the view's current x and y features, so the
    // positions follow any axis change.
    return FeatureGraphicsItem::pointOf(features(), record, m_view->xFeature(), m_view->yFeature());
}

void TestFeatureViews::press(const QPointF &scene, Qt::KeyboardModifiers modifiers)
{
    // Scene coordinates are mapped to viewport pixels; the cursor moves there before the press so
    // the hover and press positions agree.
    const QPoint p = m_view->mapFromScene(scene);
    QTest::mouseMove(m_view->viewport(), p);
    QTest::mousePress(m_view->viewport(), Qt::LeftButton, modifiers, p);
}

void TestFeatureViews::moveTo(const QPointF &scene, Qt::KeyboardModifiers modifiers)
{
    const QPoint p = m_view->mapFromScene(scene);
    // The move is built by hand so it carries the left button as held, as during a drag, and it is
    // sent straight to the viewport.
    QMouseEvent move(QEvent::MouseMove, p, Qt::NoButton, Qt::LeftButton, modifiers);
    QApplication::sendEvent(m_view->viewport(), &move);
}

void TestFeatureViews::release(const QPointF &scene, Qt::KeyboardModifiers modifiers)
{
    QTest::mouseRelease(m_view->viewport(), Qt::LeftButton, modifiers, m_view->mapFromScene(scene));
}

// Every row starts with record 2 selected and presses near record 1: 10 units off selects it and
// 20 units off selects nothing, so in this view a hit lies between those distances; with Ctrl a
// hit adds to the selection and a miss leaves it as it was.
void TestFeatureViews::clickPicksTheNearestPoint_data()
{
    QTest::addColumn<QPointF>("offset");
    QTest::addColumn<bool>("ctrl");
    QTest::addColumn<QVector<int>>("expected");
    // Record 2 is selected before; the press is near record 1.
    QTest::newRow("10 units away selects") << QPointF(10, 0) << false << QVector<int>{1};
    QTest::newRow("20 units away selects nothing") << QPointF(0, 20) << false << QVector<int>{};
    QTest::newRow("ctrl adds") << QPointF(0, -10) << true << QVector<int>{1, 2};
    QTest::newRow("ctrl on nothing keeps the selection") << QPointF(-20, 0) << true << QVector<int>{2};
}

void TestFeatureViews::clickPicksTheNearestPoint()
{
    QFETCH(QPointF, offset);
    QFETCH(bool, ctrl);
    QFETCH(QVector<int>, expected);
    const Qt::KeyboardModifiers mods = ctrl ? Qt::ControlModifier : Qt::NoModifier;
    // The selection is set before the spy exists, so only the press and release are counted.
    features()->setSelection({2});
    QSignalSpy events(ChannelConfigModel::instance(), &ChannelConfigModel::waveformSelectionChanged);
    press(pointOf(1) + offset, mods);
    release(pointOf(1) + offset, mods);
    QCOMPARE(features()->selectedSpikes(), expected);
    // Exactly one selection event per click, even in the last row, where the selection does not
    // change.
    QCOMPARE(events.count(), 1);
}

void TestFeatureViews::lassoReplacesTheSelection()
{
    const QPointF a = pointOf(0);
    const QPointF b = pointOf(1);
    QSignalSpy events(ChannelConfigModel::instance(), &ChannelConfigModel::waveformSelectionChanged);
    // The press, 14 units from record 0, selects it first.
    press(a + QPointF(-10, -10));
    QCOMPARE(features()->selectedSpikes(), QVector<int>{0});
    // A lasso is open from the press on, even though the press hit a point.
    QVERIFY(m_view->hasLasso());
    // The first move replaces it by the points inside the lasso: none yet.
    moveTo(QPointF(b.x() + 10, a.y() - 10));
    QCOMPARE(features()->selectedSpikes(), QVector<int>());
    // Closed around records 0 and 1, not record 2.
    moveTo(b + QPointF(10, 10));
    moveTo(QPointF(a.x() - 10, b.y() + 10));
    QCOMPARE(features()->selectedSpikes(), (QVector<int>{0, 1}));
    // Captured while the drag is still open: the selected record 0 is drawn white, while record 2,
    // unit 3's spike outside the lasso, keeps its unit colour.
    PixelProbe probe(m_view);
    probe.grab();
    QVERIFY(probe.hasColorNear(a, Qt::white));
    QVERIFY(probe.hasColorNear(pointOf(2), ConfigModel::instance()->unitColor(3)));
    QVERIFY(!probe.hasColorNear(pointOf(2), Qt::white, 1));
    GuiTest::saveScreenshot(m_view, QStringLiteral("featureview-lasso"));
    // No selection event is sent during the drag; the release sends the only one, closes the lasso
    // and keeps the selection the lasso built.
    QCOMPARE(events.count(), 0);
    release(QPointF(a.x() - 10, b.y() + 10));
    QCOMPARE(events.count(), 1);
    QVERIFY(!m_view->hasLasso());
    QCOMPARE(features()->selectedSpikes(), (QVector<int>{0, 1}));
}

void TestFeatureViews::ctrlDragDrawsNoLasso()
{
    features()->setSelection({2});
    // A Ctrl press on record 0 adds it to {2}; the Ctrl moves that follow, 60 units out, leave the
    // selection as it was, so no lasso replaces it.
    press(pointOf(0), Qt::ControlModifier);
    QCOMPARE(features()->selectedSpikes(), (QVector<int>{0, 2}));
    moveTo(pointOf(0) + QPointF(60, 0), Qt::ControlModifier);
    moveTo(pointOf(0) + QPointF(60, 60), Qt::ControlModifier);
    QCOMPARE(features()->selectedSpikes(), (QVector<int>{0, 2}));
    release(pointOf(0) + QPointF(60, 60), Qt::ControlModifier);
}

void TestFeatureViews::hiddenUnitsAreNeitherDrawnNorPicked()
{
    const QColor unit2 = ConfigModel::instance()->unitColor(2);
    PixelProbe probe(m_view);
    probe.grab();
    QVERIFY(probe.hasColorNear(pointOf(1), unit2));
    GuiTest::saveScreenshot(m_view, QStringLiteral("featureview"));
    // Unit 2 is hidden through the channel's unit set; setVisible must report success, and the
    // viewport is repainted before the second grab.
    const UnitAccum units = ChannelModelFixture::raw(0, ColUnits).value<UnitAccum>();
    QVERIFY(units && units->setVisible(2, false));
    m_view->viewport()->update();
    QCoreApplication::processEvents();
    probe.grab();
    QVERIFY(!probe.hasColorNear(pointOf(1), unit2));
    // A click straight on the hidden point picks nothing.
    press(pointOf(1));
    release(pointOf(1));
    QCOMPARE(features()->selectedSpikes(), QVector<int>());
}

void TestFeatureViews::digitKeyAssignsTheSelection()
{
    // Clicking record 2 selects it; the recorder is made afterwards, so it counts only what the
    // key sends.
    press(pointOf(2));
    release(pointOf(2));
    m_view->setFocus();
    QTRY_VERIFY(m_view->hasFocus());
    UnitAssignmentRecorder recorder;
    QTest::keyClick(m_view, Qt::Key_7);
    // One assignment carries record 2 to unit 7, and the selection is emptied once it is sent.
    QCOMPARE(recorder.count(), 1);
    QCOMPARE(recorder.sent().first().spikes, QVector<quint32>{2});
    QCOMPARE(recorder.sent().first().unit, 7);
    QCOMPARE(features()->selectedSpikes(), QVector<int>());
}

void TestFeatureViews::zoomScalesBothAxes()
{
    const QTransform before = m_view->transform();
    m_view->setFocus();
    QTest::keyClick(m_view, Qt::Key_Plus);
    const QTransform after = m_view->transform();
    // Plus scales up, and by the same ratio on x and y, so the aspect stays unchanged.
    QVERIFY(after.m11() > before.m11());
    QCOMPARE(after.m11() / before.m11(), after.m22() / before.m22());
}

void TestFeatureViews::axisPairFollowsTheModel()
{
    // A second view with the pair (3, 4) and true as its last argument; the model write below must
    // move m_view's x to Time and leave this one at 3.
    FeatureGraphicsView gridView(3, 4, nullptr, true);
    ChannelConfigModel *model = ChannelConfigModel::instance();
    // Row 0's ColTwoDX takes FeatureTime; the view catches up later, hence QTRY_COMPARE, while its
    // y feature stays at 1.
    model->setData(model->index(0, ColTwoDX), int(FeatureTime), Qt::UserRole);
    QTRY_COMPARE(m_view->xFeature(), int(FeatureTime));
    QCOMPARE(m_view->item()->xFeature(), int(FeatureTime));
    QCOMPARE(m_view->yFeature(), 1);
    // The grid keeps its own pair.
    QCOMPARE(gridView.xFeature(), 3);
    QCOMPARE(gridView.item()->xFeature(), 3);
}

void TestFeatureViews::gridLaysOutThePairs_data()
{
    // Cells are QPoint(column, row), in the order of grid.views(): two pairs share one row, and
    // five fill a row of three and then a row of two.
    QTest::addColumn<PairList>("pairs");
    QTest::addColumn<QList<QPoint>>("cells");
    QTest::newRow("two pairs side by side") << PairList{{3, 1}, {3, 0}}
                                            << QList<QPoint>{{0, 0}, {1, 0}};
    QTest::newRow("five pairs in rows of three and two")
        << PairList{{0, 1}, {0, 2}, {1, 2}, {3, 4}, {5, 6}}
        << QList<QPoint>{{0, 0}, {1, 0}, {2, 0}, {0, 1}, {1, 1}};
}

void TestFeatureViews::gridLaysOutThePairs()
{
    QFETCH(PairList, pairs);
    QFETCH(QList<QPoint>, cells);
    FeatureVSFeature grid;
    ChannelModelFixture::setRaw(0, ColFeatureVsFeature, pairList(pairs));
    // Polls until the grid has built one view per pair from the new list.
    QTRY_COMPARE(grid.views().size(), pairs.size());
    const QSet<QPair<int, int>> expected(pairs.begin(), pairs.end());
    QCOMPARE(shownPairs(grid), expected);
    for (int k = 0; k < cells.size(); ++k)
        QCOMPARE(cellOf(grid, grid.views().at(k)), cells.at(k));
    // Only the five-pair row shows the grid and writes a screenshot.
    if (pairs.size() == 5) {
        grid.resize(600, 400);
        grid.show();
        QVERIFY(QTest::qWaitForWindowExposed(&grid));
        GuiTest::saveScreenshot(&grid, QStringLiteral("featuregrid"));
    }
}

void TestFeatureViews::gridDropsARemovedPairOnly()
{
    FeatureVSFeature grid;
    ChannelModelFixture::setRaw(0, ColFeatureVsFeature, pairList({{0, 1}, {0, 2}, {1, 2}}));
    QTRY_COMPARE(grid.views().size(), 3);
    FeatureGraphicsView *kept1 = grid.findView(0, 1);
    FeatureGraphicsView *kept2 = grid.findView(1, 2);
    // A QPointer turns null when the view it watches is deleted, which is how the test sees the
    // dropped view destroyed.
    QPointer<FeatureGraphicsView> dropped = grid.findView(2, 0); // either order
    QVERIFY(kept1 && kept2 && dropped);
    ChannelModelFixture::setRaw(0, ColFeatureVsFeature, pairList({{0, 1}, {1, 2}}));
    QTRY_COMPARE(grid.views().size(), 2);
    QVERIFY(dropped.isNull());
    // The two kept views are the same objects as before and still in their order, so removing one
    // pair rebuilds nothing else.
    QCOMPARE(grid.views(), (QList<FeatureGraphicsView *>{kept1, kept2}));
}

void TestFeatureViews::gridTakesTheNewChannelsPairs()
{
    FeatureVSFeature grid;
    ChannelModelFixture::setRaw(0, ColFeatureVsFeature, pairList({{0, 1}, {0, 2}}));
    // Channel 1 gets a different pair list; the grid shows channel 0's two pairs until channel 1
    // becomes current.
    ChannelModelFixture::setRaw(1, ColFeatureVsFeature, pairList({{5, 6}}));
    QTRY_COMPARE(grid.views().size(), 2);
    FeatureGraphicsView *first = grid.views().first();
    ChannelModelFixture::makeCurrent(1);
    // Channel 1 also gets a slice before the grid is expected to change.
    SliceInstaller::installSpikeSlice(1, SliceInstaller::threeUnits(1));
    QTRY_COMPARE(grid.views().size(), 1);
    QCOMPARE(grid.views().first(), first); // reused, given the new pair
    // Both the view and its item take the new pair (5, 6).
    QCOMPARE(first->xFeature(), 5);
    QCOMPARE(first->item()->xFeature(), 5);
    QCOMPARE(first->item()->yFeature(), 6);
}

KIVO_GUI_TEST_MAIN(TestFeatureViews)
#include "tst_featureviews.moc"
