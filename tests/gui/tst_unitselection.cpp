// The unit selection row in both its modes: which toggles it shows for the
// current channel's units, what a click emits and leaves in the model, how it
// follows the visible units, channel states and the current channel, the unit
// menu of a right press, and the toggles' painting.
#include "engine/SpikeProxyModel.h"
#include "model/ChannelConfigModel.h"
#include "model/ConfigModel.h"
#include "model/UnitSet.h"
#include "panels/UnitEditMenu.h"
#include "support/ChannelRows.h"
#include "views/UnitCheckBox.h"
#include "views/unitSelection.h"

#include <QApplication>
#include <QSignalSpy>
#include <QTimer>
#include <QtTest>

namespace {

const int Ch = 1;

QList<int> unitsOf(const unitSelection &row)
{
    QList<int> units;
    for (const UnitCheckBox *toggle : row.toggles())
        units << toggle->unit();
    return units;
}

QList<bool> checkedOf(const unitSelection &row)
{
    QList<bool> checked;
    for (const UnitCheckBox *toggle : row.toggles())
        checked << toggle->isChecked();
    return checked;
}

QStringList visibleUnits()
{
    ChannelConfigModel *m = ChannelConfigModel::instance();
    return m->data(m->index(Ch, ColUnitsVisible), Qt::DisplayRole).toStringList();
}

// What the tool-bar action's mapper does with a submitted selection.
void submit(int column, const QStringList &selection)
{
    ChannelConfigModel *m = ChannelConfigModel::instance();
    m->setData(m->index(Ch, column), selection, Qt::DisplayRole);
}

} // namespace

class TestUnitSelection : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void togglesFollowTheUnitSet();
    void clicksEditTheToggledUnits();
    void firstClickKeepsUnsortedVisible();
    void rebuildWithoutChangeEmitsNothing();
    void alignmentRowShowsVisibleUnits();
    void staleTogglesGo();
    void idleChannelShowsAllUnits();
    void followsTheCurrentChannel();
    void rightPressOpensUnitMenu_data();
    void rightPressOpensUnitMenu();
    void painting();
};

void TestUnitSelection::initTestCase()
{
    SpikeProxyModel::setFileAccess(nullptr);
}

void TestUnitSelection::init()
{
    ChannelRows::reset(3);
    ChannelConfigModel::instance()->slotRowChanged(Ch);
    ChannelRows::giveUnits(Ch, {0, 3, 1, 2});
    QCoreApplication::processEvents();
}

void TestUnitSelection::togglesFollowTheUnitSet()
{
    const QList<QColor> colours = ConfigModel::instance()->unitColors();
    const int pastTheColours = colours.size() + 4;
    ChannelRows::get(Ch, ColUnits).value<UnitAccum>()->ensureUnit(pastTheColours);
    unitSelection row(nullptr, false);
    QVERIFY(row.toggles().isEmpty()); // nothing before the first population
    row.setCurrentSelection(visibleUnits());
    // Ascending, no toggle for the unsorted unit, unit colours; red past the list.
    QCOMPARE(unitsOf(row), (QList<int>{1, 2, 3, pastTheColours}));
    for (int i = 0; i < 3; ++i)
        QCOMPARE(row.toggles().at(i)->colour(), colours.at(i + 1));
    QCOMPARE(row.toggles().at(3)->colour(), QColor(Qt::red));
    QCOMPARE(checkedOf(row), (QList<bool>{true, true, true, true}));
}

void TestUnitSelection::clicksEditTheToggledUnits()
{
    unitSelection row(nullptr, false);
    row.setCurrentSelection({"1", "3"});
    row.show();
    QVERIFY(QTest::qWaitForWindowExposed(&row));
    QCOMPARE(checkedOf(row), (QList<bool>{true, false, true}));
    QSignalSpy spy(&row, &unitSelection::selectionChanged);
    UnitCheckBox *two = row.toggles().at(1);
    QTest::mouseClick(two, Qt::LeftButton, {}, two->rect().center());
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.at(0).at(0).toStringList(), (QStringList{"1", "2", "3"}));
    QCOMPARE(row.currentSelection(), (QStringList{"1", "2", "3"}));
    QTest::mouseClick(two, Qt::LeftButton, {}, two->rect().center());
    QCOMPARE(spy.count(), 2);
    QCOMPARE(spy.at(1).at(0).toStringList(), (QStringList{"1", "3"}));
}

void TestUnitSelection::firstClickKeepsUnsortedVisible()
{
    // The stored list holds unit 0, which has no toggle: hiding unit 2 must
    // leave the unsorted spikes visible.
    unitSelection row(nullptr, false);
    row.setCurrentSelection(visibleUnits());
    QCOMPARE(visibleUnits(), (QStringList{"0", "3", "1", "2"}));
    QSignalSpy spy(&row, &unitSelection::selectionChanged);
    row.toggles().at(1)->click();
    QCOMPARE(spy.count(), 1);
    const QStringList sent = spy.at(0).at(0).toStringList();
    QCOMPARE(sent, (QStringList{"0", "1", "3"}));
    submit(ColUnitsVisible, sent);
    QVERIFY(ChannelConfigModel::instance()->isUnitVisible(Ch, 0));
    QVERIFY(!ChannelConfigModel::instance()->isUnitVisible(Ch, 2));
    // Showing unit 2 again gives back what was there.
    row.toggles().at(1)->click();
    QCOMPARE(spy.at(1).at(0).toStringList(), (QStringList{"0", "1", "2", "3"}));
}

void TestUnitSelection::rebuildWithoutChangeEmitsNothing()
{
    unitSelection row(nullptr, false);
    row.setCurrentSelection({"2", "0"}); // stored in another order than the row lists it
    QSignalSpy spy(&row, &unitSelection::selectionChanged);
    row.slotUnitsChanged(Ch);
    row.slotChannelStateChanged(0, StateIdle);
    row.updateSelection();
    QCOMPARE(spy.count(), 0);
    QCOMPARE(row.currentSelection(), (QStringList{"0", "2"}));
}

void TestUnitSelection::alignmentRowShowsVisibleUnits()
{
    ChannelRows::set(Ch, ColUnitsAligned, QStringList{"1", "3"});
    submit(ColUnitsVisible, {"0", "1", "3"});
    QCoreApplication::processEvents();
    unitSelection row(nullptr, true);
    row.setCurrentSelection(ChannelRows::get(Ch, ColUnitsAligned).toStringList());
    QCOMPARE(unitsOf(row), (QList<int>{1, 3}));
    QCOMPARE(checkedOf(row), (QList<bool>{true, true}));

    // Unit 3 hidden in the main row: its toggle goes, and so does its place
    // among the aligned units; showing it again brings it back unchecked.
    QSignalSpy spy(&row, &unitSelection::selectionChanged);
    submit(ColUnitsVisible, {"0", "1"});
    QTRY_COMPARE(unitsOf(row), QList<int>{1});
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.at(0).at(0).toStringList(), QStringList{"1"});
    QCOMPARE(row.currentSelection(), QStringList{"1"});
    submit(ColUnitsVisible, {"0", "1", "2", "3"});
    QTRY_COMPARE(unitsOf(row), (QList<int>{1, 2, 3}));
    QCOMPARE(checkedOf(row), (QList<bool>{true, false, false}));
    QCOMPARE(spy.count(), 1);

    // Clicking toggle 2 adds unit 2 to the aligned units.
    row.toggles().at(1)->click();
    QCOMPARE(spy.count(), 2);
    QCOMPARE(spy.at(1).at(0).toStringList(), (QStringList{"1", "2"}));
}

void TestUnitSelection::staleTogglesGo()
{
    // The visible list counts unit 0, which never has a toggle: a rebuild that
    // trims only to that count would keep a third toggle, a second unit 3.
    unitSelection row(nullptr, true);
    row.slotChannelStateChanged(0, StateIdle); // all units: 1, 2, 3
    QCOMPARE(unitsOf(row), (QList<int>{1, 2, 3}));
    submit(ColUnitsVisible, {"0", "1", "3"});
    QTRY_COMPARE(unitsOf(row), (QList<int>{1, 3}));
    QTRY_COMPARE(row.findChildren<UnitCheckBox *>().size(), 2);
}

void TestUnitSelection::idleChannelShowsAllUnits()
{
    submit(ColUnitsVisible, {"0", "1"});
    QCoreApplication::processEvents();
    unitSelection row(nullptr, true);
    row.setCurrentSelection({"1"});
    QCOMPARE(unitsOf(row), QList<int>{1});
    // Any channel returning to state 0 (a detection or sorting ended).
    ChannelRows::set(2, ColState, int(StateDetecting));
    ChannelRows::set(2, ColState, int(StateIdle));
    QTRY_COMPARE(unitsOf(row), (QList<int>{1, 2, 3}));
    // Until the next change of the visible units.
    submit(ColUnitsVisible, {"0", "1"});
    QTRY_COMPARE(unitsOf(row), QList<int>{1});
}

void TestUnitSelection::followsTheCurrentChannel()
{
    ChannelRows::giveUnits(2, {0, 5, 6});
    unitSelection row(nullptr, false);
    row.setCurrentSelection(visibleUnits());
    QCOMPARE(unitsOf(row), (QList<int>{1, 2, 3}));
    ChannelConfigModel::instance()->slotRowChanged(2);
    QTRY_COMPARE(unitsOf(row), (QList<int>{5, 6}));
    // A channel without a unit set leaves the toggles as they are.
    ChannelConfigModel::instance()->slotRowChanged(0);
    QTest::qWait(20);
    QCOMPARE(unitsOf(row), (QList<int>{5, 6}));
}

void TestUnitSelection::rightPressOpensUnitMenu_data()
{
    QTest::addColumn<bool>("visibleOnly");
    QTest::newRow("main row: the unit's menu") << false;
    QTest::newRow("alignment row: nothing") << true;
}

void TestUnitSelection::rightPressOpensUnitMenu()
{
    QFETCH(bool, visibleOnly);
    unitSelection row(nullptr, visibleOnly);
    row.slotChannelStateChanged(0, StateIdle);
    row.setCurrentSelection({"2"});
    row.show();
    QVERIFY(QTest::qWaitForWindowExposed(&row));
    UnitCheckBox *three = row.toggles().at(2);
    QCOMPARE(three->unit(), 3);

    int menuUnit = -100;
    QTimer::singleShot(200, [&] {
        if (auto *menu = qobject_cast<UnitEditMenu *>(QApplication::activePopupWidget())) {
            menuUnit = menu->unit();
            menu->close();
        }
    });
    QTest::mousePress(three, Qt::RightButton, {}, three->rect().center());
    QTest::mouseRelease(three, Qt::RightButton, {}, three->rect().center());
    QTest::qWait(300);
    QCOMPARE(menuUnit, visibleOnly ? -100 : 3);
    QVERIFY(!three->isChecked()); // a right press never toggles
    QTRY_VERIFY(three->findChildren<UnitEditMenu *>().isEmpty()); // deleted after it closed
}

void TestUnitSelection::painting()
{
    unitSelection row(nullptr, false);
    row.setCurrentSelection({"1"});
    row.show();
    QVERIFY(QTest::qWaitForWindowExposed(&row));
    QCursor::setPos(row.mapToGlobal(QPoint(-50, -50)));
    UnitCheckBox *checked = row.toggles().at(0);
    UnitCheckBox *struck = row.toggles().at(1);
    QCOMPARE(checked->size(), QSize(16, 16));
    const QImage on = checked->grab().toImage();
    const QImage off = struck->grab().toImage();
    // The frame is black on all four sides.
    for (const QPoint &p : {QPoint(0, 8), QPoint(15, 8), QPoint(8, 0), QPoint(8, 15)})
        QCOMPARE(QColor(on.pixel(p)), QColor(Qt::black));
    // A checked toggle is its colour at the centre; an unchecked one has the
    // stroke through it (from (5, 11) to (11, 5)) and the circle.
    const QColor base = checked->colour();
    const QColor centre(on.pixel(8, 8));
    QVERIFY2(qAbs(centre.red() - base.lighter(125).red()) < 40, qPrintable(centre.name()));
    QCOMPARE(QColor(off.pixel(8, 8)), QColor(Qt::black));
    QCOMPARE(QColor(off.pixel(3, 8)), QColor(Qt::black));
}

QTEST_MAIN(TestUnitSelection)
#include "tst_unitselection.moc"
