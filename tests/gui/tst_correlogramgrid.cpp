// The correlogram grid and its views: which unit pairs get a cell and where
// (for 1 to 8 units, with unsorted and invalidated spikes present), views
// reused and removed as units come and go, the placeholder, the counts with
// their zero lag and lag ticks, keys that do nothing; pixel probes and a
// screenshot of a three-unit grid.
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
#include "views/CorrelogramGraphicsView.h"
#include "views/Correlograms.h"
#include "views/HistogramGeometry.h"
#include "views/HistogramGraphicsItem.h"
#include "views/HorizontalUnitsGraphicsItem.h"

#include <QPointer>
#include <QtTest>

namespace {

typedef QMap<int, QString> Ticks;

// perUnit spikes of each unit, unit u's j-th spike at (100 j + 3 u) ms at
// 30 kHz, so every pair of units has counts at a few known lags.
std::vector<SpikeRecord> spikesOf(const QVector<int> &units, int perUnit = 6)
{
    std::vector<SpikeRecord> records;
    int index = 0;
    for (int j = 0; j < perUnit; ++j) {
        for (int u : units) {
            SpikeRecord r;
            // Timestamps are in samples at 30 per ms. Unit u's j-th spike lands at 100 j + 3 (u +
            // 2) + 100 ms, so two units u and v differ by 3 (u - v) ms plus whole 100 ms steps.
            // For example, unit 1 with j = 0 gives 30 × 9 + 3000 = 3270 and unit 2 gives 3360, 3
            // ms later. The u + 2 keeps unit -1 positive before the quint32 cast.
            r.timestamp = quint32(30 * (100 * j + 3 * (u + 2)) + 3000);
            // Indices are handed out in loop order, and the sort below carries each one along with
            // its record.
            r.spikeIndex = index++;
            r.unit = u;
            // The shape index is clamped to 1..3, so units -1 and 0 reuse shape 1 and units 4 and
            // above reuse shape 3.
            r.samples = SliceInstaller::unitShape(qBound(1, u, 3));
            records.push_back(r);
        }
    }
    // The inner loop follows the given unit order, which need not be ascending ({9, 2, 5}), so the
    // records are put into timestamp order before they are installed.
    std::sort(records.begin(), records.end(),
              [](const SpikeRecord &a, const SpikeRecord &b) { return a.timestamp < b.timestamp; });
    return records;
}

void installUnits(int channel, const QVector<int> &units)
{
    // Installs six spikes per unit. Installing again on the same channel replaces the unit set the
    // grid shows, and removedUnitsTakeTheirRowsAlong relies on that.
    SliceInstaller::installSpikeSlice(channel, spikesOf(units));
}

std::vector<Correlogram> storedCorrelograms(int channel)
{
    // Reads the unit accumulator straight from the fixture's raw ColUnits column. When that value
    // tests false, an empty list comes back, so a later find_if just finds nothing.
    const UnitAccum units = ChannelModelFixture::raw(channel, ColUnits).value<UnitAccum>();
    return units ? units->correlograms() : std::vector<Correlogram>();
}

} // namespace

// Each test gets a fresh grid from init and loses it in cleanup. Spikes installed on channel 0
// reach the grid without any channel switch.
class TestCorrelogramGrid : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void gridLayout_data();
    void gridLayout();
    void lagTicks_data();
    void lagTicks();
    void placeholderWithoutUnits();
    void removedUnitsTakeTheirRowsAlong();
    void countsWithZeroLagDropped();
    void keysNeitherZoomNorAssign();
    void pixelsAndScreenshot();

private:
    // Created in init and deleted and nulled in cleanup, so a failing check never carries the grid
    // into the next test.
    Correlograms *m_grid = nullptr;
};

void TestCorrelogramGrid::initTestCase()
{
    // Cleared once for the whole run. Every spike in these tests comes from SliceInstaller.
    SpikeProxyModel::setFileAccess(nullptr);
}

void TestCorrelogramGrid::init()
{
    // The 30000 matches the 30 samples per ms that spikesOf assumes. Channel 1 is left without
    // spikes for the channel switch in placeholderWithoutUnits.
    ChannelModelFixture::reset(2, 30000);
    m_grid = new Correlograms;
    // A fixed size gives the layout checks a known area to split. Waiting for exposure makes
    // geometry and later grabs real.
    m_grid->resize(600, 450);
    m_grid->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_grid));
}

void TestCorrelogramGrid::cleanup()
{
    delete m_grid;
    m_grid = nullptr;
}

void TestCorrelogramGrid::gridLayout_data()
{
    // units is what gets installed. sorted is what correlogramUnits should return, and it also
    // sets the order of grid rows and columns.
    QTest::addColumn<QVector<int>>("units");
    QTest::addColumn<QVector<int>>("sorted");
    // These rows use 1 to n consecutive units, already ascending, so sorted equals units. Eight
    // units need 36 cells.
    for (int n = 1; n <= 8; ++n) {
        QVector<int> units;
        for (int u = 1; u <= n; ++u)
            units << u;
        QTest::newRow(qPrintable(QStringLiteral("%1 units").arg(n))) << units << units;
    }
    // Unit -1 sorts before 0: both are dropped, so unit 1 keeps cell (0, 0).
    QTest::newRow("unsorted and invalidated spikes get no cells")
        << QVector<int>{0, -1, 1, 2, 3} << QVector<int>{1, 2, 3};
    // Rows follow ascending order, not install order: 2, 5 and 9 become rows 0, 1 and 2, so cell
    // (2, 0) pairs unit 9 with unit 2.
    QTest::newRow("unit numbers with gaps") << QVector<int>{9, 2, 5} << QVector<int>{2, 5, 9};
    // No unit above zero remains, so n = 0: there are no views and the placeholder shows.
    QTest::newRow("invalidated spikes only: placeholder") << QVector<int>{-1, 0} << QVector<int>{};
}

void TestCorrelogramGrid::gridLayout()
{
    QFETCH(QVector<int>, units);
    QFETCH(QVector<int>, sorted);
    QCOMPARE(HistogramGeometry::correlogramUnits(units), sorted);

    installUnits(0, units);
    const int n = sorted.size();
    // Installation reaches the grid asynchronously, hence QTRY. Only the diagonal and the lower
    // triangle get views, n (n + 1) / 2 of them; three units give 6.
    QTRY_COMPARE(m_grid->views().size(), n * (n + 1) / 2);
    QCOMPARE(m_grid->unitCount(), n);
    for (int r = 0; r < n; ++r) {
        for (int k = 0; k < n; ++k) {
            CorrelogramGraphicsView *view = m_grid->viewAt(r, k);
            if (k > r) {
                QVERIFY(!view); // the upper triangle stays empty
                continue;
            }
            QVERIFY2(view, qPrintable(QStringLiteral("cell %1, %2").arg(r).arg(k)));
            // Row r names the first unit and column k the second, so an off-diagonal cell lists
            // the higher-sorted unit first.
            QCOMPARE(view->firstUnit(), sorted[r]);
            QCOMPARE(view->secondUnit(), sorted[k]);
            QCOMPARE(view->parentWidget(), m_grid);
        }
    }
    // isVisibleTo judges the placeholder's own state relative to the grid.
    QCOMPARE(m_grid->placeholder()->isVisibleTo(m_grid), n == 0);
    // Every view is laid out in a cell of equal share, none beyond the grid.
    if (n > 0) {
        // Layout can trail the creation of the views. Waiting until the bottom-left view shows
        // means the cells have their geometry.
        QTRY_VERIFY(m_grid->viewAt(n - 1, 0)->isVisible());
        const QRect corner = m_grid->viewAt(n - 1, n - 1)->geometry();
        QVERIFY(corner.right() <= m_grid->width() && corner.bottom() <= m_grid->height());
        // A 2-pixel tolerance allows for rounding when the width is split among n columns.
        QVERIFY(qAbs(m_grid->viewAt(0, 0)->width() - corner.width()) <= 2);
    }
}

void TestCorrelogramGrid::lagTicks_data()
{
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("end");
    QTest::addColumn<Ticks>("ticks");
    // Ticks fall every 50 ms strictly inside the range. The ends, -200 and 200, get none, and only
    // zero carries the unit.
    QTest::newRow("default range")
        << -200 << 200
        << Ticks{{-150, "-150"}, {-100, "-100"}, {-50, "-50"}, {0, "0 ms"}, {50, "50"}, {100, "100"}, {150, "150"}};
    // Here ±50 are the range ends, so they drop out and zero stands alone.
    QTest::newRow("narrow range: zero alone") << -50 << 50 << Ticks{{0, "0 ms"}};
    // An empty range yields no ticks, not even zero.
    QTest::newRow("no range") << 0 << 0 << Ticks{};
}

void TestCorrelogramGrid::lagTicks()
{
    QFETCH(int, start);
    QFETCH(int, end);
    QFETCH(Ticks, ticks);
    // A pure function, checked without any widget.
    QCOMPARE(HistogramGeometry::lagTicks(start, end), ticks);
}

void TestCorrelogramGrid::placeholderWithoutUnits()
{
    CorrelogramGraphicsView *placeholder = m_grid->placeholder();
    QVERIFY(m_grid->views().isEmpty());
    QVERIFY(placeholder->isVisible());
    // The placeholder keeps the default range and the same seven ticks as the "default range" row.
    // Its axis lists the zero label first, and its scene runs one unit per ms from -200 to 200.
    QCOMPARE(placeholder->lagStart(), -200);
    QCOMPARE(placeholder->lagEnd(), 200);
    QCOMPARE(placeholder->axis()->labels().size(), 7);
    QCOMPARE(placeholder->axis()->labels().value(0), QStringLiteral("0 ms"));
    QCOMPARE(placeholder->sceneRect().left(), -200.0);
    QCOMPARE(placeholder->sceneRect().width(), 400.0);

    // Units come and go with the current channel.
    installUnits(0, {1, 2});
    QTRY_COMPARE(m_grid->views().size(), 3);
    QVERIFY(!placeholder->isVisibleTo(m_grid));
    ChannelModelFixture::makeCurrent(1);
    // There is no QTRY here: the switch rebuilds at once. Channel 1 has no spikes, so every view
    // goes and the placeholder returns.
    QVERIFY(m_grid->views().isEmpty());
    QVERIFY(placeholder->isVisibleTo(m_grid));
    ChannelModelFixture::makeCurrent(0);
    // Switching back restores channel 0's three views at once, so its units survive the switch.
    QCOMPARE(m_grid->views().size(), 3);
}

void TestCorrelogramGrid::removedUnitsTakeTheirRowsAlong()
{
    installUnits(0, {1, 2, 3});
    QTRY_COMPARE(m_grid->views().size(), 6);
    // A QPointer turns null once its view is deleted, which tells a reused cell from a removed
    // one.
    QPointer<CorrelogramGraphicsView> kept = m_grid->viewAt(1, 0);
    QPointer<CorrelogramGraphicsView> dropped = m_grid->viewAt(2, 1);
    // Unit 3 leaves, so row 2, cells (2, 0) to (2, 2), must go while rows 0 and 1 keep their
    // objects.
    installUnits(0, {1, 2});
    QTRY_COMPARE(m_grid->views().size(), 3);
    QVERIFY(!dropped);
    QVERIFY(kept);
    QCOMPARE(m_grid->viewAt(1, 0), kept.data());
    for (CorrelogramGraphicsView *view : m_grid->views())
        QVERIFY(view->gridRow() < 2);

    // Same count, other units: the cells are reused with the new pairs.
    installUnits(0, {4, 7});
    // The reuse happens when the new units arrive, so the test waits for cell (1, 0) to name 7.
    // With 4 and 7 sorted, row 1 is unit 7 and column 0 is unit 4.
    QTRY_COMPARE(m_grid->viewAt(1, 0)->firstUnit(), 7);
    QCOMPARE(m_grid->viewAt(1, 0), kept.data());
    QCOMPARE(m_grid->viewAt(1, 0)->secondUnit(), 4);
    QCOMPARE(m_grid->viewAt(0, 0)->firstUnit(), 4);
}

void TestCorrelogramGrid::countsWithZeroLagDropped()
{
    installUnits(0, {1, 2});
    QTRY_COMPARE(m_grid->views().size(), 3);
    // Cell (1, 0) pairs unit 2 (row) with unit 1 (column). Its stored record is therefore the one
    // with reference 2 and target 1.
    CorrelogramGraphicsView *cross = m_grid->viewAt(1, 0);
    QTRY_VERIFY(cross->histogram()->hasData());
    const std::vector<Correlogram> stored = storedCorrelograms(0);
    const auto record = std::find_if(stored.cbegin(), stored.cend(), [](const Correlogram &c) {
        return c.referenceUnit == 2 && c.targetUnit == 1;
    });
    QVERIFY(record != stored.cend());
    // Bin 200 is zero lag, and bin i covers lag i - 200 ms. The view must show the stored counts
    // with only that bin cleared.
    QVector<double> expected = record->bins;
    expected[200] = 0.0;
    QTRY_COMPARE(cross->histogram()->bins(), expected);
    // Unit 1's spikes lie 3 ms before unit 2's: a count at lag -3 (bin 197).
    QVERIFY(expected[197] > 0.0);
    // The histogram spans the lag range in scene units, -200 to 200, under the default seven
    // ticks.
    QCOMPARE(cross->histogram()->boundingRect().left(), -200.0);
    QCOMPARE(cross->histogram()->boundingRect().width(), 400.0);
    QCOMPARE(cross->axis()->labels().size(), 7);

    // Every auto-correlogram: its spikes with themselves would all fall on zero lag.
    CorrelogramGraphicsView *self = m_grid->viewAt(0, 0);
    QTRY_VERIFY(self->histogram()->hasData());
    // Only the zero-lag bin is checked here; the other lags of unit 1 with itself may hold counts.
    QCOMPARE(self->histogram()->bins().at(200), 0.0);
}

void TestCorrelogramGrid::keysNeitherZoomNorAssign()
{
    installUnits(0, {1, 2});
    QTRY_COMPARE(m_grid->views().size(), 3);
    CorrelogramGraphicsView *view = m_grid->viewAt(0, 0);
    QTRY_VERIFY(view->histogram()->hasData());
    // Spikes 0 and 1 are selected before the keys, so a key that assigned units would have
    // something to act on.
    FeaturesAccum features = ChannelModelFixture::raw(0, ColFeatures).value<FeaturesAccum>();
    QVERIFY(features);
    features->setSelection({0, 1});
    // Key clicks reach the focus widget only once the window is active, so the test activates it,
    // waits, and then waits for focus.
    m_grid->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_grid));
    view->setFocus();
    QTRY_VERIFY(view->hasFocus());
    // The transform is kept so that any zoom would show as a change.
    const QTransform before = view->transform();
    // Counts unit assignments made from here on.
    UnitAssignmentRecorder recorder;
    QTest::keyClick(view, Qt::Key_Plus);
    QTest::keyClick(view, Qt::Key_5);
    // Plus and the digit 5 must leave the transform, the assignment count and the two-spike
    // selection unchanged.
    QCOMPARE(view->transform(), before);
    QCOMPARE(recorder.count(), 0);
    QCOMPARE(features->selectedSpikes().size(), 2);
}

void TestCorrelogramGrid::pixelsAndScreenshot()
{
    installUnits(0, {1, 2, 3});
    QTRY_COMPARE(m_grid->views().size(), 6);
    // All six histograms must hold data before the grab. The short wait gives pending paints time
    // to finish.
    for (CorrelogramGraphicsView *view : m_grid->views())
        QTRY_VERIFY(view->histogram()->hasData());
    QTest::qWait(50);
    CorrelogramGraphicsView *cross = m_grid->viewAt(1, 0);
    PixelProbe probe(cross);
    // One grab. Both the bar check and the legend scan read this image.
    probe.grab();
    const QVector<double> bins = cross->histogram()->bins();
    QVERIFY(bins[197] > 0.0);
    QVERIFY(!GuiTest::saveScreenshot(m_grid, QStringLiteral("correlogram_grid")).isEmpty());
    // Bin 197 spans lag -3 to -2, so scene x -2.5 is its centre, and -bins[197] / 2 is half its
    // height, since bar heights run toward negative y. The bar must be white there, within a
    // tolerance of 2.
    QVERIFY(probe.hasColorNear(QPointF(-2.5, -bins[197] / 2), Qt::white, 2));
    // The legend: the first unit's colour at the top left, the second's beside it.
    const QImage img = probe.image();
    // The first unit of cell (1, 0) is 2 and the second is 1, so these are the legend colours.
    const QColor first = ConfigModel::instance()->unitColor(2);
    const QColor second = ConfigModel::instance()->unitColor(1);
    int firstPixels = 0, secondPixels = 0;
    // Counts pixels within 30 of each colour in the top-left 60 × 24 area. More than 20 of each
    // shows that both colours are drawn there.
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 60; ++x) {
            firstPixels += PixelProbe::similar(img.pixelColor(x, y), first, 30);
            secondPixels += PixelProbe::similar(img.pixelColor(x, y), second, 30);
        }
    QVERIFY(firstPixels > 20);
    QVERIFY(secondPixels > 20);
    QVERIFY(!GuiTest::saveScreenshot(m_grid, QStringLiteral("correlogram_grid")).isEmpty());
}

KIVO_GUI_TEST_MAIN(TestCorrelogramGrid)
#include "tst_correlogramgrid.moc"
