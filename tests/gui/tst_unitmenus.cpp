// The unit context menus: which entries they offer for the current channel's
// units, selection and invalid waveforms, the edit each entry hands to the
// spike dispatcher (the UnitAssignment signals it sends), the emptied waveform
// selection, and the look of an entry.
#include "engine/SpikeProxyModel.h"
#include "engine/UnitAssignment.h"
#include "files/SpikeRecord.h"
#include "model/ChannelConfigModel.h"
#include "model/ConfigModel.h"
#include "model/FeaturesAccum.h"
#include "model/UnitSet.h"
#include "panels/ActionItem.h"
#include "panels/EditMenu.h"
#include "panels/MenuPushButton.h"
#include "panels/UnitEditMenu.h"
#include "panels/UnitMenuEdit.h"
#include "support/ChannelRows.h"

#include <QGuiApplication>
#include <QScreen>
#include <QThreadPool>
#include <QtTest>

namespace {

// Every test works on channel 1 of the three rows that init resets and makes current.
const int Ch = 1;

// One UnitAssignment call of a menu and what its UnitAssignment emitted.
struct Edit
{
    // unit, mode, operation and deleted are stored in the order the observer receives them, with
    // operation kept as an int.
    int unit, mode, operation, deleted;
    // One text line per signal the edit emitted, in the order they arrived.
    QStringList signalLines;
};

// Entry names in menu order, compared with the expected lists.
QStringList names(const QList<ActionItem *> &items)
{
    QStringList out;
    for (const ActionItem *item : items)
        out << item->name();
    return out;
}

QStringList captions(const QList<ActionItem *> &items)
{
    QStringList out;
    for (const ActionItem *item : items)
        out << item->caption();
    return out;
}

} // namespace

class TestUnitMenus : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void editMenuEntries_data();
    void editMenuEntries();
    void freeUnitNumber_data();
    void freeUnitNumber();
    void editMenuActions_data();
    void editMenuActions();
    void addUnitMissingWhenColoursRunOut();
    void unitColours();
    void unitEditMenuEntries();
    void unitEditMenuActions_data();
    void unitEditMenuActions();
    void invalidateNamesTheUnitNotTheSelection();
    void menuPushButtonLook();

private:
    // The current channel gets these units and, when selected is not empty,
    // a spike slice of six spikes (ids 100..105) with those records selected.
    void setUp(const QVector<int> &units, const QVector<int> &selected, quint64 invalid = 0);
    // Read fresh from the channel row on each call, so it sees the accumulator that setUp
    // installed.
    FeaturesAccum features() const { return ChannelRows::get(Ch, ColFeatures).value<FeaturesAccum>(); }

    // One Edit per UnitAssignment the observer saw; init clears it before each test.
    QVector<Edit> m_edits;
};

void TestUnitMenus::initTestCase()
{
    SpikeProxyModel::setFileAccess(nullptr); // the dispatcher's jobs find no file and change nothing
    SpikeProxyModel::instance();
}

void TestUnitMenus::init()
{
    m_edits.clear();
    // Records each edit a menu makes, then connects its three signals so that everything it emits
    // is appended as text to that edit's entry.
    UnitMenuEdit::setObserver([this](UnitAssignment &edit, int unit, int mode, UnitOperation op, int deleted) {
        m_edits.append({unit, mode, int(op), deleted, {}});
        // The lambdas capture the index rather than a reference, because later appends can
        // reallocate m_edits and move the entry.
        const int at = m_edits.size() - 1;
        // The edit is the context object, so each connection ends when the edit is destroyed.
        connect(&edit, &UnitAssignment::unitChangedForSelection, &edit,
                [this, at](QVector<quint32> ids, int u, UnitOperation o) {
                    QStringList texts;
                    for (quint32 id : ids)
                        texts << QString::number(id);
                    // Gives lines such as "selection 101,103 -> 4 op 0": the ids joined by commas,
                    // then the target unit and the operation as an int.
                    m_edits[at].signalLines << QStringLiteral("selection %1 -> %2 op %3")
                                                   .arg(texts.join(QLatin1Char(',')))
                                                   .arg(u)
                                                   .arg(int(o));
                });
        connect(&edit, &UnitAssignment::unitUpdated, &edit, [this, at](int d, int u, UnitOperation o) {
            m_edits[at].signalLines << QStringLiteral("updated %1 -> %2 op %3").arg(d).arg(u).arg(int(o));
        });
        connect(&edit, &UnitAssignment::applyManualSort, &edit, [this, at](int channel) {
            m_edits[at].signalLines << QStringLiteral("manual %1").arg(channel);
        });
    });
    // Three fresh rows, with channel 1 made current because the menus read the current channel.
    ChannelRows::reset(3);
    ChannelConfigModel::instance()->slotRowChanged(Ch);
    QCOMPARE(ChannelConfigModel::instance()->currentChannel(), Ch);
}

void TestUnitMenus::cleanup()
{
    // The observer is cleared so no lambda holding this outlives the test; pending events and pool
    // jobs finish before the next init resets the rows.
    UnitMenuEdit::setObserver({});
    QCoreApplication::processEvents();
    QThreadPool::globalInstance()->waitForDone();
}

void TestUnitMenus::setUp(const QVector<int> &units, const QVector<int> &selected, quint64 invalid)
{
    // The units are given in every case; the features slice is built only when something is
    // selected.
    ChannelRows::giveUnits(Ch, units);
    if (!selected.isEmpty()) {
        FeaturesAccum f(new AccumulatorDataWfs);
        std::vector<SpikeRecord> records(6);
        for (int i = 0; i < 6; ++i)
            records[size_t(i)].spikeIndex = 100 + i;
        f->setRecords(records);
        f->setSelection(selected);
        ChannelRows::set(Ch, ColFeatures, QVariant::fromValue(f));
    }
    // The invalid count is always written, 0 by default, so a Revalidate entry appears only when a
    // row asks for it.
    ChannelRows::set(Ch, ColInvalidWaveforms, invalid);
}

void TestUnitMenus::editMenuEntries_data()
{
    QTest::addColumn<QVector<int>>("units");
    QTest::addColumn<bool>("selection");
    QTest::addColumn<quint64>("invalid");
    QTest::addColumn<int>("mode");
    QTest::addColumn<QStringList>("main");      // after the "Delete Unit" entry
    QTest::addColumn<QStringList>("deletions"); // the "Delete Unit" submenu; empty: no such entry

    // With units {1, 2, 4} and a selection, Unsorted comes first, then one entry per unit, then
    // Add Unit and Invalidate.
    const QStringList unitEntries{"unsorted", "unit1", "unit2", "unit4", "addunit", "invalidate"};
    QTest::newRow("selection and units, mode 0")
        << QVector<int>{1, 2, 4} << true << quint64(0) << 0 << unitEntries
        << QStringList{"deleteunit1", "deleteunit2", "deleteunit4"};
    // A nonzero invalid count adds Revalidate after Invalidate.
    QTest::newRow("invalid waveforms add Revalidate")
        << QVector<int>{1, 2, 4} << true << quint64(3) << 0 << (unitEntries + QStringList{"revalidate"})
        << QStringList{"deleteunit1", "deleteunit2", "deleteunit4"};
    // Mode 1 drops both the Delete Unit submenu and Revalidate, even with invalid waveforms.
    QTest::newRow("lines mode: no whole-unit entries")
        << QVector<int>{1, 2, 4} << true << quint64(3) << 1 << unitEntries << QStringList();
    QTest::newRow("no units: Add Unit and Invalidate only")
        << QVector<int>{} << true << quint64(0) << 0 << QStringList{"addunit", "invalidate"} << QStringList();
    // Without a selection only the whole-unit entries are left: Revalidate and the deletions.
    QTest::newRow("no selection: only whole-unit entries")
        << QVector<int>{1, 2} << false << quint64(2) << 0 << QStringList{"revalidate"}
        << QStringList{"deleteunit1", "deleteunit2"};
    QTest::newRow("no selection, lines mode: empty")
        << QVector<int>{1, 2} << false << quint64(2) << 1 << QStringList() << QStringList();
    // Unit 0 in the list adds no entry beyond the leading Unsorted, and has no deletion entry.
    QTest::newRow("unsorted unit is never an entry of its own")
        << QVector<int>{0, 3} << true << quint64(0) << 0
        << QStringList{"unsorted", "unit3", "addunit", "invalidate"} << QStringList{"deleteunit3"};
}

void TestUnitMenus::editMenuEntries()
{
    QFETCH(QVector<int>, units);
    QFETCH(bool, selection);
    QFETCH(quint64, invalid);
    QFETCH(int, mode);
    QFETCH(QStringList, main);
    QFETCH(QStringList, deletions);
    // A selection, when the row asks for one, is records 1 and 3.
    setUp(units, selection ? QVector<int>{1, 3} : QVector<int>{}, invalid);

    QWidget view;
    EditMenu menu(&view, mode);
    QCOMPARE(menu.title(), QStringLiteral("Select Unit"));
    QCOMPARE(names(menu.entries()), main);
    QCOMPARE(names(menu.deleteEntries()), deletions);
    // deleteUnitEntry exists exactly when the deletion submenu has entries.
    QCOMPARE(menu.deleteUnitEntry() != nullptr, !deletions.isEmpty());
    QCOMPARE(menu.isEmpty(), main.isEmpty() && deletions.isEmpty());

    // The menu shows "Delete Unit" first, then the entries in order.
    QStringList shown;
    // The static cast takes every action in the menu to be an ActionItem.
    for (QAction *action : menu.actions())
        shown << static_cast<ActionItem *>(action)->name();
    QCOMPARE(shown, (deletions.isEmpty() ? QStringList() : QStringList{"deleteunit"}) + main);
    // Captions are checked only in rows with units {1, 2, 4} and a selection, where the first four
    // entries are the unit entries.
    if (selection && units.contains(4))
        QCOMPARE(captions(menu.entries()).mid(0, 4), (QStringList{"Unsorted", "Unit 1", "Unit 2", "Unit 4"}));
}

void TestUnitMenus::freeUnitNumber_data()
{
    QTest::addColumn<QVector<int>>("units");
    QTest::addColumn<int>("expected");
    // The expected value is the smallest positive number missing from the list, whatever its
    // order: {3, 1, 2, 5} gives 4, an empty list gives 1, and 0 is never returned.
    QTest::newRow("gap at 3") << QVector<int>{1, 2, 4} << 3;
    QTest::newRow("no gap") << QVector<int>{1, 2, 3} << 4;
    QTest::newRow("no units") << QVector<int>{} << 1;
    QTest::newRow("unsorted order") << QVector<int>{3, 1, 2, 5} << 4;
    QTest::newRow("1 missing") << QVector<int>{2, 3} << 1;
}

void TestUnitMenus::freeUnitNumber()
{
    QFETCH(QVector<int>, units);
    QFETCH(int, expected);
    QCOMPARE(EditMenu::freeUnitNumber(units), expected);
}

void TestUnitMenus::editMenuActions_data()
{
    QTest::addColumn<QVector<int>>("units");
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QVector<int>>("call"); // unit, mode, operation, deleted unit
    QTest::addColumn<QStringList>("signalLines");

    // Records 1 and 3 are selected: spikes 101 and 103.
    QTest::newRow("to Unsorted") << QVector<int>{1, 2, 4} << 0 << "unsorted" << QVector<int>{0, 0, 0, 0}
                                 << QStringList{"selection 101,103 -> 0 op 0"};
    QTest::newRow("to unit 4") << QVector<int>{1, 2, 4} << 0 << "unit4" << QVector<int>{4, 0, 0, 0}
                               << QStringList{"selection 101,103 -> 4 op 0"};
    QTest::newRow("Add Unit fills the gap") << QVector<int>{1, 2, 4} << 0 << "addunit" << QVector<int>{3, 0, 0, 0}
                                            << QStringList{"selection 101,103 -> 3 op 0"};
    QTest::newRow("Add Unit without units makes unit 1")
        << QVector<int>{} << 0 << "addunit" << QVector<int>{1, 0, 0, 0} << QStringList{"selection 101,103 -> 1 op 0"};
    // Invalidating the selection targets unit -1 with operation 2.
    QTest::newRow("Invalidate the selection") << QVector<int>{1, 2} << 0 << "invalidate"
                                              << QVector<int>{-1, 0, 2, 0}
                                              << QStringList{"selection 101,103 -> -1 op 2"};
    // Revalidate and Delete Unit act on whole units, so they emit unitUpdated instead, with
    // operations 3 and 1; a deletion moves the deleted unit into 0.
    QTest::newRow("Revalidate") << QVector<int>{1, 2} << 0 << "revalidate" << QVector<int>{0, 0, 3, 0}
                                << QStringList{"updated 0 -> 0 op 3"};
    QTest::newRow("Delete Unit 2") << QVector<int>{1, 2, 4} << 0 << "deleteunit2" << QVector<int>{0, 0, 1, 2}
                                   << QStringList{"updated 2 -> 0 op 1"};
    // In mode 1 the edit goes to unit 2 with mode 1, and only applyManualSort for channel 1 is
    // emitted.
    QTest::newRow("lines mode gives the lines to the unit")
        << QVector<int>{1, 2} << 1 << "unit2" << QVector<int>{2, 1, 0, 0} << QStringList{"manual 1"};
}

void TestUnitMenus::editMenuActions()
{
    QFETCH(QVector<int>, units);
    QFETCH(int, mode);
    QFETCH(QString, entry);
    QFETCH(QVector<int>, call);
    QFETCH(QStringList, signalLines);
    // An invalid count of 5 makes the Revalidate entry exist for its row.
    setUp(units, {1, 3}, 5);

    QWidget view;
    auto *menu = new EditMenu(&view, mode);
    ActionItem *item = nullptr;
    // Searches the main entries and the Delete Unit submenu; if a name occurred twice the last
    // match would be used.
    for (ActionItem *a : menu->entries() + menu->deleteEntries())
        if (a->name() == entry)
            item = a;
    QVERIFY2(item, qPrintable(entry));
    // assignmentMade starts false and is set by the triggered entry.
    QVERIFY(!menu->assignmentMade);
    // Calling the slot directly runs what a click on the entry runs, without showing the menu.
    item->slotTriggered(false);

    QCOMPARE(m_edits.size(), 1);
    QCOMPARE((QVector<int>{m_edits[0].unit, m_edits[0].mode, m_edits[0].operation, m_edits[0].deleted}), call);
    QCOMPARE(m_edits[0].signalLines, signalLines);
    QVERIFY(menu->assignmentMade);
    // Whichever entry was chosen, the channel's waveform selection ends up empty.
    QVERIFY(features()->selectedSpikes().isEmpty());
    delete menu;
}

void TestUnitMenus::addUnitMissingWhenColoursRunOut()
{
    const int colourCount = ConfigModel::instance()->unitColors().size();
    QVERIFY(colourCount > 2);
    QVector<int> units;
    // Units 1 to colourCount - 1; with these, Add Unit is still offered.
    for (int n = 1; n < colourCount; ++n)
        units << n;
    // Record 0 is selected so that the menu offers its unit entries at all.
    setUp(units, {0});
    QWidget view;
    {
        EditMenu menu(&view, 0);
        QVERIFY(names(menu.entries()).contains("addunit")); // one colour still free
    }
    // Adding unit colourCount straight to the accumulator makes Add Unit disappear while
    // Invalidate stays.
    ChannelRows::get(Ch, ColUnits).value<UnitAccum>()->ensureUnit(colourCount);
    EditMenu menu(&view, 0);
    QVERIFY(!names(menu.entries()).contains("addunit"));
    QVERIFY(names(menu.entries()).contains("invalidate"));
}

void TestUnitMenus::unitColours()
{
    const QList<QColor> colours = ConfigModel::instance()->unitColors();
    // A unit five places past the end of the colour list, to see the colour used when the list has
    // none for it.
    const int pastTheList = colours.size() + 5;
    setUp({2, pastTheList}, {0});
    QWidget view;
    EditMenu menu(&view, 0);
    QCOMPARE(menu.entries().at(0)->colour(), colours.at(0)); // Unsorted
    // Entry 1 is unit 2 and takes the colour at index 2; entry 2 is the unit past the list and is
    // dark grey.
    QCOMPARE(menu.entries().at(1)->colour(), colours.at(2));
    QCOMPARE(menu.entries().at(2)->colour(), QColor("darkgray"));
    QCOMPARE(menu.entries().last()->colour(), QColor("#FFFFFF")); // Invalidate
    QCOMPARE(menu.deleteUnitEntry()->colour(), QColor("#FFFFFF"));
    // Entry 1 of the deletion submenu is the unit past the list, also dark grey.
    QCOMPARE(menu.deleteEntries().at(1)->colour(), QColor("darkgray"));
}

void TestUnitMenus::unitEditMenuEntries()
{
    setUp({2, 5, 7}, {});
    QWidget row;
    {
        UnitEditMenu menu(&row, 5);
        // UnitEditMenu is built for unit 5; it always offers Invalidate, Delete and Combine With.
        QCOMPARE(names(menu.entries()), (QStringList{"invalidate", "delete", "combinewith"}));
        QCOMPARE(captions(menu.entries()), (QStringList{"Invalidate", "Delete", "Combine With..."}));
        // The combine submenu lists the channel's other units, 2 and 7, but never unit 5 itself.
        QCOMPARE(names(menu.combineEntries()), (QStringList{"combinewith2", "combinewith7"}));
        // Indices are positions in the unit list, which still counts unit 5.
        QCOMPARE(menu.combineEntries().at(1)->index(), 2);
        QVERIFY(menu.combineEntry()->menu());
        QCOMPARE(menu.combineEntry()->menu()->actions().size(), 2);
    }
    // Rows are reset and channel 1 made current again before the channel gets unit 5 alone.
    ChannelRows::reset(3);
    ChannelConfigModel::instance()->slotRowChanged(Ch);
    setUp({5}, {});
    UnitEditMenu only(&row, 5);
    // Combine With is still there with no other unit, and its submenu holds nothing.
    QVERIFY(only.combineEntry()); // present, and empty
    QVERIFY(only.combineEntries().isEmpty());
}

void TestUnitMenus::unitEditMenuActions_data()
{
    QTest::addColumn<int>("unit");
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QVector<int>>("call");
    QTest::addColumn<QStringList>("signalLines");
    // In these rows the higher-numbered unit merges into the lower one (5 into 2, 7 into 5), while
    // Unsorted merges into the unit chosen, 0 into 3.
    QTest::newRow("delete unit 5") << 5 << "delete" << QVector<int>{0, 0, 1, 5} << QStringList{"updated 5 -> 0 op 1"};
    QTest::newRow("5 combined with 2 merges 5 into 2")
        << 5 << "combinewith2" << QVector<int>{2, 0, 1, 5} << QStringList{"updated 5 -> 2 op 1"};
    QTest::newRow("5 combined with 7 merges 7 into 5")
        << 5 << "combinewith7" << QVector<int>{5, 0, 1, 7} << QStringList{"updated 7 -> 5 op 1"};
    QTest::newRow("Unsorted combined with 3 moves the unsorted spikes into 3")
        << 0 << "combinewith3" << QVector<int>{3, 0, 1, 0} << QStringList{"updated 0 -> 3 op 1"};
}

void TestUnitMenus::unitEditMenuActions()
{
    QFETCH(int, unit);
    QFETCH(QString, entry);
    QFETCH(QVector<int>, call);
    QFETCH(QStringList, signalLines);
    // Units 2, 3, 5 and 7, with no selection, so only whole-unit signals can appear.
    setUp({2, 3, 5, 7}, {});
    QWidget row;
    UnitEditMenu menu(&row, unit);
    ActionItem *item = nullptr;
    // Searches the main entries and the combine submenu for the row's entry.
    for (ActionItem *a : menu.entries() + menu.combineEntries())
        if (a->name() == entry)
            item = a;
    QVERIFY2(item, qPrintable(entry));
    item->slotTriggered(false);
    QCOMPARE(m_edits.size(), 1);
    QCOMPARE((QVector<int>{m_edits[0].unit, m_edits[0].mode, m_edits[0].operation, m_edits[0].deleted}), call);
    QCOMPARE(m_edits[0].signalLines, signalLines);
}

void TestUnitMenus::invalidateNamesTheUnitNotTheSelection()
{
    // A view left waveforms 0 and 4 selected: invalidating unit 3 from its
    // menu must invalidate unit 3, not those waveforms.
    setUp({1, 3}, {0, 4});
    QWidget row;
    UnitEditMenu menu(&row, 3);
    // Entry 0 is Invalidate; it emits unitUpdated with unit 3 as both source and target and
    // operation 2, and no selection signal.
    menu.entries().at(0)->slotTriggered(false);
    QCOMPARE(m_edits.size(), 1);
    QCOMPARE(m_edits[0].signalLines, QStringList{"updated 3 -> 3 op 2"});
}

void TestUnitMenus::menuPushButtonLook()
{
    // A flat colour (no gradient change from dark) shows where the caption starts.
    QWidget parent;
    parent.resize(200, 40);
    // Two buttons with the same caption and different colours share one geometry; grab() renders
    // each button on its own.
    MenuPushButton white(QStringLiteral("Iiii"), QColor("#FFFFFF"), &parent);
    white.setGeometry(0, 0, 160, 24);
    MenuPushButton blue(QStringLiteral("Iiii"), QColor("#2040C0"), &parent);
    blue.setGeometry(0, 0, 160, 24);
    // Away from the buttons, which are not shown and so lie at the screen's origin.
    QCursor::setPos(QGuiApplication::primaryScreen()->geometry().bottomRight() - QPoint(5, 5));
    // QTRY_VERIFY waits until the cursor has moved past x 300, beyond the 200-wide parent.
    QTRY_VERIFY(QCursor::pos().x() > 300);
    for (MenuPushButton *button : {&white, &blue}) {
        const QImage image = button->grab().toImage();
        // Outline black; the top row under the outline is the base colour.
        QCOMPARE(QColor(image.pixel(0, 12)), QColor(Qt::black));
        const QColor top(image.pixel(80, 1));
        const QColor base = button->colour();
        // The summed channel difference between the top row and the base colour must stay under
        // 30.
        QVERIFY2(qAbs(top.red() - base.red()) + qAbs(top.green() - base.green()) + qAbs(top.blue() - base.blue()) < 30,
                 qPrintable(top.name()));
        // Column 2 is the reference: the scan finds the first column from 1 to 39 where any row
        // from 4 to 19 is more than 30 grey levels darker than column 2 in that row.
        int firstDark = -1;
        for (int x = 1; x < 40 && firstDark < 0; ++x)
            for (int y = 4; y < 20; ++y)
                if (qGray(image.pixel(2, y)) - qGray(image.pixel(x, y)) > 30) {
                    firstDark = x;
                    break;
                }
        // The caption must begin at column 5, 6 or 7, for both colours alike.
        QVERIFY2(firstDark >= 5 && firstDark <= 7, qPrintable(QString::number(firstDark)));
    }
}

// QTEST_MAIN creates a full application object, which the menus and buttons need.
QTEST_MAIN(TestUnitMenus)
#include "tst_unitmenus.moc"
