/*
 * Turns the channel model's request, state, selection, slider, range, data and undo/redo signals
 * into one text line each, and keeps the lines under a mutex in the order the signals fire. The
 * constructor connects every signal to a lambda that formats its arguments and hands the text to
 * add. take returns the lines collected so far and leaves an empty list behind. requestLines
 * filters a taken list down to the lines of started requests.
 */
#include "support/ModelSignalLog.h"

#include "model/ChannelConfigModel.h"

namespace {

// Gives the words true and false, so the undo and redo lines read as "undo true" or "redo false".
QString boolText(bool b)
{
    return b ? QStringLiteral("true") : QStringLiteral("false");
}

} // namespace

ModelSignalLog::ModelSignalLog(ChannelConfigModel *m)
{
    // A direct connection runs each lambda on the emitting thread at the moment the signal is
    // emitted. Lines from a worker thread therefore keep their true order instead of waiting in
    // this object's event queue, and that is why add takes a lock.
    const auto direct = Qt::DirectConnection;
    connect(m, &ChannelConfigModel::timeSliceChanged, this,
            [this](int c, qulonglong v) { add(QStringLiteral("timeSlice %1 %2").arg(c).arg(v)); }, direct);
    connect(m, &ChannelConfigModel::spikeSliceChanged, this,
            [this](int c, qulonglong v, SpikeMoveReference r) {
                // The move reference is written as its integer value, as in "spikeSlice 1 777 1".
                add(QStringLiteral("spikeSlice %1 %2 %3").arg(c).arg(v).arg(int(r)));
            }, direct);
    connect(m, &ChannelConfigModel::spikeSliceTimestamps, this,
            [this](int c) { add(QStringLiteral("timestamps %1").arg(c)); }, direct);
    connect(m, &ChannelConfigModel::detectWaveforms, this,
            [this](int c) { add(QStringLiteral("detect %1").arg(c)); }, direct);
    connect(m, &ChannelConfigModel::sortWaveforms, this,
            [this](int c) { add(QStringLiteral("sort %1").arg(c)); }, direct);
    connect(m, &ChannelConfigModel::updatePCARequested, this,
            [this](int c) { add(QStringLiteral("pca %1").arg(c)); }, direct);
    connect(m, &ChannelConfigModel::channelStateChanged, this,
            [this](int c, ChannelState s) { add(QStringLiteral("state %1 %2").arg(c).arg(int(s))); }, direct);
    connect(m, &ChannelConfigModel::channelSelectionChanged, this,
            [this] { add(QStringLiteral("selection")); }, direct);
    connect(m, &ChannelConfigModel::clearSelection, this, [this] { add(QStringLiteral("clearSelection")); }, direct);
    connect(m, &ChannelConfigModel::sliderChanged, this,
            [this](int c, SliderType t) { add(QStringLiteral("slider %1 %2").arg(c).arg(int(t))); }, direct);
    connect(m, &ChannelConfigModel::timeRangeChanged, this,
            [this](int c, qulonglong a, qulonglong b) {
                add(QStringLiteral("timeRange %1 %2 %3").arg(c).arg(a).arg(b));
            }, direct);
    // Only the top-left and bottom-right cells are logged and the roles argument is ignored.
    // Changes of different roles over the same cells therefore give identical lines.
    connect(m, &QAbstractItemModel::dataChanged, this,
            [this](const QModelIndex &a, const QModelIndex &b) {
                add(QStringLiteral("dataChanged %1,%2-%3,%4").arg(a.row()).arg(a.column()).arg(b.row()).arg(b.column()));
            }, direct);
    connect(m, &ChannelConfigModel::setUndoEnabled, this,
            [this](bool e) { add(QStringLiteral("undo ") + boolText(e)); }, direct);
    connect(m, &ChannelConfigModel::setRedoEnabled, this,
            [this](bool e) { add(QStringLiteral("redo ") + boolText(e)); }, direct);
}

void ModelSignalLog::add(const QString &line)
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_lines.append(line);
}

QStringList ModelSignalLog::take()
{
    std::lock_guard<std::mutex> lock(m_lock);
    // std::exchange returns the collected lines and leaves an empty list in one step under the
    // lock. A line added at the same moment is therefore neither lost nor returned twice.
    return std::exchange(m_lines, {});
}

QStringList ModelSignalLog::requestLines(const QStringList &lines)
{
    // Each prefix ends in a space and none begins another, so a line is appended at most once, and
    // the input order is kept. State, selection, slider, range, data and undo lines are dropped.
    static const QStringList prefixes{"timeSlice ", "spikeSlice ", "timestamps ", "detect ", "sort ", "pca "};
    QStringList out;
    for (const QString &line : lines)
        for (const QString &p : prefixes)
            if (line.startsWith(p))
                out.append(line);
    return out;
}
