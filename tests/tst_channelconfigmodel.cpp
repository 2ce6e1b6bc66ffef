// The channel model as the rest of the system sees it: merged reads over the
// selection, selection-wide edits, the current channel, the group value of
// column 0, the window setters, job results and the order of its signals.
#include "model/ChannelConfigModel.h"
#include "model/ConfigModel.h"
#include "model/EditLinesData.h"
#include "model/GroupSelection.h"
#include "model/UnitSet.h"

#include <QMetaMethod>
#include <QtTest>

// Records the names of the model's signals in the order they are emitted;
// dataChanged is written with its range as "dataChanged r0,c0-r1,c1".
class SignalRecorder : public QObject
{
    Q_OBJECT
public:
    // Each signal declared by the model's own class is connected to record(); methodOffset skips
    // the signals inherited from QAbstractItemModel. dataChanged is one of those inherited
    // signals, so it gets its own connection that writes the range, and each emission appears
    // exactly once in names.
    explicit SignalRecorder(ChannelConfigModel *model)
    {
        const QMetaObject *mo = model->metaObject();
        // The slot is looked up by its normalized signature, so the QMetaMethod overload of
        // connect can pair it with each signal in the loop.
        const QMetaMethod slot = metaObject()->method(metaObject()->indexOfSlot("record()"));
        for (int i = mo->methodOffset(); i < mo->methodCount(); ++i)
            if (mo->method(i).methodType() == QMetaMethod::Signal)
                connect(model, mo->method(i), this, slot);
        connect(model, &QAbstractItemModel::dataChanged, this,
                [this](const QModelIndex &a, const QModelIndex &b, const QVector<int> &roles) {
                    // Every dataChanged the model emits must list only the display role; any other
                    // roles vector fails the running test.
                    QCOMPARE(roles, QVector<int>{Qt::DisplayRole});
                    names << QStringLiteral("dataChanged %1,%2-%3,%4")
                                 .arg(a.row())
                                 .arg(a.column())
                                 .arg(b.row())
                                 .arg(b.column());
                });
    }
    // The emission log, in order; tests clear it between steps so each step is checked on its own.
    QStringList names;

public slots:
    // senderSignalIndex maps back to the emitting signal, and name() gives it without parameters,
    // for example "currentChannelChanged".
    void record() { names << QString::fromLatin1(sender()->metaObject()->method(senderSignalIndex()).name()); }
};

// Every test runs against the same model instance, so init and cleanup reset the shared state
// between tests.
class TestChannelConfigModel : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void mergedReadsOverSelection();
    void sortFeaturesMerge();
    void selectionWideEditReachesSelectedOnly();
    void sortFeaturesPairEdit();
    void slotRowChangedOrder();
    void slotRowChangedIgnoresUnusableRows_data();
    void slotRowChangedIgnoresUnusableRows();
    void selectionWideEditOrder();
    void symmetricEditAnnouncesCellsOnly();
    void notDisplayedChannelRaisesNoEvents();
    void columnZeroEditAnnouncedBySignalsOnly();
    void followTableSelection();
    void createChannels();
    void groupSelectionRead_data();
    void groupSelectionRead();
    void groupSelectionWrite();
    void headerAndFlags();
    void resultsOnlyForCurrentChannel();
    void metaTypesRegisteredByName_data();
    void metaTypesRegisteredByName();
    void channelEventScope();
    void spikeTimeline();
    void initTimeWindow();
    void storeEditLines();
    void staleCallsIgnored();
    void moveCurrentSliceAndPreferences();

private:
    QModelIndex idx(int row, int column) const { return m->index(row, column); }
    // Passes an empty "before" list, so only the rows given are reported as newly selected.
    void select(QList<int> rows)
    {
        QList<int> none;
        m->slotSelectionChanged(rows, none);
    }
    // Reads the stored value of one cell as an unsigned number; the user role is never merged over
    // the selection.
    quint64 raw(int row, int column) const { return m->data(idx(row, column), Qt::UserRole).toULongLong(); }
    void setRaw(int row, int column, const QVariant &v) { m->setData(idx(row, column), v, Qt::UserRole); }
    // Counts the rows whose displayed flag is set; the tests expect exactly one of them, the
    // current channel.
    int displayedRows() const
    {
        int n = 0;
        for (int r = 0; r < m->rowCount(); ++r)
            n += m->data(idx(r, ColDisplayed), Qt::UserRole).toInt();
        return n;
    }

    // The shared model, fetched again in each init.
    ChannelConfigModel *m = nullptr;
};

// The model is a process-wide instance, so each test first empties it and then builds six channels
// at 30000 samples per second. Every row and column number below assumes this layout.
void TestChannelConfigModel::init()
{
    m = ChannelConfigModel::instance();
    m->clear();
    m->createChannels(6, 30000);
}

void TestChannelConfigModel::cleanup()
{
    // The preferences object is shared as well. The two display counts changed in
    // moveCurrentSliceAndPreferences are put back, so later tests see a 3600000-sample window and
    // 10000 spikes.
    ConfigModel *prefs = ConfigModel::instance();
    prefs->setData(prefs->index(0, ConfigModel::NumberSamplesToDisplay), QStringLiteral("3600000"));
    prefs->setData(prefs->index(0, ConfigModel::NumberSpikesToDisplay), QStringLiteral("10000"));
}

void TestChannelConfigModel::mergedReadsOverSelection()
{
    select({2, 5});
    setRaw(2, ColHpOrder, 4);
    setRaw(5, ColHpOrder, 6);
    // Rows 2 and 5 are both selected and hold 4 and 6, so the merged display value and the merged
    // edit value are both an empty string.
    QCOMPARE(m->data(idx(2, ColHpOrder), Qt::DisplayRole), QVariant(QString()));
    QCOMPARE(m->data(idx(5, ColHpOrder), Qt::EditRole), QVariant(QString()));
    // An unselected row shows its own value; the raw role is never merged.
    setRaw(3, ColHpOrder, 8);
    QCOMPARE(m->data(idx(3, ColHpOrder), Qt::DisplayRole).toString(), QStringLiteral("8"));
    QCOMPARE(raw(2, ColHpOrder), quint64(4));
    // Equal values merge to the common one; other roles give the first channel's.
    setRaw(5, ColHpOrder, 4);
    QCOMPARE(m->data(idx(2, ColHpOrder), Qt::DisplayRole).toString(), QStringLiteral("4"));
    // Row 5's filter now differs from row 2's untouched filter, so the filter column reads empty
    // for the selection.
    setRaw(5, ColHpFilter, 3);
    QCOMPARE(m->data(idx(5, ColHpFilter), Qt::EditRole), QVariant(QString()));
    // Only selection-wide columns merge.
    setRaw(2, ColMaxShift, 5);
    // Row 2 shows its own 5, although row 5 is also selected and was never set.
    QCOMPARE(m->data(idx(2, ColMaxShift), Qt::DisplayRole).toString(), QStringLiteral("5"));
}

void TestChannelConfigModel::sortFeaturesMerge()
{
    // With no selection the column reads as a pair of zero masks.
    QCOMPARE(m->data(idx(1, ColSortFeatures), Qt::DisplayRole).toList(), (QVariantList{0u, 0u}));
    select({1, 4});
    setRaw(1, ColSortFeatures, 7u);
    setRaw(4, ColSortFeatures, 12u);
    setRaw(2, ColSortFeatures, 1024u); // not selected: not part of the merge
    // AND then OR of the selected masks, whatever row is asked.
    QCOMPARE(m->data(idx(0, ColSortFeatures), Qt::EditRole).toList(), (QVariantList{4u, 15u}));
    // Worked example: masks 7 (0111) and 12 (1100) give an AND of 4 and an OR of 15. Row 2 is not
    // selected yet reads the same pair, while its user role still holds its own 1024.
    QCOMPARE(m->data(idx(2, ColSortFeatures), Qt::DisplayRole).toList(), (QVariantList{4u, 15u}));
    QCOMPARE(m->data(idx(2, ColSortFeatures), Qt::UserRole), QVariant(1024u));
}

void TestChannelConfigModel::selectionWideEditReachesSelectedOnly()
{
    select({1, 3});
    // The recorder is created after the selection, so it logs only the edits.
    SignalRecorder rec(m);
    // Row 2 is not selected, yet the edit reaches rows 1 and 3 (filter value 3) and leaves row 2
    // at 1. A single dataChanged covers column 10 for all six rows.
    QVERIFY(m->setData(idx(2, ColHpFilter), QStringLiteral("Bessel"), Qt::EditRole));
    QCOMPARE(raw(1, ColHpFilter), quint64(3));
    QCOMPARE(raw(3, ColHpFilter), quint64(3));
    QCOMPARE(raw(2, ColHpFilter), quint64(1));
    QCOMPARE(rec.names, QStringList{"dataChanged 0,10-5,10"});

    rec.names.clear();
    // A user-role write changes only the row it addresses, here row 2 to 2, but is still announced
    // over the whole column.
    QVERIFY(m->setData(idx(2, ColHpFilter), 2, Qt::UserRole));
    QCOMPARE(raw(2, ColHpFilter), quint64(2));
    QCOMPARE(raw(1, ColHpFilter), quint64(3));
    QCOMPARE(rec.names, QStringList{"dataChanged 0,10-5,10"});

    rec.names.clear();
    // A display-role write of an empty string returns true but leaves HpOrder at 4. Like the
    // check-state write after it, it raises no signal. A write to an invalid index returns false.
    QVERIFY(m->setData(idx(1, ColHpOrder), QString(), Qt::DisplayRole));
    QCOMPARE(raw(1, ColHpOrder), quint64(4));
    QVERIFY(m->setData(idx(1, ColArtifacts), int(Qt::PartiallyChecked), Qt::CheckStateRole));
    QVERIFY(!m->setData(QModelIndex(), 5, Qt::UserRole));
    QCOMPARE(rec.names, QStringList());
}

void TestChannelConfigModel::sortFeaturesPairEdit()
{
    // Row 1 becomes current, which decides which row takes the first value of the pair below.
    m->slotRowChanged(1);
    select({1, 3});
    setRaw(1, ColSortFeatures, 7u);
    setRaw(3, ColSortFeatures, 12u);
    setRaw(2, ColSortFeatures, 1u);
    SignalRecorder rec(m);
    // Set bit 4 everywhere, keep all but bit 2; the current channel takes a itself.
    QVERIFY(m->setData(idx(0, ColSortFeatures), QVariantList{16u, ~4u}, Qt::EditRole));
    QCOMPARE(raw(3, ColSortFeatures), quint64(24));
    QCOMPARE(raw(1, ColSortFeatures), quint64(16));
    QCOMPARE(raw(2, ColSortFeatures), quint64(1));
    QCOMPARE(rec.names, (QStringList{"sortFeaturesChanged", "dataChanged 0,29-5,29"}));
}

void TestChannelConfigModel::slotRowChangedOrder()
{
    m->slotRowChanged(0);
    QCOMPARE(m->currentChannel(), 0);
    SignalRecorder rec(m);
    QSignalSpy current(m, &ChannelConfigModel::currentChannelChanged);
    QSignalSpy page(m, &ChannelConfigModel::wizardPageChanged);
    QSignalSpy state(m, &ChannelConfigModel::channelStateChanged);
    QSignalSpy undo(m, &ChannelConfigModel::setUndoEnabled);
    // The new current channel's timeline start, 4200, is expected back as the value of its refresh
    // request.
    setRaw(2, ColTimelineStart, 4200);
    rec.names.clear();

    // The order below is the contract. First the old row 0's single cell, then the
    // current-channel, page, selection, state and slice signals, then the whole new row 2 (columns
    // 0 to 79), then undo and redo enabling.
    m->slotRowChanged(2);
    QCOMPARE(rec.names, (QStringList{"dataChanged 0,76-0,76", "currentChannelChanged", "wizardPageChanged",
                                     "channelSelectionChanged", "channelStateChanged", "timeSliceChanged",
                                     "dataChanged 2,0-2,79", "setUndoEnabled", "setRedoEnabled"}));
    QCOMPARE(current.takeFirst(), QVariantList{2});
    QCOMPARE(page.first().at(0).toInt(), 2);
    QCOMPARE(page.first().at(1).value<WizardPage>(), PageDetect);
    QCOMPARE(state.first().at(0).toInt(), 2);
    QCOMPARE(state.first().at(1).value<ChannelState>(), StateSelected);
    // Undo is switched off when the current channel changes.
    QCOMPARE(undo.first().at(0).toBool(), false);
    QCOMPARE(m->currentChannel(), 2);
    QCOMPARE(displayedRows(), 1);
    QCOMPARE(raw(2, ColDisplayed), quint64(1));
    // The refresh of the new current channel starts at once.
    ProcessRequest started;
    // currentRequest reports whether a request for the channel is in progress and, when given a
    // pointer, copies it out.
    QVERIFY(m->currentRequest(2, &started));
    QCOMPARE(started, (ProcessRequest{8, 4200, 0}));
    QVERIFY(m->currentRequest(0, nullptr)); // its own refresh from becoming current, not yet ended
}

void TestChannelConfigModel::slotRowChangedIgnoresUnusableRows_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("state");
    // -1 and 6 lie outside the six rows, and rows in state 2 or 3 are busy. Each case must leave
    // channel 1 current and displayed, with no signal.
    QTest::newRow("negative") << -1 << 0;
    QTest::newRow("row count") << 6 << 0;
    QTest::newRow("detecting") << 3 << 2;
    QTest::newRow("sorting") << 3 << 3;
}

void TestChannelConfigModel::slotRowChangedIgnoresUnusableRows()
{
    QFETCH(int, row);
    QFETCH(int, state);
    m->slotRowChanged(1);
    // Row 6 has no cell to write, so the state write is skipped for it.
    if (row < m->rowCount())
        setRaw(row, ColState, state);
    SignalRecorder rec(m);
    m->slotRowChanged(row);
    QCOMPARE(rec.names, QStringList());
    QCOMPARE(m->currentChannel(), 1);
    QCOMPARE(raw(1, ColDisplayed), quint64(1));
}

void TestChannelConfigModel::selectionWideEditOrder()
{
    m->slotRowChanged(1);
    // "before" already holds row 1, so only row 3 counts as newly selected.
    QList<int> now = {1, 3}, before = {1};
    m->slotSelectionChanged(now, before);
    SignalRecorder rec(m);
    QSignalSpy filtering(m, &ChannelConfigModel::filteringChanged);
    QSignalSpy energy(m, &ChannelConfigModel::signalEnergyTypeChanged);
    // The edit goes through row 4, which is not selected. filteringChanged names the current
    // channel 1, and the column-10 dataChanged follows it.
    QVERIFY(m->setData(idx(4, ColHpFilter), QStringLiteral("Bessel"), Qt::EditRole));
    QCOMPARE(rec.names, (QStringList{"filteringChanged", "dataChanged 0,10-5,10"}));
    QCOMPARE(filtering.takeFirst(), QVariantList{1});

    // Signal energy on: both channels switch, the current one's events come last.
    rec.names.clear();
    // Both selected rows take threshold value 3 while row 4 keeps 0. Row 1's column 17 is
    // announced alone, before the whole column 14.
    QVERIFY(m->setData(idx(4, ColSe), QStringLiteral("SignalEnergy"), Qt::EditRole));
    QCOMPARE(rec.names, (QStringList{"thresholdTypeChanged", "dataChanged 1,17-1,17", "signalEnergyTypeChanged",
                                     "dataChanged 0,14-5,14"}));
    QCOMPARE(energy.takeFirst(), QVariantList{1});
    QCOMPARE(raw(3, ColThreshold), quint64(3));
    QCOMPARE(raw(1, ColThreshold), quint64(3));
    QCOMPARE(raw(4, ColThreshold), quint64(0));
}

void TestChannelConfigModel::symmetricEditAnnouncesCellsOnly()
{
    m->slotRowChanged(1);
    QList<int> now = {1, 3}, before = {1};
    m->slotSelectionChanged(now, before);
    // Symmetry is turned on for both selected rows before recording starts, so only the threshold
    // edit is logged.
    QVERIFY(m->setData(idx(1, ColSymetrical), QStringLiteral("true"), Qt::EditRole));
    SignalRecorder rec(m);
    QSignalSpy slider(m, &ChannelConfigModel::sliderChanged);
    // Setting T1 to -60 mirrors T2 to 60 on rows 1 and 3. The signals are two slider changes for
    // the current channel and single-cell dataChanged for row 1's columns 20 and 21, not whole
    // columns.
    QVERIFY(m->setData(idx(1, ColT1), -60, Qt::EditRole));
    QCOMPARE(rec.names, (QStringList{"sliderChanged", "sliderChanged", "dataChanged 1,20-1,20",
                                     "dataChanged 1,21-1,21"}));
    QCOMPARE(slider.at(0).at(1).value<SliderType>(), SliderT1);
    QCOMPARE(slider.at(1).at(1).value<SliderType>(), SliderT2);
    QCOMPARE(m->data(idx(3, ColT2), Qt::UserRole).toLongLong(), qint64(60));
    QCOMPARE(m->data(idx(1, ColT2), Qt::UserRole).toLongLong(), qint64(60));
}

void TestChannelConfigModel::notDisplayedChannelRaisesNoEvents()
{
    m->slotRowChanged(0);
    QList<int> now = {3}, before = {0};
    m->slotSelectionChanged(now, before);
    SignalRecorder rec(m);
    // Row 3 is selected but not displayed. The edit is stored and announced only by the column
    // dataChanged, with no filteringChanged and no queued request.
    QVERIFY(m->setData(idx(3, ColHpFilter), QStringLiteral("Bessel"), Qt::EditRole));
    QCOMPARE(raw(3, ColHpFilter), quint64(3));
    QCOMPARE(rec.names, QStringList{"dataChanged 0,10-5,10"});
    QVERIFY(m->waitingRequests(3).isEmpty());
}

void TestChannelConfigModel::columnZeroEditAnnouncedBySignalsOnly()
{
    SignalRecorder rec(m);
    QSignalSpy state(m, &ChannelConfigModel::channelStateChanged);
    // Raw state 1 reads back as StateSelected. The change is told through the two channel signals,
    // with no dataChanged.
    QVERIFY(m->setData(idx(4, ColState), 1, Qt::UserRole));
    QCOMPARE(rec.names, (QStringList{"channelSelectionChanged", "channelStateChanged"}));
    QCOMPARE(state.first().at(0).toInt(), 4);
    QCOMPARE(state.first().at(1).value<ChannelState>(), StateSelected);
}

void TestChannelConfigModel::followTableSelection()
{
    select({2, 4});
    SignalRecorder rec(m);
    QSignalSpy state(m, &ChannelConfigModel::channelStateChanged);
    QList<int> now = {1, 2}, before = {2, 4};
    // Row 2 stays selected, row 1 joins and row 4 leaves. The added row is announced before the
    // removed one, and then one dataChanged spans row 0's columns 0 to 79.
    m->slotSelectionChanged(now, before);
    QCOMPARE(rec.names, (QStringList{"channelSelectionChanged", "channelStateChanged", "channelSelectionChanged",
                                     "channelStateChanged", "dataChanged 0,0-0,79"}));
    QCOMPARE(state.at(0), (QVariantList{1, QVariant::fromValue(StateSelected)}));
    QCOMPARE(state.at(1), (QVariantList{4, QVariant::fromValue(StateIdle)}));
    // Row 2's stored state is still 1, because it was selected both before and after.
    QCOMPARE(raw(2, ColState), quint64(1));
}

void TestChannelConfigModel::createChannels()
{
    m->clear();
    QCOMPARE(m->rowCount(), 0);
    QSignalSpy reset(m, &QAbstractItemModel::modelReset);
    // Building the rows gives exactly one modelReset.
    m->createChannels(4, 30000);
    QCOMPARE(reset.count(), 1);
    QCOMPARE(m->rowCount(), 4);
    for (int r = 0; r < 4; ++r) {
        QCOMPARE(m->data(idx(r, ColLabel), Qt::DisplayRole).toString(), QStringLiteral("Channel%1").arg(r + 1));
        QCOMPARE(raw(r, ColSampleRate), quint64(30000));
        // At 30000 the cut-off and its limit both stay 250. In tst_channeldata a rate equal to the
        // current one is not a change, so the limit is not recomputed.
        QCOMPARE(raw(r, ColCutoffFreq), quint64(250));
        QCOMPARE(raw(r, ColMaxCutoffFreq), quint64(250));
    }
    setRaw(0, ColHpOrder, 9);
    // Growing to six rows keeps row 0's HpOrder of 9 and only appends rows. Asking for three rows
    // afterwards removes none.
    m->createChannels(6, 30000);
    QCOMPARE(m->rowCount(), 6);
    QCOMPARE(m->data(idx(5, ColLabel), Qt::DisplayRole).toString(), QStringLiteral("Channel6"));
    QCOMPARE(raw(0, ColHpOrder), quint64(9));
    m->createChannels(3, 30000);
    QCOMPARE(m->rowCount(), 6);

    m->clear();
    m->createChannels(2, 40000);
    // A rate of 40000 gives a limit of 40000 / 2 * 9 / 10 = 18000, while the cut-off keeps 250.
    // The root timestamp resolution follows the rate.
    QCOMPARE(raw(1, ColMaxCutoffFreq), quint64(18000));
    QCOMPARE(raw(1, ColCutoffFreq), quint64(250));
    QCOMPARE(m->rootValue(RootData::KeyTimeStampResolution, Qt::UserRole).toUInt(), 40000u);
    QCOMPARE(m->currentChannel(), 0);
}

void TestChannelConfigModel::groupSelectionRead_data()
{
    QTest::addColumn<int>("groupSize");
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("label");
    QTest::addColumn<int>("storedSize");
    // Labels are one-based group numbers. With size 4, rows 0 to 3 are group 1 and rows 4 to 7 are
    // group 2, so row 5 gives "2" and row 3 gives "1". Size 1 gives row + 1, and size 0 is read as
    // 1.
    QTest::newRow("row 5 in groups of 4") << 4 << 5 << "2" << 4;
    QTest::newRow("row 3 in groups of 4") << 4 << 3 << "1" << 4;
    QTest::newRow("row 5 alone") << 1 << 5 << "6" << 1;
    QTest::newRow("group size 0 from a damaged session") << 0 << 5 << "6" << 1;
}

void TestChannelConfigModel::groupSelectionRead()
{
    QFETCH(int, groupSize);
    QFETCH(int, row);
    QFETCH(QString, label);
    QFETCH(int, storedSize);
    // setRootValue reports false here, yet the reads below show the group size in effect.
    QVERIFY(!m->setRootValue(RootData::KeyGroupSize, groupSize, Qt::UserRole));
    setRaw(row, ColState, 3);
    const GroupSelection g = qvariant_cast<GroupSelection>(m->data(idx(row, 0), ChannelConfigModel::GroupSelectionRole));
    QCOMPARE(g.groupLabel, label);
    QCOMPARE(g.groupSize, storedSize);
    QCOMPARE(g.state, 3);
    // Channel 0 is current after init, so these rows are not displayed and no row in the group is
    // marked.
    QCOMPARE(g.displayed, false);
    QCOMPARE(g.rowInGroup, -1);
    // Other columns answer the group role as the display role, unmerged.
    QCOMPARE(m->data(idx(row, ColHpOrder), ChannelConfigModel::GroupSelectionRole).toString(), QStringLiteral("4"));
}

void TestChannelConfigModel::groupSelectionWrite()
{
    m->slotRowChanged(0);
    // Row 2 is put in state 2, so it counts as busy for the write below.
    setRaw(2, ColState, 2);
    SignalRecorder rec(m);
    GroupSelection value;
    value.state = 1;
    value.displayed = true;
    value.rowInGroup = 3;
    value.groupLabel = QStringLiteral("x");

    // A busy channel keeps its state; only the current channel can be displayed.
    QVERIFY(m->setData(idx(2, 0), QVariant::fromValue(value), ChannelConfigModel::GroupSelectionRole));
    QCOMPARE(raw(2, ColState), quint64(2));
    QCOMPARE(raw(2, ColDisplayed), quint64(0));
    // Row 4 is idle, so it takes state 1 from the value. It is not displayed, because it is not
    // current.
    QVERIFY(m->setData(idx(4, 0), QVariant::fromValue(value), ChannelConfigModel::GroupSelectionRole));
    QCOMPARE(raw(4, ColState), quint64(1));
    QCOMPARE(raw(4, ColDisplayed), quint64(0));
    QCOMPARE(displayedRows(), 1);

    // The current channel takes the marked row from the value.
    value.rowInGroup = 2;
    // The current channel 0 takes rowInGroup 2 from the value. Its label is still derived from its
    // row, giving "1" rather than the value's "x".
    QVERIFY(m->setData(idx(0, 0), QVariant::fromValue(value), ChannelConfigModel::GroupSelectionRole));
    const GroupSelection g = qvariant_cast<GroupSelection>(m->data(idx(0, 0), ChannelConfigModel::GroupSelectionRole));
    QCOMPARE(g.rowInGroup, 2);
    QCOMPARE(g.groupLabel, QStringLiteral("1"));
    QCOMPARE(g.displayed, true);
    // None of these group-role writes emitted any signal, including the state changes.
    QCOMPARE(rec.names, QStringList());

    // A value of another type gives the default selection: idle, not displayed.
    QVERIFY(m->setData(idx(4, 0), QStringLiteral("junk"), ChannelConfigModel::GroupSelectionRole));
    // Row 4 goes from state 1 back to 0.
    QCOMPARE(raw(4, ColState), quint64(0));
}

void TestChannelConfigModel::headerAndFlags()
{
    // Column 3's title is padded with spaces. Column 0 has an empty title, and the vertical header
    // reads two spaces.
    QCOMPARE(m->headerData(3, Qt::Horizontal).toString(), QStringLiteral("  Units  "));
    QCOMPARE(m->headerData(0, Qt::Horizontal).toString(), QString());
    QCOMPARE(m->headerData(4, Qt::Vertical).toString(), QStringLiteral("  "));
    QVERIFY(!m->headerData(3, Qt::Horizontal, Qt::EditRole).isValid());
    // Columns run from 0 to 79, so column 80 is out of range, as row 6 is below.
    QVERIFY(!m->headerData(80, Qt::Horizontal).isValid());
    QCOMPARE(m->columnCount(), 80);
    // A cell has no children, because the model is a flat table.
    QCOMPARE(m->rowCount(idx(0, 0)), 0);
    QVERIFY(!m->parent(idx(2, 3)).isValid());
    QVERIFY(!m->index(6, 0).isValid());
    QVERIFY(!m->index(0, 80).isValid());

    // 35 is Qt's selectable (1), editable (2) and enabled (32) flags combined. The other columns
    // of row 0 report no flags at all.
    QCOMPARE(int(m->flags(idx(0, 0))), 35);
    QCOMPARE(int(m->flags(idx(0, 1))), 0);
    setRaw(1, ColState, 2);
    // A row in state 2, or one with the spike-file flag set, gets no flags in column 0.
    QCOMPARE(int(m->flags(idx(1, 0))), 0);
    setRaw(2, ColSdFileInit, true);
    QCOMPARE(int(m->flags(idx(2, 0))), 0);
}

void TestChannelConfigModel::resultsOnlyForCurrentChannel()
{
    // Only channel 1 is current, so deliveries for any other channel are dropped.
    m->slotRowChanged(1);
    QSignalSpy series(m, &ChannelConfigModel::timeseriesReady);
    QSignalSpy histogram(m, &ChannelConfigModel::histogramReady);
    QSignalSpy timestamps(m, &ChannelConfigModel::timestampsReady);
    RawDataAccum accum;
    accum.samples() = {1, 2, 3};
    m->deliverTimeseries(2, accum); // displayed or not, another channel gets nothing
    m->deliverTimeseries(1, accum);
    QCOMPARE(series.count(), 1);
    QCOMPARE(series.first().at(0).toUInt(), 1u);
    QCOMPARE(series.first().at(1).value<RawDataAccum>().data(), accum.data()); // shared, not copied

    HistogramDataAccum peaks;
    m->deliverHistogram(PeakHeightHistogram, 1, peaks);
    QCOMPARE(histogram.first().at(0).value<DisplayDataType>(), PeakHeightHistogram);
    // Timestamps carry a session generation, and the current generation is accepted.
    m->deliverTimestamps(1, {5, 9}, m->sessionGeneration());
    QCOMPARE(timestamps.first().at(1).value<QVector<quint32>>(), (QVector<quint32>{5, 9}));

    // A job of an older session, or after the model was emptied, reaches nobody.
    const quint64 old = m->sessionGeneration();
    // Clearing starts a new session, so the generation taken just before it is stale.
    m->clear();
    m->createChannels(3, 30000);
    m->slotRowChanged(1);
    m->deliverTimeseries(1, accum, old);
    m->clear();
    // After clear there are no rows, so even channel 0 receives nothing. The count stays at the
    // single earlier delivery.
    m->deliverTimeseries(0, accum);
    QCOMPARE(series.count(), 1);
}

void TestChannelConfigModel::metaTypesRegisteredByName_data()
{
    QTest::addColumn<QByteArray>("name");
    for (const char *n :
         {"EditLinesData", "FeaturesAccum", "SortAccum", "UnitAccum", "ClusteringTendencyAccum", "SortMethod",
          "QVector<quint32>", "QVector<int>", "ClusterDataPtr", "RawDataAccum", "HistogramDataAccum",
          "EnergyDataAccum", "FftDataAccum", "DisplayDataType", "SliderType", "UnitOperation", "ChannelState",
          "WizardPage", "ChannelColumn", "FeatureID", "GLWidgetState", "SpikeMoveReference", "GroupSelection"})
        QTest::newRow(n) << QByteArray(n);
}

void TestChannelConfigModel::metaTypesRegisteredByName()
{
    QFETCH(QByteArray, name);
    // Each name must resolve to a registered type, so values of that type can travel in QVariant
    // and queued signals.
    QVERIFY(QMetaType::type(name.constData()) != QMetaType::UnknownType);
    if (name == "EnergyDataAccum")
        QCOMPARE(QMetaType::type("EnergyDataAccum"), QMetaType::type("HistogramDataAccum"));
    if (name.startsWith("QVector"))
        QVERIFY(QMetaType::hasRegisteredConverterFunction(QMetaType::type(name.constData()),
                                                          qMetaTypeId<QtMetaTypePrivate::QSequentialIterableImpl>()));
}

void TestChannelConfigModel::channelEventScope()
{
    m->slotRowChanged(1);
    SignalRecorder rec(m);
    // With channel 1 current, the codes 11, 33 and -1 raise nothing.
    m->emitChannelEvent(1, 11);
    m->emitChannelEvent(1, 33);
    m->emitChannelEvent(1, -1);
    QCOMPARE(rec.names, QStringList());
    // Channel 3 is not current, so only the waveform-detection event becomes a signal. The
    // time-slice and error events are dropped.
    m->emitChannelEvent(3, EventDetectWaveforms);
    m->emitChannelEvent(3, EventTimeSlice, quint64(10));
    m->emitChannelEvent(3, EventError, QStringLiteral("x"));
    QCOMPARE(rec.names, QStringList{"detectWaveforms"});
    rec.names.clear();
    QSignalSpy slice(m, &ChannelConfigModel::spikeSliceChanged);
    // The position 1234567890123 needs more than 32 bits and must arrive unchanged. Reference 1
    // arrives as MoveFromEnd.
    m->emitChannelEvent(1, EventSpikeSlice, quint64(1234567890123ULL), 1);
    // A cell-changed event becomes a single-cell dataChanged for the current row, here column 21.
    m->emitChannelEvent(1, EventCellChanged, int(ColT2));
    QCOMPARE(rec.names, (QStringList{"spikeSliceChanged", "dataChanged 1,21-1,21"}));
    QCOMPARE(slice.first().at(1).toULongLong(), 1234567890123ULL);
    QCOMPARE(slice.first().at(2).value<SpikeMoveReference>(), MoveFromEnd);
}

void TestChannelConfigModel::spikeTimeline()
{
    m->slotRowChanged(0);
    m->setVisibleSpikeRange(0, 4000, 5000);
    QSignalSpy slider(m, &ChannelConfigModel::sliderChanged);
    // The new window 1000 to 3000 is 2000 long. Visible positions are relative to it, so the
    // visible end 5000 is cut to 2000, and the start 4000, past the new end, becomes 0.
    m->setSpikeTimeline(0, 1000, 3000, 5, 9);
    QCOMPARE(raw(0, ColTimespikeStart), quint64(1000));
    QCOMPARE(raw(0, ColTimespikeEnd), quint64(3000));
    QCOMPARE(raw(0, ColVisibleSpikeEnd), quint64(2000));
    QCOMPARE(raw(0, ColVisibleSpikeStart), quint64(0)); // 4000 lay beyond the new end
    QCOMPARE(raw(0, ColSpikeStart), quint64(5));
    QCOMPARE(raw(0, ColSpikeEnd), quint64(9));
    // The slider signal carries the channel and SliderWindows.
    QCOMPARE(slider.takeFirst(), (QVariantList{0, QVariant::fromValue(SliderWindows)}));

    // An end before the start is an empty window.
    m->setVisibleSpikeRange(0, 100, 1500);
    // The end 1000 comes before the start 3000, so the end is raised to 3000, the window length is
    // 0 and both visible positions become 0.
    m->setSpikeTimeline(0, 3000, 1000, 0, 0);
    QCOMPARE(raw(0, ColTimespikeStart), quint64(3000));
    QCOMPARE(raw(0, ColTimespikeEnd), quint64(3000));
    QCOMPARE(raw(0, ColVisibleSpikeEnd), quint64(0));
    QCOMPARE(raw(0, ColVisibleSpikeStart), quint64(0));

    // Another channel: stored, but no slider signal.
    m->setSpikeTimeline(2, 10, 20, 0, 0);
    QCOMPARE(raw(2, ColTimespikeEnd), quint64(20));
    // Channel 2's window is stored, but the slider count stays at one.
    QCOMPARE(slider.count(), 1);
}

void TestChannelConfigModel::initTimeWindow()
{
    SignalRecorder rec(m);
    // Start 100 and end 10000000: every start column takes 100, and the timeline and visible ends
    // become 100 + 3600000 = 3600100. ColTimelineStart stays 0.
    m->initTimeWindow(2, 100, 10000000);
    m->initTimeWindow(3, 0, 5000);
    // Row 9 does not exist and is ignored. None of the three calls emits a signal.
    m->initTimeWindow(9, 0, 5000);
    QCOMPARE(rec.names, QStringList());
    QCOMPARE(raw(2, ColStart), quint64(100));
    QCOMPARE(raw(2, ColTimespikeStart), quint64(100));
    QCOMPARE(raw(2, ColVisibleStart), quint64(100));
    QCOMPARE(raw(2, ColVisibleSpikeStart), quint64(100));
    QCOMPARE(raw(2, ColEnd), quint64(10000000));
    QCOMPARE(raw(2, ColTimelineEnd), quint64(3600100));
    QCOMPARE(raw(2, ColVisibleEnd), quint64(3600100));
    QCOMPARE(raw(2, ColTimelineStart), quint64(0));
    // Row 3's end of 5000 is shorter than the 3600000 window, so its timeline ends at the channel
    // end.
    QCOMPARE(raw(3, ColTimelineEnd), quint64(5000));
}

void TestChannelConfigModel::storeEditLines()
{
    m->storeEditLines(1, 4); // no unit set: nothing happens
    // The value read here shares its storage with the channel. The lines appended to it are what
    // storeEditLines moves, and when the channel's list is emptied, lines.size() shows it.
    EditLinesData lines = m->data(idx(1, ColEditLines), Qt::UserRole).value<EditLinesData>();
    lines.append(QLineF(0, 1, 2, 3));
    lines.append(QLineF(4, 5, 6, 7));
    m->storeEditLines(1, 4);
    // Without units, the lines stay in the channel's list.
    QCOMPARE(lines.size(), 2);

    // Setting a waveform length of 48 creates the unit set read just below.
    m->setWaveformLength(1, 48, 2);
    const UnitAccum units = m->data(idx(1, ColUnits), Qt::UserRole).value<UnitAccum>();
    QVERIFY(units);
    m->storeEditLines(1, 4);
    QCOMPARE(lines.size(), 0); // the channel's own list was emptied
    // Unit 4 now holds both lines, in the order they were appended.
    QVERIFY(units->find(4));
    QCOMPARE(units->find(4)->lines, (QVector<QLineF>{QLineF(0, 1, 2, 3), QLineF(4, 5, 6, 7)}));

    lines.append(QLineF(8, 8, 9, 9));
    // A second store appends to unit 4, giving three lines, and creates no further unit.
    m->storeEditLines(1, 4);
    QCOMPARE(units->find(4)->lines.size(), 3);
    QCOMPARE(units->unitCount(true), 1);
}

void TestChannelConfigModel::staleCallsIgnored()
{
    // This index is taken before clear and must be rejected once the rows are rebuilt.
    const QModelIndex stale = idx(0, ColWaveforms);
    const quint64 old = m->sessionGeneration();
    m->clear();
    QVERIFY(m->sessionGeneration() != old);
    m->createChannels(2, 30000);
    // The stale index neither writes nor reads, and the new row 0 keeps 0 waveforms.
    QVERIFY(!m->setData(stale, 5, Qt::UserRole));
    QVERIFY(!m->data(stale, Qt::UserRole).isValid());
    QCOMPARE(raw(0, ColWaveforms), quint64(0));
    // With the old generation the call is ignored and the end stays 3600000. With the current
    // generation the end becomes 8.
    m->setTimelineRange(0, 7, 8, old);
    QCOMPARE(raw(0, ColTimelineEnd), quint64(3600000));
    m->setTimelineRange(0, 7, 8, m->sessionGeneration());
    QCOMPARE(raw(0, ColTimelineEnd), quint64(8));
    QSignalSpy progress(m, &ChannelConfigModel::channelProgressChanged);
    // The stale generation is ignored, and so is channel 5, since only two rows exist. Only the
    // last report is emitted.
    m->reportProgress(1, 2, 50, old);
    m->reportProgress(5, 2, 50);
    m->reportProgress(1, 2, 60);
    QCOMPARE(progress.count(), 1);
    QCOMPARE(progress.first(), (QVariantList{1, 2, 60}));
}

void TestChannelConfigModel::moveCurrentSliceAndPreferences()
{
    setRaw(0, ColEnd, 10000000);
    m->slotRowChanged(0);
    // Kind 2 places the window after the position: start 1000000, end 1000000 + 3600000 = 4600000,
    // which is below the channel end of 10000000. The request is {1, 1000000, 2}.
    m->moveCurrentSlice(1000000, 2);
    QCOMPARE(m->waitingRequests(0), (QVector<ProcessRequest>{{1, 1000000, 2}}));
    QCOMPARE(raw(0, ColTimelineEnd), quint64(4600000));

    ConfigModel *prefs = ConfigModel::instance();
    // Changing the sample count re-places the current channel's window at 0 to 1000 and queues a
    // fresh request {1, 0, 0}. That request is the only one left waiting.
    prefs->setData(prefs->index(0, ConfigModel::NumberSamplesToDisplay), QStringLiteral("1000"));
    QCOMPARE(raw(0, ColTimelineStart), quint64(0));
    QCOMPARE(raw(0, ColTimelineEnd), quint64(1000));
    QCOMPARE(raw(0, ColVisibleEnd), quint64(1000));
    QCOMPARE(m->waitingRequests(0), (QVector<ProcessRequest>{{1, 0, 0}}));

    // On the Sort page the slice moves by position.
    setRaw(0, ColWaveforms, 20);
    // With 20 waveforms, the switch to page 1 is accepted.
    QVERIFY(m->setData(idx(0, ColPage), 1, Qt::UserRole));
    // On this page the request has type 2 and keeps position 777 and kind 1.
    m->moveCurrentSlice(777, 1);
    QCOMPARE(m->waitingRequests(0), (QVector<ProcessRequest>{{2, 777, 1}}));
    // The new spike count resets the spike window: start 0, visible spike end at the channel end
    // of 10000000, and a request {2, 0, 0}.
    prefs->setData(prefs->index(0, ConfigModel::NumberSpikesToDisplay), QStringLiteral("5"));
    QCOMPARE(raw(0, ColTimespikeStart), quint64(0));
    QCOMPARE(raw(0, ColVisibleSpikeEnd), quint64(10000000));
    QCOMPARE(m->waitingRequests(0), (QVector<ProcessRequest>{{2, 0, 0}}));
}

QTEST_GUILESS_MAIN(TestChannelConfigModel)
#include "tst_channelconfigmodel.moc"
