// Edit lines of the waveform overlay ("Lines" mode): drawing and dragging
// lines, the selection by every unassigned line and its agreement with the
// line cut, digit keys, Backspace and Delete through UnitAssignment, where
// lines are stored (Edit Lines, the units' lines) on a mode or channel change,
// and the end points' tips.
#include "engine/ManualSortTemplate.h"
#include "engine/SpikeProxyModel.h"
#include "model/ChannelConfigModel.h"
#include "model/ConfigModel.h"
#include "model/EditLinesData.h"
#include "model/FeaturesAccum.h"
#include "model/UnitSet.h"
#include "tests/gui/support/ChannelModelFixture.h"
#include "tests/gui/support/GuiTestMain.h"
#include "tests/gui/support/MenuChooser.h"
#include "tests/gui/support/PixelProbe.h"
#include "tests/gui/support/Screenshot.h"
#include "tests/gui/support/SliceInstaller.h"
#include "tests/gui/support/UnitAssignmentRecorder.h"
#include "tests/gui/support/ViewGesture.h"
#include "views/WaveformGraphicsView.h"
#include "views/endpointGraphicsItem.h"
#include "views/segmentGraphicsItem.h"

#include <QSignalSpy>
#include <QtTest>

namespace {

const QVector<int> unit1{0, 3, 6, 9};
const QVector<int> unit3{2, 5, 8, 11};

// Crosses units 1 and 3 (down through sample 8.5, stopping above unit 2).
const QLineF throughUnits1And3(8.5, -420, 8.5, 100);
// Crosses unit 3 only (at value 50 over samples 18-25).
const QLineF throughUnit3(18, -50, 25, -50);
// Crosses unit 1 only (at value 300 around its peak).
const QLineF throughUnit1(2, -300, 14, -300);

FeaturesAccum features(int channel = 0)
{
    return ChannelModelFixture::raw(channel, ColFeatures).value<FeaturesAccum>();
}

UnitAccum units(int channel = 0)
{
    return ChannelModelFixture::raw(channel, ColUnits).value<UnitAccum>();
}

QVector<QLineF> editLines(int channel = 0)
{
    return ChannelModelFixture::raw(channel, ColEditLines).value<EditLinesData>().lines();
}

QVector<QLineF> unitLines(int unit, int channel = 0)
{
    const std::optional<UnitRecord> r = units(channel)->find(unit);
    return r ? r->lines : QVector<QLineF>();
}

// Antialiased lines of one pixel spread over two rows at half strength: the
// pixel is of the colour's hue, and not dark.
bool hueNear(const PixelProbe &probe, const QPointF &at, const QColor &colour)
{
    const QPoint p = probe.pixelOf(at);
    const QImage image = probe.image();
    for (int dy = -2; dy <= 2; ++dy) {
        const QPoint q = p + QPoint(0, dy);
        if (!image.rect().contains(q))
            continue;
        const QColor c(image.pixel(q));
        if (c.valueF() > 0.3 && qAbs(c.hsvHue() - colour.hsvHue()) < 12)
            return true;
    }
    return false;
}

void setMode(int mode)
{
    ChannelModelFixture::setRaw(0, ColEditMode, mode);
}

// Four spikes of unit 1, 32 samples, 0 except: 0 a peak of 50, 100, 50 at
// samples 3-5; 1 the same trough; 2 a flat 60 over samples 10-20; 3 a rise to
// 40 and 80 at the last two samples. In view coordinates the values are negated.
std::vector<SpikeRecord> cutFixture()
{
    std::vector<SpikeRecord> records(4);
    for (int i = 0; i < 4; ++i) {
        records[size_t(i)].timestamp = quint32(1000 * (i + 1));
        records[size_t(i)].spikeIndex = i;
        records[size_t(i)].unit = 1;
        records[size_t(i)].samples = QVector<qint16>(SliceInstaller::waveformLength, 0);
    }
    for (int k = 3; k <= 5; ++k) {
        records[0].samples[k] = qint16(100 - 50 * qAbs(k - 4));
        records[1].samples[k] = qint16(-records[0].samples[k]);
    }
    for (int k = 10; k <= 20; ++k)
        records[2].samples[k] = 60;
    records[3].samples[30] = 40;
    records[3].samples[31] = 80;
    return records;
}

} // namespace

class TestWaveformEditLines : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void drawnLineSelectsWhatItCuts();
    void unassignedLinesSelectTogether();
    void linesHighlightWhatTheCutAssigns_data();
    void linesHighlightWhatTheCutAssigns();
    void clickLeavesNoLine();
    void endPointDragStaysInScene();
    void digitGivesTheLinesAUnit();
    void digitDoesNothing_data();
    void digitDoesNothing();
    void deleteKeys_data();
    void deleteKeys();
    void unitMenuGivesLinesAUnit();
    void modeChangeToSelectDropsUnassigned();
    void channelChangeStoresIntoTheShownChannel();
    void linesLoadFromTheModel();
    void endPointTip();
    void drawing();

private:
    // Draws the line with the mouse; returns it as the view holds it (the
    // ends snap to the pixels the mouse went through).
    QLineF draw(const QLineF &line)
    {
        ViewGesture::drag(m_view, {line.p1(), line.p2()});
        return m_view->segments().isEmpty() ? QLineF() : m_view->segments().last()->line();
    }
    void loadSlice();
    WaveformGraphicsView *m_view = nullptr;
};

void TestWaveformEditLines::initTestCase()
{
    SpikeProxyModel::setFileAccess(nullptr);
    SpikeProxyModel::instance();
}

void TestWaveformEditLines::loadSlice()
{
    ChannelModelFixture::setRaw(0, ColSamplesPerWaveform, SliceInstaller::waveformLength);
    SliceInstaller::installSpikeSlice(0, SliceInstaller::threeUnits(4));
    QTRY_VERIFY(m_view->isSceneSet());
    QTRY_COMPARE(m_view->unitItems().size(), 3);
}

void TestWaveformEditLines::init()
{
    ChannelModelFixture::reset(2);
    m_view = new WaveformGraphicsView;
    m_view->setFixedSize(480, 360);
    m_view->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_view));
    m_view->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_view));
    loadSlice();
    setMode(1);
    m_view->setFocus();
}

void TestWaveformEditLines::cleanup()
{
    delete m_view;
    m_view = nullptr;
}

void TestWaveformEditLines::drawnLineSelectsWhatItCuts()
{
    QSignalSpy announced(ChannelConfigModel::instance(), &ChannelConfigModel::waveformSelectionChanged);
    const QLineF drawn = draw(throughUnit1);
    QCOMPARE(m_view->segments().size(), 1);
    segmentGraphicsItem *line = m_view->segments().first();
    QCOMPARE(line->unit(), 0);
    QVERIFY((drawn.p1() - throughUnit1.p1()).manhattanLength() < 3);
    QVERIFY((drawn.p2() - throughUnit1.p2()).manhattanLength() < 3);
    QVERIFY(line->isSelected());
    QCOMPARE(features()->selectedSpikes(), unit1);
    QCOMPARE(announced.count(), 1);
    QVERIFY(m_view->linesDirty());
    // Not stored until a unit, a mode or a channel change asks for it.
    QVERIFY(editLines().isEmpty());
}

void TestWaveformEditLines::unassignedLinesSelectTogether()
{
    draw(throughUnits1And3);
    QCOMPARE(features()->selectedSpikes(), (QVector<int>{0, 2, 3, 5, 6, 8, 9, 11}));
    draw(throughUnit3);
    // Unit 1 is cut by the first line only.
    QCOMPARE(features()->selectedSpikes(), unit3);
    // An assigned line takes no part.
    m_view->createSegment(throughUnit1, 1);
    m_view->selectFromLines();
    QCOMPARE(features()->selectedSpikes(), unit3);
}

void TestWaveformEditLines::linesHighlightWhatTheCutAssigns_data()
{
    QTest::addColumn<QVector<QLineF>>("lines");
    QTest::addColumn<QVector<int>>("expected");
    const QLineF twiceThroughPeak(1, -30, 8, -30);
    const QLineF throughPeakSample(4, -150, 4, -90);
    const QLineF throughTrough(-5, 25, 6, 25);
    QTest::newRow("crosses a flank") << QVector<QLineF>{{3.5, -120, 3.5, -60}} << QVector<int>{0};
    QTest::newRow("touches a peak at its sample") << QVector<QLineF>{{2, -100, 6, -100}} << QVector<int>{0};
    QTest::newRow("passes just over a peak") << QVector<QLineF>{{2, -100.5, 6, -100.5}} << QVector<int>{};
    QTest::newRow("ends on a sample") << QVector<QLineF>{{6, -130, 4, -100}} << QVector<int>{0};
    QTest::newRow("vertical through a sample") << QVector<QLineF>{throughPeakSample} << QVector<int>{0};
    // No segment starts at the last sample, so nothing is tested there.
    QTest::newRow("vertical on the last sample") << QVector<QLineF>{{31, -150, 31, -50}} << QVector<int>{};
    QTest::newRow("crosses one waveform twice") << QVector<QLineF>{twiceThroughPeak} << QVector<int>{0};
    // Parallel to the segments it lies on; the edges of the run are outside its x range.
    QTest::newRow("lies along a flat run") << QVector<QLineF>{{12, -60, 18, -60}} << QVector<int>{};
    QTest::newRow("meets a flat run where it begins") << QVector<QLineF>{{7, -60, 18, -60}} << QVector<int>{2};
    QTest::newRow("starts left of the first sample") << QVector<QLineF>{throughTrough} << QVector<int>{1};
    QTest::newRow("drawn right to left") << QVector<QLineF>{{25, -30, 8, -30}} << QVector<int>{2};
    QTest::newRow("reaches past the last sample, crossed before it") << QVector<QLineF>{{29.5, -60, 40, -60}}
                                                                     << QVector<int>{3};
    // Stored lines are not kept within the scene as drawn ones are.
    QTest::newRow("reaches far past the last sample") << QVector<QLineF>{{6, -30, 3e9, -30}} << QVector<int>{2, 3};
    QTest::newRow("two lines crossed by one waveform") << QVector<QLineF>{twiceThroughPeak, throughPeakSample}
                                                       << QVector<int>{0};
    QTest::newRow("two lines crossed by different waveforms") << QVector<QLineF>{twiceThroughPeak, throughTrough}
                                                              << QVector<int>{};
}

void TestWaveformEditLines::linesHighlightWhatTheCutAssigns()
{
    QFETCH(QVector<QLineF>, lines);
    QFETCH(QVector<int>, expected);
    // The view: the lines come back from the model with the next slice and
    // select the waveforms that cross them all.
    EditLinesData unassigned = ChannelModelFixture::raw(0, ColEditLines).value<EditLinesData>();
    for (const QLineF &l : lines)
        unassigned.append(l);
    const std::vector<SpikeRecord> records = cutFixture();
    SliceInstaller::installSpikeSlice(0, records);
    QTRY_COMPARE(m_view->segments().size(), lines.size());
    QCOMPARE(features()->selectedSpikes(), expected);
    // The sort: the same lines as unit 5's claim the same spikes.
    const ManualSortTemplate cut({5}, {lines});
    QVector<int> claimed;
    for (int i = 0; i < int(records.size()); ++i) {
        int unit = records[size_t(i)].unit;
        if (cut.test(records[size_t(i)].samples, unit) && unit == 5)
            claimed.append(i);
    }
    QCOMPARE(claimed, expected);
}

void TestWaveformEditLines::clickLeavesNoLine()
{
    features()->setSelection({4});
    QSignalSpy announced(ChannelConfigModel::instance(), &ChannelConfigModel::waveformSelectionChanged);
    ViewGesture::click(m_view, {20, -200});
    QVERIFY(m_view->segments().isEmpty());
    QCOMPARE(features()->selectedSpikes(), (QVector<int>{4}));
    QCOMPARE(announced.count(), 1);
}

void TestWaveformEditLines::endPointDragStaysInScene()
{
    const QLineF drawn = draw(throughUnit1);
    segmentGraphicsItem *line = m_view->segments().first();
    // Press on the first end point, drag it far above and left of the scene.
    ViewGesture::drag(m_view, {line->line().p1(), {-50, -5000}});
    QCOMPARE(m_view->segments().size(), 1);
    QCOMPARE(line->line().p1(), QPointF(0, -440));
    QCOMPARE(line->line().p2(), drawn.p2());
}

void TestWaveformEditLines::digitGivesTheLinesAUnit()
{
    const QLineF own(1, 1, 2, 2), other(3, 3, 4, 4);
    m_view->createSegment(own, 2);
    m_view->createSegment(other, 3);
    const QLineF drawn = draw(throughUnit1);
    UnitAssignmentRecorder recorder;
    QTest::keyClick(m_view, Qt::Key_2);
    QCOMPARE(recorder.count(), 1);
    QCOMPARE(recorder.sent().first().signal, QStringLiteral("applyManualSort"));
    QCOMPARE(recorder.sent().first().channel, 0);
    // Appended after the unit's own lines; other units keep theirs.
    QCOMPARE(unitLines(2), (QVector<QLineF>{own, drawn}));
    QCOMPARE(unitLines(3), (QVector<QLineF>{other}));
    QVERIFY(editLines().isEmpty());
    QVERIFY(m_view->segments().isEmpty()); // back with the next slice
    QVERIFY(features()->selectedSpikes().isEmpty());
}

void TestWaveformEditLines::digitDoesNothing_data()
{
    QTest::addColumn<bool>("assignedLine");
    QTest::newRow("no line on display") << false;
    // Would make an empty unit 4, an undo entry and a sort that changes nothing.
    QTest::newRow("only assigned lines on display") << true;
}

void TestWaveformEditLines::digitDoesNothing()
{
    QFETCH(bool, assignedLine);
    if (assignedLine)
        m_view->createSegment(throughUnit1, 1);
    const QVector<int> unitsBefore = units()->unitNumbers(true);
    UnitAssignmentRecorder recorder;
    QTest::keyClick(m_view, Qt::Key_4);
    QCOMPARE(recorder.count(), 0);
    QCOMPARE(units()->unitNumbers(true), unitsBefore);
    QCOMPARE(m_view->segments().size(), assignedLine ? 1 : 0);
    // Nor does the key zoom: other keys are swallowed in this mode.
    const QTransform before = m_view->transform();
    QTest::keyClick(m_view, Qt::Key_Plus);
    QCOMPARE(m_view->transform(), before);
}

void TestWaveformEditLines::deleteKeys_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<bool>("selectedLine");
    QTest::newRow("Delete removes the selected line") << int(Qt::Key_Delete) << true;
    QTest::newRow("Backspace removes the selected line") << int(Qt::Key_Backspace) << true;
    QTest::newRow("no selected line: nothing") << int(Qt::Key_Delete) << false;
}

void TestWaveformEditLines::deleteKeys()
{
    QFETCH(int, key);
    QFETCH(bool, selectedLine);
    const QLineF first = draw(throughUnits1And3);
    draw(throughUnit3); // the line just drawn stays selected
    if (!selectedLine)
        m_view->deselectSegments();
    UnitAssignmentRecorder recorder;
    QTest::keyClick(m_view, Qt::Key(key));
    if (!selectedLine) {
        QCOMPARE(recorder.count(), 0);
        QCOMPARE(m_view->segments().size(), 2);
        return;
    }
    QCOMPARE(recorder.count(), 1);
    QCOMPARE(recorder.sent().first().signal, QStringLiteral("applyManualSort"));
    QCOMPARE(recorder.sent().first().channel, 0);
    QCOMPARE(editLines(), (QVector<QLineF>{first}));
    QVERIFY(m_view->segments().isEmpty());
}

void TestWaveformEditLines::unitMenuGivesLinesAUnit()
{
    const QLineF drawn = draw(throughUnit1);
    UnitAssignmentRecorder recorder;
    {
        MenuChooser chooser(QStringLiteral("unit2"));
        ViewGesture::click(m_view, {20, 0}, Qt::RightButton);
        // Lines mode: assignment entries only, no "Delete Unit".
        QCOMPARE(chooser.menus().value(0), QStringLiteral("unsorted unit1 unit2 unit3 addunit invalidate"));
    }
    QCOMPARE(recorder.count(), 1);
    QCOMPARE(recorder.sent().first().signal, QStringLiteral("applyManualSort"));
    QCOMPARE(unitLines(2), (QVector<QLineF>{drawn}));
    QVERIFY(editLines().isEmpty());
    QVERIFY(m_view->segments().isEmpty());
}

void TestWaveformEditLines::modeChangeToSelectDropsUnassigned()
{
    m_view->createSegment(throughUnit3, 1);
    draw(throughUnit1);
    setMode(0);
    QTRY_COMPARE(m_view->segments().size(), 1);
    QCOMPARE(m_view->segments().first()->unit(), 1);
    QVERIFY(editLines().isEmpty());
    QCOMPARE(unitLines(1), (QVector<QLineF>{throughUnit3}));
}

void TestWaveformEditLines::channelChangeStoresIntoTheShownChannel()
{
    const QLineF drawn = draw(throughUnit1);
    ChannelModelFixture::makeCurrent(1);
    QTRY_COMPARE(m_view->shownChannel(), 1);
    QCOMPARE(editLines(0), (QVector<QLineF>{drawn}));
    QVERIFY(editLines(1).isEmpty());
    QVERIFY(m_view->segments().isEmpty());
    QVERIFY(!m_view->linesDirty());
}

void TestWaveformEditLines::linesLoadFromTheModel()
{
    EditLinesData lines = ChannelModelFixture::raw(0, ColEditLines).value<EditLinesData>();
    lines.append(throughUnit1);
    units()->appendLines(3, {throughUnit3});
    // A line of a unit the set has lost is neither shown nor kept.
    units()->appendLines(7, {QLineF(0, 0, 5, 5)});
    units()->removeUnit(7);
    emit ChannelConfigModel::instance()->featuresChanged(0);
    QTRY_COMPARE(m_view->segments().size(), 2);
    QCOMPARE(m_view->segments().at(0)->unit(), 0);
    QCOMPARE(m_view->segments().at(1)->unit(), 3);
    QCOMPARE(m_view->segments().at(1)->line(), throughUnit3);
    // The unassigned line selects again.
    QCOMPARE(features()->selectedSpikes(), unit1);
}

void TestWaveformEditLines::endPointTip()
{
    segmentGraphicsItem *line = m_view->createSegment(QLineF(12.7, 35.2, 20, 0), 0);
    QCOMPARE(line->firstEnd()->toolTipText(QPointF()), QStringLiteral("(12, -35)"));
    QVERIFY(line->firstEnd()->isTipEnabled());
    QCOMPARE(line->firstEnd()->boundingRect(), QRectF(-3, -3, 6, 6));
    QCOMPARE(line->firstEnd()->cursorShape(QPointF()), Qt::PointingHandCursor);
    QCOMPARE(line->type(), int(QGraphicsItem::UserType) + 4);
    QCOMPARE(line->firstEnd()->type(), int(QGraphicsItem::UserType) + 3);
}

void TestWaveformEditLines::drawing()
{
    ConfigModel *config = ConfigModel::instance();
    draw(QLineF(3, -420, 28, 300));
    m_view->createSegment(QLineF(2, 380, 28, 380), 2);
    m_view->createSegment(QLineF(2, -150, 28, -150), 3);
    ChannelConfigModel *m = ChannelConfigModel::instance();
    m->setData(m->index(0, ColUnitsVisible), QStringList{"1", "2"}, Qt::EditRole);
    QTRY_VERIFY(!m->isUnitVisible(0, 3));
    m_view->viewport()->update();
    QCoreApplication::processEvents();
    PixelProbe probe(m_view);
    probe.grab();
    // The unassigned line in colour 0 (thick: it is selected), unit 2's line in
    // its colour, the line of hidden unit 3 not at all.
    QVERIFY(probe.hasColorNear(QLineF(3, -420, 28, 300).pointAt(0.8), config->unitColor(0), 2, 40));
    QVERIFY(hueNear(probe, {26, 380}, config->unitColor(2)));
    QVERIFY(!hueNear(probe, {26, -150}, config->unitColor(3)));

    m->setData(m->index(0, ColUnitsVisible), QStringList{"1", "2", "3"}, Qt::EditRole);
    QTRY_VERIFY(m->isUnitVisible(0, 3));
    m_view->viewport()->update();
    QCoreApplication::processEvents();
    GuiTest::saveScreenshot(m_view, QStringLiteral("waveformgraphicsview_edit_lines"));
}

KIVO_GUI_TEST_MAIN(TestWaveformEditLines)
#include "tst_waveformeditlines.moc"
