// Undo and redo of unit edits: the history's trimming and list moves, the
// enable signals of the channel model in their order, the unit-change
// action's undo hook, and pushes from another thread while the GUI thread
// undoes and redoes.
#include "model/ChannelConfigModel.h"
#include "model/EditActionSetUnit.h"
#include "model/EditHistory.h"
#include "support/ModelSignalLog.h"

#include <QtTest>

#include <atomic>
#include <thread>

namespace {

std::atomic<int> liveActions{0};

// An action that writes its steps into a shared trace as "u<id>" and "r<id>".
class TracedAction : public EditAction
{
public:
    TracedAction(int kind, int id, QStringList *trace) : EditAction(kind, 0, 0), m_id(id), m_trace(trace)
    {
        ++liveActions;
    }
    ~TracedAction() override { --liveActions; }
    void undo() override
    {
        if (m_trace)
            m_trace->append(QStringLiteral("u%1").arg(m_id));
    }
    void redo() override
    {
        if (m_trace)
            m_trace->append(QStringLiteral("r%1").arg(m_id));
    }

private:
    int m_id;
    QStringList *m_trace;
};

} // namespace

class TestEditHistory : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void pushTrimsOlderUnitChanges_data();
    void pushTrimsOlderUnitChanges();
    void undoRedoMoveBetweenLists();
    void unitChangeUndoCallsHook();
    void modelSignalSequences();
    void currentChannelShowsItsHistory();
    void pushForMissingRowDeletesAction();
    void pushesWhileGuiThreadUndoes();

private:
    ChannelConfigModel *m = nullptr;
    ModelSignalLog *log = nullptr;
    QVector<int> hookCalls;
};

void TestEditHistory::init()
{
    m = ChannelConfigModel::instance();
    m->clear();
    m->createChannels(3, 30000);
    hookCalls.clear();
    EditActionSetUnit::setUndoHook([this](int channel) { hookCalls.append(channel); });
    log = new ModelSignalLog(m);
}

void TestEditHistory::cleanup()
{
    delete log;
    log = nullptr;
    EditActionSetUnit::setUndoHook({});
    m->clear();
    QCOMPARE(liveActions.load(), 0); // the histories went with their channels
}

void TestEditHistory::pushTrimsOlderUnitChanges_data()
{
    // Kinds pushed in order (ids 1, 2, ...); the undo list left, oldest first.
    QTest::addColumn<QVector<int>>("kinds");
    QTest::addColumn<QStringList>("undoList");
    QTest::newRow("one unit change") << QVector<int>{2} << QStringList{"u1"};
    QTest::newRow("second unit change replaces the first") << QVector<int>{2, 2} << QStringList{"u2"};
    QTest::newRow("other kinds kept without a unit change") << QVector<int>{1, 3, 2} << QStringList{"u1", "u2", "u3"};
    QTest::newRow("unit change drops itself and older")
        << QVector<int>{1, 2, 1, 2} << QStringList{"u3", "u4"};
    QTest::newRow("only the oldest unit change trims") << QVector<int>{2, 1, 2, 1, 2}
                                                        << QStringList{"u4", "u5"};
}

void TestEditHistory::pushTrimsOlderUnitChanges()
{
    QFETCH(QVector<int>, kinds);
    QFETCH(QStringList, undoList);
    QStringList trace;
    {
        EditHistory h;
        for (int i = 0; i < kinds.size(); ++i)
            h.push(new TracedAction(kinds.at(i), i + 1, &trace));
        QCOMPARE(liveActions.load(), undoList.size()); // trimmed actions are deleted
        // Undoing everything runs the kept actions newest first.
        while (std::shared_ptr<EditAction> a = h.undo())
            a->undo();
        QStringList oldestFirst;
        for (const QString &t : qAsConst(trace))
            oldestFirst.prepend(t);
        QCOMPARE(oldestFirst, undoList);
    }
    QCOMPARE(liveActions.load(), 0);
}

void TestEditHistory::undoRedoMoveBetweenLists()
{
    EditHistory h;
    QVERIFY(!h.undo() && !h.redo());
    h.push(new TracedAction(1, 1, nullptr));
    h.push(new TracedAction(1, 2, nullptr));
    std::shared_ptr<EditAction> second = h.undo();
    QCOMPARE(h.undoCount(), 1);
    QCOMPARE(h.redoCount(), 1);
    QCOMPARE(h.redo(), second); // back on the undo list, no trimming
    QCOMPARE(h.undoCount(), 2);
    QVERIFY(!h.canRedo());
    h.undo();
    h.undo();
    QCOMPARE(h.redoCount(), 2);
    // A new action empties the redo list; the handle still held stays valid.
    h.push(new TracedAction(1, 3, nullptr));
    QCOMPARE(h.redoCount(), 0);
    QCOMPARE(liveActions.load(), 2); // action 3 and the held action 2
    QCOMPARE(second.use_count(), 1L);
}

void TestEditHistory::unitChangeUndoCallsHook()
{
    EditActionSetUnit a(2);
    QCOMPARE(a.kind(), 2);
    QCOMPARE(a.payload(), quint64(0));
    a.undo();
    a.redo(); // repeats the undo step
    QCOMPARE(hookCalls, (QVector<int>{2, 2}));
    EditActionSetUnit::setUndoHook({});
    a.undo(); // no dispatcher yet: nothing
    QCOMPARE(hookCalls.size(), 2);
}

void TestEditHistory::modelSignalSequences()
{
    // Two unit changes, then Undo: the second is undone.
    QStringList trace;
    m->pushEditAction(1, new TracedAction(2, 1, &trace));
    QCOMPARE(log->take(), (QStringList{"undo true", "redo false"}));
    m->pushEditAction(1, new TracedAction(2, 2, &trace));
    log->take();
    m->undo(1);
    QCOMPARE(trace, QStringList{"u2"});
    QCOMPARE(log->take(), (QStringList{"redo true", "undo false"}));
    // A second Undo does nothing.
    m->undo(1);
    QCOMPARE(trace, QStringList{"u2"});
    QCOMPARE(log->take(), (QStringList{"redo true", "undo false"}));

    // Redo runs the same action's redo step and returns it to the undo list.
    m->redo(1);
    QCOMPARE(trace, (QStringList{"u2", "r2"}));
    QCOMPARE(log->take(), (QStringList{"undo true", "redo false"}));
    // Redo with an empty redo list changes nothing.
    m->redo(1);
    QCOMPARE(trace, (QStringList{"u2", "r2"}));
    QCOMPARE(log->take(), (QStringList{"undo true", "redo false"}));

    // Undo, then a new unit change: the redo list is emptied.
    m->undo(1);
    log->take();
    m->pushEditAction(1, new EditActionSetUnit(1));
    QCOMPARE(log->take(), (QStringList{"undo true", "redo false"}));
    QCOMPARE(liveActions.load(), 0); // action 2 went with the redo list
    m->redo(1);
    QCOMPARE(trace, (QStringList{"u2", "r2", "u2"}));
    m->undo(1);
    QCOMPARE(hookCalls, QVector<int>{1});

    // A channel without history: nothing to undo, nothing to redo.
    log->take();
    m->undo(0);
    QCOMPARE(log->take(), (QStringList{"redo false", "undo false"}));
    m->undo(7);
    QCOMPARE(log->take(), QStringList());
}

void TestEditHistory::currentChannelShowsItsHistory()
{
    m->pushEditAction(2, new EditActionSetUnit(2));
    m->slotRowChanged(0);
    QStringList lines = log->take();
    QCOMPARE(lines.mid(lines.size() - 2), (QStringList{"undo false", "redo false"}));
    m->slotRowChanged(2);
    lines = log->take();
    QCOMPARE(lines.mid(lines.size() - 2), (QStringList{"undo true", "redo false"}));
    m->undo(2);
    m->slotRowChanged(0);
    m->slotRowChanged(2);
    lines = log->take();
    QCOMPARE(lines.mid(lines.size() - 2), (QStringList{"undo false", "redo true"}));
}

void TestEditHistory::pushForMissingRowDeletesAction()
{
    m->pushEditAction(3, new TracedAction(2, 1, nullptr));
    m->pushEditAction(-1, new TracedAction(2, 2, nullptr));
    QCOMPARE(liveActions.load(), 0);
    QCOMPARE(log->take(), QStringList());
}

void TestEditHistory::pushesWhileGuiThreadUndoes()
{
    // The spike dispatcher pushes automatic-sort entries while the user
    // presses Undo and Redo; every action ends deleted exactly once.
    constexpr int Pushes = 3000;
    std::atomic<bool> done{false};
    std::thread pusher([&] {
        for (int i = 0; i < Pushes; ++i)
            m->pushEditAction(i % 2, new TracedAction(2, i, nullptr));
        done = true;
    });
    int steps = 0;
    while (!done.load() || steps < 100) {
        m->undo(steps % 2);
        m->redo((steps + 1) % 2);
        ++steps;
    }
    pusher.join();
    QVERIFY(liveActions.load() <= 4); // at most one undo and one redo entry per channel
}

QTEST_GUILESS_MAIN(TestEditHistory)
#include "tst_edithistory.moc"
