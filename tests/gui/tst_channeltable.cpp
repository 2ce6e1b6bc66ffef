// The channel table against the channel model: its column map, the current
// channel and the selection made by clicks, the return of queued rows to
// state 0 when a batch starts, the progress and cancel cells, the unit count
// repainted when a job changes the units, grouping, and the painted cells
// (pixel probes and a screenshot of mixed states).
#include "model/ChannelConfigModel.h"
#include "model/GroupSelection.h"
#include "model/RootData.h"
#include "model/UnitSet.h"
#include "panels/ChannelTableProxyModel.h"
#include "panels/ChannelTableView.h"
#include "panels/ProgressButton.h"
#include "support/ChannelRows.h"
#include "tests/gui/support/Screenshot.h"

#include <QHeaderView>
#include <QPaintEvent>
#include <QSignalSpy>
#include <QThread>
#include <QVBoxLayout>
#include <QtTest>

#include <memory>
#include <thread>

namespace {

int state(int row)
{
    return ChannelRows::get(row, ColState).toInt();
}

QList<int> states(int count)
{
    QList<int> out;
    for (int r = 0; r < count; ++r)
        out << state(r);
    return out;
}

bool near(const QColor &a, const QColor &b, int tolerance = 4)
{
    return qAbs(a.red() - b.red()) <= tolerance && qAbs(a.green() - b.green()) <= tolerance
        && qAbs(a.blue() - b.blue()) <= tolerance;
}

// Collects what a widget paints.
class PaintLog : public QObject
{
public:
    explicit PaintLog(QWidget *widget) { widget->installEventFilter(this); }
    QRegion painted;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            painted += static_cast<QPaintEvent *>(event)->region();
        return false;
    }
};

} // namespace

class TestChannelTable : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void columnMap();
    void ownValuesAndRowChanges();
    void firstShow();
    void clicks_data();
    void clicks();
    void busyAndEmptyChannelsStayOut();
    void batchStartReturnsQueuedRowsToIdle();
    void cancelCell_data();
    void cancelCell();
    void progressCells();
    void unitCountCellFollowsTheUnitSet();
    void grouping_data();
    void grouping();
    void stateCellPainting();
    void mixedStatesScreenshot();

private:
    // A table over `count` channels in a host widget, shown and laid out.
    void makeTable(int count, int initialRow = 0, QSize size = QSize(900, 400));
    QPoint cellCentre(int row, int column) const
    {
        return m_table->visualRect(m_table->proxyModel()->index(row, column)).center();
    }
    void click(int row, int column, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QTest::mouseMove(m_table->viewport(), cellCentre(row, column));
        QTest::mouseClick(m_table->viewport(), Qt::LeftButton, modifiers, cellCentre(row, column));
    }
    QList<int> selectedRows() const
    {
        QList<int> rows;
        for (const QModelIndex &index : m_table->selectionModel()->selectedIndexes())
            rows << index.row();
        std::sort(rows.begin(), rows.end());
        return rows;
    }

    ChannelConfigModel *m = nullptr;
    std::unique_ptr<QWidget> m_host;
    ChannelTableView *m_table = nullptr;
    QVector<int> m_cancelledJobs;
};

void TestChannelTable::init()
{
    m = ChannelConfigModel::instance();
    m_cancelledJobs.clear();
    m->setDetectionCancelHooks([this](int channel) { m_cancelledJobs.append(channel); }, [] {});
}

void TestChannelTable::cleanup()
{
    m_host.reset();
    m_table = nullptr;
    m->clearBatchQueue();
    m->setDetectionCancelHooks({}, {});
    m->setRootValue(RootData::KeyGroupSize, 1, Qt::UserRole);
}

void TestChannelTable::makeTable(int count, int initialRow, QSize size)
{
    ChannelRows::reset(count);
    for (int r = 0; r < count; ++r) {
        ChannelRows::set(r, ColName, QStringLiteral("Channel %1").arg(r + 1));
        ChannelRows::set(r, ColSamples, 30000);
    }
    m_host.reset(new QWidget);
    m_host->setFocusPolicy(Qt::StrongFocus);
    auto *layout = new QVBoxLayout(m_host.get());
    layout->setContentsMargins(0, 0, 0, 0);
    m_table = new ChannelTableView(m_host.get());
    m_table->initialRow = initialRow;
    layout->addWidget(m_table);
    m_host->resize(size);
}

void TestChannelTable::columnMap()
{
    ChannelRows::reset(3);
    ChannelTableProxyModel proxy;
    proxy.setSourceModel(m);
    QCOMPARE(proxy.columnCount(), 42);
    QCOMPARE(proxy.rowCount(), 3);
    QCOMPARE(proxy.columnMap().mid(0, 4), (QVector<qint32>{0, 1, 2, 3}));
    QCOMPARE(proxy.columnMap().mid(4, 3), (QVector<qint32>{5, 6, 7}));
    QCOMPARE(proxy.columnMap().last(), qint32(ColType));
    QCOMPARE(proxy.headerData(1, Qt::Horizontal).toString(), QStringLiteral("Name"));
    QCOMPARE(proxy.headerData(3, Qt::Horizontal).toString(), QStringLiteral("  Units  "));
    QCOMPARE(proxy.headerData(41, Qt::Horizontal).toString(), QStringLiteral("Type"));
    QCOMPARE(proxy.headerData(42, Qt::Horizontal).toString(), QStringLiteral("*"));
    QCOMPARE(proxy.headerData(-1, Qt::Horizontal).toString(), QStringLiteral("*"));
    QVERIFY(!proxy.mapFromSource(m->index(1, ColUnitsVisible)).isValid());
    QCOMPARE(proxy.mapFromSource(m->index(1, ColT1)), proxy.index(1, 17));
    QCOMPARE(proxy.mapToSource(proxy.index(2, 17)), m->index(2, ColT1));
    QVERIFY(!proxy.index(0, 42).isValid());
    QVERIFY(!proxy.parent(proxy.index(1, 1)).isValid());
    QCOMPARE(proxy.rowCount(proxy.index(1, 0)), 0);
    // Only column 0 of a usable channel carries flags.
    QCOMPARE(proxy.flags(proxy.index(1, 0)), Qt::ItemIsSelectable | Qt::ItemIsEditable | Qt::ItemIsEnabled);
    QCOMPARE(proxy.flags(proxy.index(1, 1)), Qt::NoItemFlags);
}

void TestChannelTable::ownValuesAndRowChanges()
{
    ChannelRows::reset(3);
    ChannelTableProxyModel proxy;
    proxy.setSourceModel(m);
    // Two selected channels with different thresholds: the model's display
    // value is blank, the table shows each channel's own.
    ChannelRows::set(0, ColT1, 10);
    ChannelRows::set(1, ColT1, 20);
    QList<int> rows{0, 1}, none;
    m->slotSelectionChanged(rows, none);
    QCOMPARE(m->data(m->index(1, ColT1), Qt::DisplayRole).toString(), QString());
    QCOMPARE(proxy.data(proxy.index(1, 17)).toString(), QStringLiteral("20"));
    const QVariant cell = proxy.data(proxy.index(1, 0));
    QCOMPARE(cell.userType(), qMetaTypeId<GroupSelection>());
    QCOMPARE(cell.value<GroupSelection>().state, int(StateSelected));
    QCOMPARE(cell.value<GroupSelection>().groupLabel, QStringLiteral("2"));

    // A change of a whole row (hidden columns included) reaches the shown columns.
    QSignalSpy changed(&proxy, &QAbstractItemModel::dataChanged);
    m->slotRowChanged(2);
    QTRY_VERIFY(!changed.isEmpty());
    bool rowSeen = false;
    for (const QList<QVariant> &args : changed) {
        const QModelIndex tl = args.at(0).toModelIndex();
        const QModelIndex br = args.at(1).toModelIndex();
        QVERIFY(tl.isValid() && br.isValid());
        rowSeen |= tl.row() == 2 && tl.column() == 0 && br.column() == 41;
    }
    QVERIFY(rowSeen);
}

void TestChannelTable::firstShow()
{
    makeTable(6, 2);
    ChannelRows::set(3, ColCDFileInit, true);
    m_host->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_host.get()));
    QCOMPARE(m->currentChannel(), 2);
    QCOMPARE(selectedRows(), QList<int>{0}); // row 0 whatever the initial row
    QCOMPARE(states(6), (QList<int>{1, 0, 1, 0, 0, 0}));
    QCOMPARE(m_table->selectionModel()->currentIndex(), m_table->proxyModel()->index(2, 0));
    QCOMPARE(m_table->columnWidth(0), 24);
    QVERIFY(m_table->verticalHeader()->isHidden());
    for (int r = 0; r < 6; ++r) {
        ProgressButton *name = m_table->progressButton(r, 1);
        QVERIFY(name);
        QVERIFY(!name->isCancellable());
        QCOMPARE(name->text(), QStringLiteral("Channel %1").arg(r + 1));
        QCOMPARE(name->progress(), r == 3 ? 100 : 0);
    }
    // A second show changes nothing.
    m->slotRowChanged(4);
    m_table->hide();
    m_table->show();
    QCOMPARE(m->currentChannel(), 4);
}

void TestChannelTable::clicks_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("column");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<int>("current");
    QTest::addColumn<QList<int>>("expectedStates");
    // Before each click: row 1 is current and selected alone.
    QTest::newRow("plain click makes the row current and alone selected")
        << 3 << 0 << int(Qt::NoModifier) << 3 << QList<int>{0, 0, 0, 1, 0, 0};
    QTest::newRow("Ctrl-click keeps the previous current channel selected")
        << 3 << 0 << int(Qt::ControlModifier) << 3 << QList<int>{0, 1, 0, 1, 0, 0};
    QTest::newRow("Shift-click extends without changing the current channel")
        << 4 << 0 << int(Qt::ShiftModifier) << 1 << QList<int>{0, 1, 1, 1, 1, 0};
    QTest::newRow("a click in another column never changes the current channel")
        << 4 << 3 << int(Qt::NoModifier) << 1 << QList<int>{0, 1, 0, 0, 0, 0};
}

void TestChannelTable::clicks()
{
    QFETCH(int, row);
    QFETCH(int, column);
    QFETCH(int, modifiers);
    QFETCH(int, current);
    QFETCH(QList<int>, expectedStates);
    makeTable(6, 1);
    m_host->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_host.get()));
    click(1, 0);
    QCOMPARE(m->currentChannel(), 1);
    QCOMPARE(states(6), (QList<int>{0, 1, 0, 0, 0, 0}));

    click(row, column, Qt::KeyboardModifiers(modifiers));
    QCOMPARE(m->currentChannel(), current);
    QCOMPARE(states(6), expectedStates);
    // The current channel's cell is the current index, and the parent has the focus.
    QCOMPARE(m_table->selectionModel()->currentIndex().row(), current);
    QCOMPARE(m_host->focusWidget(), m_host.get());
}

void TestChannelTable::busyAndEmptyChannelsStayOut()
{
    makeTable(7, 0);
    ChannelRows::set(4, ColState, int(StateSorting));
    ChannelRows::set(5, ColSamples, 0);
    ChannelRows::set(5, ColSdFileInit, true); // no data at all
    m_host->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_host.get()));
    for (int row : {4, 5}) {
        click(row, 0);
        QCOMPARE(m->currentChannel(), 0);
        QVERIFY(!selectedRows().contains(row));
    }
    QCOMPARE(state(4), int(StateSorting));

    // A Shift-click range over them selects the others around them and leaves
    // the sorting channel sorting, also when the range is let go.
    click(3, 0);
    click(6, 0, Qt::ShiftModifier);
    QCOMPARE(states(7), (QList<int>{0, 0, 0, 1, 3, 0, 1}));
    click(1, 0);
    QCOMPARE(states(7), (QList<int>{0, 1, 0, 0, 3, 0, 0}));
}

void TestChannelTable::batchStartReturnsQueuedRowsToIdle()
{
    makeTable(6, 1);
    m_host->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_host.get()));
    click(1, 0);
    click(2, 0, Qt::ControlModifier);
    click(4, 0, Qt::ControlModifier);
    QCOMPARE(states(6), (QList<int>{0, 1, 1, 0, 1, 0}));

    QVERIFY(m->startBatch(4));
    // The running entry keeps its detecting state; the waiting ones are no
    // longer marked selected, and the table holds no selection.
    QCOMPARE(states(6), (QList<int>{0, 2, 0, 0, 0, 0}));
    QCOMPARE(m->batchQueueSize(), 2);
    QVERIFY(selectedRows().isEmpty());
    QCOMPARE(m_table->selectionModel()->currentIndex(), m_table->proxyModel()->index(4, 0));
    // Once the queued state reports arrive, only the running channel has a cancel cell.
    QTRY_VERIFY(m_table->progressButton(1, 2));
    QTest::qWait(20);
    QVERIFY(!m_table->progressButton(2, 2));
    QVERIFY(!m_table->progressButton(4, 2));
    QVERIFY(m_table->progressButton(1, 2)->isCancellable());
    QCOMPARE(m_table->progressButton(1, 2)->text(), QStringLiteral("Extracting..."));

    // The next entry takes its state again when it starts. Channel 1 serves
    // its display refresh first (it became current), then its detection.
    for (int i = 0; i < 4 && state(2) != StateDetecting; ++i)
        m->requestFinished(1, true);
    QCOMPARE(state(2), int(StateDetecting));
    QTRY_VERIFY(m_table->progressButton(2, 2));
    QTRY_VERIFY(!m_table->progressButton(1, 2));
}

void TestChannelTable::cancelCell_data()
{
    QTest::addColumn<int>("channel");
    QTest::addColumn<int>("queueAfter");
    QTest::addColumn<QVector<int>>("cancelledJobs");
    QTest::addColumn<int>("stateAfter");
    // Detections of 1 (running), 2 and 3 (waiting); 3 is the current channel.
    QTest::newRow("waiting entry is removed") << 2 << 1 << QVector<int>{} << int(StateIdle);
    QTest::newRow("waiting current channel returns to selected") << 3 << 1 << QVector<int>{} << int(StateSelected);
    QTest::newRow("running detection is cancelled") << 1 << 2 << QVector<int>{1} << int(StateDetecting);
}

void TestChannelTable::cancelCell()
{
    QFETCH(int, channel);
    QFETCH(int, queueAfter);
    QFETCH(QVector<int>, cancelledJobs);
    QFETCH(int, stateAfter);
    makeTable(5, 3, QSize(700, 300));
    m_host->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_host.get()));
    m_table->setColumnWidth(2, 160);
    // Selected in the model, not in the table: the waiting entries keep
    // their detecting state and so their cancel cells.
    QList<int> rows{1, 2, 3}, none{0};
    m->slotSelectionChanged(rows, none);
    QVERIFY(m->startBatch(4));
    for (int r : {1, 2, 3})
        QTRY_VERIFY(m_table->progressButton(r, 2));
    ProgressButton *cell = m_table->progressButton(channel, 2);
    QCOMPARE(cell->isWaiting(), true); // no continuous data yet

    const QPoint icon = ProgressButton::cancelIconRect(QSizeF(cell->size())).center().toPoint();
    QCursor::setPos(cell->mapToGlobal(icon));
    QTRY_COMPARE(cell->mapFromGlobal(QCursor::pos()), icon);
    QTest::mouseMove(cell, icon);
    QTest::mouseClick(cell, Qt::LeftButton, {}, icon);
    QCOMPARE(m->batchQueueSize(), queueAfter);
    QCOMPARE(m_cancelledJobs, cancelledJobs);
    QCOMPARE(state(channel), stateAfter);
    if (stateAfter != StateDetecting)
        QTRY_VERIFY(!m_table->progressButton(channel, 2));
    else
        QVERIFY(m_table->progressButton(channel, 2));
}

void TestChannelTable::progressCells()
{
    makeTable(4, 0);
    m_host->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_host.get()));
    // Import progress goes to the name cell.
    m->reportProgress(2, 1, 40);
    QTRY_COMPARE(m_table->progressButton(2, 1)->progress(), 40);
    // A detection report for a cell without a detection cell changes nothing.
    m->reportProgress(2, 2, 30);
    QTest::qWait(20);
    QVERIFY(!m_table->progressButton(2, 2));
    QVERIFY(!m_table->indexWidget(m_table->proxyModel()->index(2, 2)));

    // A detection of a channel whose continuous data is in: no waiting look;
    // its progress fills the bar; the end of the detection removes the cell.
    ChannelRows::set(1, ColCDFileInit, true);
    ChannelRows::set(1, ColState, int(StateDetecting));
    QTRY_VERIFY(m_table->progressButton(1, 2));
    QVERIFY(!m_table->progressButton(1, 2)->isWaiting());
    m->reportProgress(1, 2, 60);
    QTRY_COMPARE(m_table->progressButton(1, 2)->progress(), 60);
    // A repeated report of the state keeps the cell and its progress.
    ChannelRows::set(1, ColState, int(StateDetecting));
    QTest::qWait(20);
    QCOMPARE(m_table->progressButton(1, 2)->progress(), 60);
    ChannelRows::set(1, ColState, int(StateIdle));
    QTRY_VERIFY(!m_table->progressButton(1, 2));
}

void TestChannelTable::unitCountCellFollowsTheUnitSet()
{
    // Row 2 is neither current nor selected, as a channel of a sorting batch.
    makeTable(3);
    ChannelRows::giveUnits(2, {1, 2, 3});
    m_host->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_host.get()));
    const QModelIndex cell = m_table->proxyModel()->index(2, 3);
    QCOMPARE(cell.data().toString(), QStringLiteral("3"));
    bool offGuiThread = false;
    connect(m_table->proxyModel(), &QAbstractItemModel::dataChanged, m_table,
            [&] { offGuiThread |= QThread::currentThread() != m->thread(); });
    PaintLog log(m_table->viewport());
    QTest::qWait(20);
    log.painted = QRegion();

    // A spike job gives the channel two more units on its own thread, then
    // reports them as the spike file does after every change of the units.
    std::thread job([this] {
        const UnitAccum units = ChannelRows::get(2, ColUnits).value<UnitAccum>();
        units->ensureUnit(4);
        units->ensureUnit(5);
        m->setData(m->index(2, ColUnits), false, Qt::UserRole);
    });
    job.join();
    QCOMPARE(cell.data().toString(), QStringLiteral("5"));
    QTRY_VERIFY(log.painted.contains(m_table->visualRect(cell).center()));
    QVERIFY(!offGuiThread);
}

void TestChannelTable::grouping_data()
{
    QTest::addColumn<int>("groupSize");
    QTest::addColumn<QList<int>>("spans"); // row span of column 0 in each row
    QTest::newRow("groups of 4 over 10 rows")
        << 4 << QList<int>{4, 4, 4, 4, 4, 4, 4, 4, 1, 1};
    QTest::newRow("group size 1: no spans") << 1 << QVector<int>(10, 1).toList();
    QTest::newRow("group size 0 counts as 1") << 0 << QVector<int>(10, 1).toList();
    QTest::newRow("group size -3 counts as 1") << -3 << QVector<int>(10, 1).toList();
    QTest::newRow("one group larger than the table") << 12 << QVector<int>(10, 1).toList();
}

void TestChannelTable::grouping()
{
    QFETCH(int, groupSize);
    QFETCH(QList<int>, spans);
    makeTable(10, 0);
    m->setRootValue(RootData::KeyGroupSize, groupSize, Qt::UserRole);
    m_host->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_host.get()));
    QList<int> got;
    for (int r = 0; r < 10; ++r)
        got << m_table->rowSpan(r, 0);
    QCOMPARE(got, spans);
    if (groupSize == 4) // the spans start at the group starts
        QCOMPARE(m_table->visualRect(m_table->proxyModel()->index(5, 0)).top(),
                 m_table->visualRect(m_table->proxyModel()->index(4, 0)).top());
    // The group labels count groups from 1.
    const GroupSelection last = m_table->proxyModel()->data(m_table->proxyModel()->index(9, 0)).value<GroupSelection>();
    QCOMPARE(last.groupLabel, QString::number(9 / qMax(1, groupSize) + 1));
}

void TestChannelTable::stateCellPainting()
{
    makeTable(6, 2);
    ChannelRows::set(4, ColState, int(StateDetecting));
    ChannelRows::set(5, ColSamples, 0);
    ChannelRows::set(5, ColSdFileInit, true);
    m_host->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_host.get()));
    QTest::qWait(20);
    const QImage image = m_table->viewport()->grab().toImage();
    const auto rect = [&](int row) { return m_table->visualRect(m_table->proxyModel()->index(row, 0)); };

    // Row 0: selected, not displayed: accent background at the corner.
    QVERIFY(near(QColor(image.pixel(rect(0).topLeft() + QPoint(1, 1))), QColor("#009FE3")));
    // Row 2: the displayed channel: black frame, light-blue inside.
    const QRect r2 = rect(2);
    QCOMPARE(QColor(image.pixel(r2.left() + 1, r2.center().y())), QColor(Qt::black));
    QVERIFY(near(QColor(image.pixel(r2.left() + 3, r2.top() + 3)), QColor("#EAF6FF")));
    // Row 1: idle: white; its number in black in the middle.
    QCOMPARE(QColor(image.pixel(rect(1).topLeft() + QPoint(1, 1))), QColor(Qt::white));
    int darkest = 255;
    for (int x = rect(1).left(); x <= rect(1).right(); ++x)
        darkest = qMin(darkest, qGray(image.pixel(x, rect(1).center().y())));
    QVERIFY(darkest < 80);
    // Row 4: detecting: the detection image centred, no number.
    const QImage detect = GroupSelection::stateImages().at(6);
    const QRect r4 = rect(4);
    const QPoint imageTopLeft(r4.left() + (r4.width() - detect.width()) / 2,
                              r4.top() + (r4.height() - detect.height()) / 2);
    int matching = 0, opaque = 0;
    for (int y = 0; y < detect.height(); ++y)
        for (int x = 0; x < detect.width(); ++x)
            if (qAlpha(detect.pixel(x, y)) == 255) {
                ++opaque;
                matching += near(QColor(image.pixel(imageTopLeft + QPoint(x, y))), QColor(detect.pixel(x, y)), 8);
            }
    QVERIFY(opaque > 0);
    QVERIFY2(matching * 10 >= opaque * 9, qPrintable(QStringLiteral("%1 of %2").arg(matching).arg(opaque)));
    // Row 5: no data, disabled: the number in grey, never black.
    int darkest5 = 255;
    for (int y = rect(5).top(); y <= rect(5).bottom(); ++y)
        for (int x = rect(5).left(); x <= rect(5).right(); ++x)
            darkest5 = qMin(darkest5, qGray(image.pixel(x, y)));
    QVERIFY2(darkest5 > 60 && darkest5 < 200, qPrintable(QString::number(darkest5)));
}

void TestChannelTable::mixedStatesScreenshot()
{
    makeTable(32, 0, QSize(900, 760));
    for (int r = 0; r < 32; ++r)
        ChannelRows::set(r, ColCDFileInit, r < 20);
    ChannelRows::set(29, ColSamples, 0);
    ChannelRows::set(29, ColSdFileInit, true); // a channel whose import found no data
    ChannelRows::set(29, ColLastError, QStringLiteral("The file doesn't contain any data"));
    m_host->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_host.get()));
    click(3, 0);
    click(5, 0, Qt::ControlModifier);
    click(6, 0, Qt::ControlModifier);
    ChannelRows::set(8, ColState, int(StateDetecting));
    ChannelRows::set(9, ColState, int(StateDetecting));
    ChannelRows::set(11, ColState, int(StateSorting));
    ChannelRows::set(12, ColState, int(StateBusy));
    ChannelRows::set(22, ColState, int(StateDetecting)); // its data still comes in: waiting
    for (int r = 0; r < 32; ++r)
        ChannelRows::set(r, ColWaveforms, r < 8 ? 1000 + 37 * r : 0);
    QTRY_VERIFY(m_table->progressButton(22, 2));
    m->reportProgress(8, 2, 35);
    m->reportProgress(9, 2, 80);
    for (int r = 20; r < 32; ++r)
        m->reportProgress(r, 1, (r - 19) * 8);
    QTRY_COMPARE(m_table->progressButton(31, 1)->progress(), 96);
    QTRY_COMPARE(m_table->progressButton(9, 2)->progress(), 80);
    QVERIFY(!GuiTest::saveScreenshot(m_host.get(), QStringLiteral("channeltable_mixed_states")).isEmpty());
}

QTEST_MAIN(TestChannelTable)
#include "tst_channeltable.moc"
