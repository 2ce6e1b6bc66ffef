// The units splitter: one unit view per unit of the current channel, in unit
// order, on one common vertical range, rebuilt in place.
#include "engine/SpikeProxyModel.h"
#include "files/SpikeRecord.h"
#include "model/ChannelColumn.h"
#include "model/ChannelConfigModel.h"
#include "model/UnitSet.h"
#include "panels/UnitsSplitter.h"
#include "tests/gui/support/ChannelModelFixture.h"
#include "tests/gui/support/GuiTestMain.h"
#include "tests/gui/support/Screenshot.h"
#include "tests/gui/support/SliceInstaller.h"
#include "views/UnitGraphicsView.h"

#include <QtTest>

#include <memory>

// Registers the vector type so that commonRange_data can use it as a column type in
// QTest::addColumn and QFETCH.
Q_DECLARE_METATYPE(std::vector<UnitRecord>)

namespace {

// Builds a unit whose mean and deviation vectors are taken as given, so their lengths can be made
// to differ; every unit built here gets unit number 1.
UnitRecord unitOf(std::initializer_list<double> mean, std::initializer_list<double> deviation)
{
    UnitRecord r(int(mean.size()));
    r.mean = arma::vec(std::vector<double>(mean));
    r.deviation = arma::vec(std::vector<double>(deviation));
    r.unitNumber = 1;
    return r;
}

// Reads the unit of each view in the splitter's order, so that comparisons check both which units
// are shown and their order.
QVector<int> unitsShown(const UnitsSplitter &splitter)
{
    QVector<int> units;
    for (int i = 0; i < splitter.count(); ++i)
        units.append(qobject_cast<UnitGraphicsView *>(splitter.widget(i))->unit());
    return units;
}

// The spike records of the given units, three spikes each.
std::vector<SpikeRecord> recordsOfUnits(const QVector<int> &units)
{
    // Keeps only the records of the wanted units from the three-unit slice, preserving their
    // order.
    std::vector<SpikeRecord> kept;
    for (const SpikeRecord &r : SliceInstaller::threeUnits(3))
        if (units.contains(r.unit))
            kept.push_back(r);
    return kept;
}

} // namespace

class TestUnitsSplitter : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void commonRange_data();
    void commonRange();
    void oneViewPerUnitOnEqualWidths();
    void viewsAreReusedAndTheSurplusDeleted();
    void emptyUnitSetKeepsTheViews();
    void channelChangeRebuildsFromScratch();

private:
    // Reset in init, which deletes the previous test's splitter, so each test starts with new
    // views.
    std::unique_ptr<UnitsSplitter> m_splitter;
};

void TestUnitsSplitter::init()
{
    SpikeProxyModel::setFileAccess(nullptr);
    ChannelModelFixture::reset(2);
    m_splitter.reset(new UnitsSplitter);
    // The 500-pixel width is what the equal-width check divides by three.
    m_splitter->resize(500, 200);
    m_splitter->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_splitter.get()));
}

void TestUnitsSplitter::commonRange_data()
{
    QTest::addColumn<std::vector<UnitRecord>>("units");
    QTest::addColumn<int>("range");
    // Each expected range here is 1.1 times the largest magnitude reached by mean plus or minus
    // deviation, for example max(100+20, |−60−20|, 30+10) = 120 and 120 × 1.1 = 132.
    QTest::newRow("peaks 120, -80 and 40")
        << std::vector<UnitRecord>{unitOf({100, 0}, {20, 5}), unitOf({-60, 0}, {20, 5}), unitOf({30, 0}, {10, 5})}
        << 132;
    // With no negative excursion, only the top counts: 60 + 10 = 70, and 70 × 1.1 = 77.
    QTest::newRow("all positive: top alone") << std::vector<UnitRecord>{unitOf({50, 60}, {5, 10})} << 77;
    QTest::newRow("all negative: bottom alone") << std::vector<UnitRecord>{unitOf({-50, -90}, {5, 10})} << 110;
    // The first unit has one mean value but two deviations and is expected to add nothing, so only
    // 10 + 0 = 10 remains, giving 11.
    QTest::newRow("lengths that differ add nothing")
        << std::vector<UnitRecord>{unitOf({500}, {1, 1}), unitOf({10}, {0})} << 11;
    QTest::newRow("no units") << std::vector<UnitRecord>{} << 0;
}

void TestUnitsSplitter::commonRange()
{
    QFETCH(std::vector<UnitRecord>, units);
    QFETCH(int, range);
    QCOMPARE(UnitsSplitter::commonRange(units), range);
}

void TestUnitsSplitter::oneViewPerUnitOnEqualWidths()
{
    std::vector<SpikeRecord> records = SliceInstaller::threeUnits(3);
    // A copy with unit −1 is expected to get no view of its own, since only units 1 to 3 appear.
    SpikeRecord invalid = records.front();
    invalid.unit = -1;
    records.push_back(invalid);
    SliceInstaller::installSpikeSlice(0, records);
    QTRY_COMPARE(unitsShown(*m_splitter), (QVector<int>{1, 2, 3}));
    // 500 / 3 pixels each, the remainder left to the splitter.
    QCOMPARE(m_splitter->sizes().size(), 3);
    // 500 / 3 gives 166 with 2 pixels left over, hence the tolerance of 2.
    for (int size : m_splitter->sizes())
        QVERIFY2(qAbs(size - 166) <= 2, qPrintable(QString::number(size)));
    // One vertical range for all: every view's scene has the same height.
    const qreal h0 = qobject_cast<UnitGraphicsView *>(m_splitter->widget(0))->sceneRect().height();
    for (int i = 1; i < 3; ++i)
        QCOMPARE(qobject_cast<UnitGraphicsView *>(m_splitter->widget(i))->sceneRect().height(), h0);
    GuiTest::saveScreenshot(m_splitter.get(), QStringLiteral("unitssplitter_three_units"));
}

void TestUnitsSplitter::viewsAreReusedAndTheSurplusDeleted()
{
    SliceInstaller::installSpikeSlice(0, recordsOfUnits({1, 2, 3}));
    QTRY_COMPARE(unitsShown(*m_splitter), (QVector<int>{1, 2, 3}));
    QPointer<QWidget> first = m_splitter->widget(0);
    QPointer<QWidget> third = m_splitter->widget(2);

    SliceInstaller::installSpikeSlice(0, recordsOfUnits({2, 3}));
    QTRY_COMPARE(unitsShown(*m_splitter), (QVector<int>{2, 3}));
    // After unit 1 goes, the first view is kept and now shows unit 2, while the third is deleted.
    QCOMPARE(m_splitter->widget(0), first.data());
    QVERIFY(third.isNull());

    SliceInstaller::installSpikeSlice(0, recordsOfUnits({1, 2, 3}));
    QTRY_COMPARE(unitsShown(*m_splitter), (QVector<int>{1, 2, 3}));
    // When unit 1 returns, the first view is reused again rather than a new one being inserted at
    // the front.
    QCOMPARE(m_splitter->widget(0), first.data());
}

void TestUnitsSplitter::emptyUnitSetKeepsTheViews()
{
    SliceInstaller::installSpikeSlice(0, recordsOfUnits({1, 2}));
    QTRY_COMPARE(unitsShown(*m_splitter), (QVector<int>{1, 2}));
    SliceInstaller::installSpikeSlice(0, {});
    // Called directly and checked without waiting, so an empty unit set must leave the existing
    // views in place at once.
    m_splitter->slotUnitsChanged(0);
    QCOMPARE(unitsShown(*m_splitter), (QVector<int>{1, 2}));
}

void TestUnitsSplitter::channelChangeRebuildsFromScratch()
{
    SliceInstaller::installSpikeSlice(0, recordsOfUnits({1, 2, 3}));
    QTRY_COMPARE(unitsShown(*m_splitter), (QVector<int>{1, 2, 3}));
    QPointer<QWidget> first = m_splitter->widget(0);
    // Channel 1 has no units: its splitter is empty.
    ChannelModelFixture::makeCurrent(1);
    // A change of channel deletes the old views instead of reusing them, unlike a change of units
    // within one channel.
    QTRY_VERIFY(first.isNull());
    QCOMPARE(m_splitter->count(), 0);
}

KIVO_GUI_TEST_MAIN(TestUnitsSplitter)
#include "tst_unitssplitter.moc"
