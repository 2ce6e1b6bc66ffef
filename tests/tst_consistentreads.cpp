// Reads of several columns of one channel that belong together: an edit made
// on another thread between two of them must never leave a set that no single
// state of the model held.
#include "engine/FilterParameters.h"
#include "engine/EnergyParameters.h"
#include "engine/TimeProxyModel.h"
#include "model/ChannelConfigModel.h"

#include <QtTest>

#include <atomic>
#include <thread>

class TestConsistentReads : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void filterParametersComeFromOneState();
    void filterParametersIgnoreAnEditBetweenReads();
    void spikeTimelineIsWrittenWhole();

private:
    ChannelConfigModel *m = ChannelConfigModel::instance();
};

namespace {

// Two settings of the six filter columns that differ in every column.
struct FilterState
{
    int type, order, cutoff, rate, energy, width;
};
const FilterState stateA{1, 4, 250, 30000, 0, 15};
const FilterState stateB{2, 2, 300, 20000, 1, 20};

void writeState(const FilterState &s)
{
    ChannelConfigModel *m = ChannelConfigModel::instance();
    m->setData(m->index(0, ColSampleRate), s.rate, Qt::UserRole);
    m->setData(m->index(0, ColHpFilter), s.type, Qt::UserRole);
    m->setData(m->index(0, ColHpOrder), s.order, Qt::UserRole);
    m->setData(m->index(0, ColCutoffFreq), s.cutoff, Qt::UserRole);
    m->setData(m->index(0, ColSe), s.energy, Qt::UserRole);
    m->setData(m->index(0, ColSeWidth), s.width, Qt::UserRole);
}

bool writingA = false;
bool inHook = false;
int hookCalls = 0;

// After every read of the model, the other state: a reader that takes the
// columns one by one sees the two states alternate.
void switchState()
{
    if (inHook)
        return;
    inHook = true;
    ++hookCalls;
    writingA = !writingA;
    writeState(writingA ? stateA : stateB);
    inHook = false;
}

} // namespace

void TestConsistentReads::init()
{
    m->clear();
    m->createChannels(1, 30000);
}

// A sample rate of 1000 limits the cut-off to 450 in the same edit, so every
// state of the model keeps cut-off <= rate / 2 * 9 / 10. A read that takes
// the cut-off before a rate change and the rate after it breaks that.
void TestConsistentReads::filterParametersComeFromOneState()
{
    std::atomic<bool> stop{false};
    std::atomic<int> edits{0};
    std::thread writer([&] {
        while (!stop.load()) {
            m->setData(m->index(0, ColSampleRate), 1000, Qt::UserRole);
            m->setData(m->index(0, ColSampleRate), 30000, Qt::UserRole);
            m->setData(m->index(0, ColCutoffFreq), 5000, Qt::UserRole);
            ++edits;
        }
    });
    int mixed = 0;
    for (int i = 0; i < 200000 && (i < 20000 || edits.load() < 500); ++i) {
        FilterParameters filter;
        EnergyParameters energy;
        TimeProxyModel::readFilterParameters(0, filter, energy);
        if (filter.cutoff > filter.sampleRate / 2 * 9 / 10)
            ++mixed;
    }
    stop.store(true);
    writer.join();
    QVERIFY(edits.load() > 0);
    QCOMPARE(mixed, 0);
}

// The same without timing: the model runs an edit after each of its reads, so a
// reader that makes more than one read returns a set no state held.
void TestConsistentReads::filterParametersIgnoreAnEditBetweenReads()
{
    writeState(stateB);
    writingA = false;
    hookCalls = 0;
    ChannelConfigModel::setReadHook(&switchState);
    FilterParameters filter;
    EnergyParameters energy;
    TimeProxyModel::readFilterParameters(0, filter, energy);
    ChannelConfigModel::setReadHook(nullptr);
    QVERIFY(hookCalls > 0);
    const FilterState read{filter.type, filter.order, filter.cutoff, filter.sampleRate, energy.type, energy.width};
    const auto same = [&read](const FilterState &s) {
        return read.type == s.type && read.order == s.order && read.cutoff == s.cutoff && read.rate == s.rate
               && read.energy == s.energy && read.width == s.width;
    };
    QVERIFY2(same(stateB), qPrintable(QStringLiteral("read %1 %2 %3 %4 %5 %6")
                                          .arg(read.type).arg(read.order).arg(read.cutoff)
                                          .arg(read.rate).arg(read.energy).arg(read.width)));
}

// The dispatcher's window of shown spikes is one state: its timestamps and its
// first and last spike come from the same call.
void TestConsistentReads::spikeTimelineIsWrittenWhole()
{
    const quint64 generation = m->sessionGeneration();
    std::atomic<bool> stop{false};
    std::atomic<int> calls{0};
    std::thread writer([&] {
        while (!stop.load()) {
            m->setSpikeTimeline(0, 100, 200, 1, 2, generation);
            m->setSpikeTimeline(0, 300, 400, 3, 4, generation);
            ++calls;
        }
    });
    int mixed = 0;
    for (int i = 0; i < 200000 && (i < 20000 || calls.load() < 500); ++i) {
        const QVector<QVariant> v =
            m->values(0, {ColTimespikeStart, ColTimespikeEnd, ColSpikeStart, ColSpikeEnd});
        const quint64 start = v[0].toULongLong();
        if (start == 0)
            continue; // before the first call
        const bool first = start == 100 && v[1].toULongLong() == 200 && v[2].toULongLong() == 1
                           && v[3].toULongLong() == 2;
        const bool second = start == 300 && v[1].toULongLong() == 400 && v[2].toULongLong() == 3
                            && v[3].toULongLong() == 4;
        if (!first && !second)
            ++mixed;
    }
    stop.store(true);
    writer.join();
    QVERIFY(calls.load() > 0);
    QCOMPARE(mixed, 0);
}

QTEST_GUILESS_MAIN(TestConsistentReads)
#include "tst_consistentreads.moc"
