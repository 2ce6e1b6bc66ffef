/*
 * Merges the continuous and the spike channel lists of an opened selection into rows and keeps,
 * per row, the index of its continuous channel and its spike channel. build() must run before any
 * lookup, and each lookup gives false or -1 for a row outside the list. For example, continuous
 * ids 1, 2, 4 and spike ids 2, 3, 5 give the rows 1, 2, 3, 4, 5 with spike channels -1, 0, 1, -1,
 * 2 and continuous indices 0, 1, -1, 2, -1.
 */
#include "files/InputChannelList.h"

void InputChannelList::clear()
{
    m_rows.clear();
    m_continuousIndex.clear();
    m_spikeChannel.clear();
}

void InputChannelList::build(const QList<InputChannelInfo> &continuous, const QList<InputChannelInfo> &spike)
{
    // Starting from an empty list keeps a second build from adding to rows of the first.
    clear();
    // Each continuous channel starts as its own row without a spike partner; the spike pass then
    // pairs or inserts.
    for (InputChannelInfo info : continuous) {
        info.hasContinuous = true;
        m_rows << info;
        m_spikeChannel << -1;
    }
    int row = 0;
    for (int s = 0; s < spike.size();) {
        if (row == m_rows.size()) {
            // Electrodes above every continuous one follow in the spike order.
            InputChannelInfo info = spike.at(s);
            info.hasSpikeChannel = true;
            m_rows << info;
            m_spikeChannel << s;
            ++row;
            ++s;
            continue;
        }
        const qint64 rowId = m_rows.at(row).electrodeId;
        const qint64 spikeId = spike.at(s).electrodeId;
        // Same electrode: the spike channel joins the continuous row, and the row has spikes when
        // either side says so.
        if (rowId == spikeId) {
            m_rows[row].hasSpikeChannel = true;
            m_rows[row].hasSpikes = m_rows[row].hasSpikes || spike.at(s).hasSpikes;
            m_spikeChannel[row] = s;
            ++row;
            ++s;
        } else if (spikeId < rowId) {
            InputChannelInfo info = spike.at(s);
            info.hasSpikeChannel = true;
            m_rows.insert(row, info);
            m_spikeChannel.insert(row, s);
            ++row;
            ++s;
        } else {
            ++row;
        }
    }
    // Continuous indices count only rows with a continuous channel, in row order, so they match
    // the continuous reader's channel order.
    int next = 0;
    m_continuousIndex.reserve(m_rows.size());
    for (const InputChannelInfo &info : qAsConst(m_rows))
        m_continuousIndex << (info.hasContinuous ? next++ : -1);
}

bool InputChannelList::hasContinuous(int row) const
{
    return row >= 0 && row < m_rows.size() && m_rows.at(row).hasContinuous;
}

bool InputChannelList::hasSpikeChannel(int row) const
{
    return row >= 0 && row < m_rows.size() && m_rows.at(row).hasSpikeChannel;
}

bool InputChannelList::hasSpikes(int row) const
{
    return row >= 0 && row < m_rows.size() && m_rows.at(row).hasSpikes;
}

int InputChannelList::continuousIndexOf(int row) const
{
    return row >= 0 && row < m_continuousIndex.size() ? m_continuousIndex.at(row) : -1;
}

int InputChannelList::spikeChannelOf(int row) const
{
    return row >= 0 && row < m_spikeChannel.size() ? m_spikeChannel.at(row) : -1;
}

int InputChannelList::rowOfSpikeChannel(int spikeChannel) const
{
    // indexOf gives the first row that carries the channel, or -1 when none does.
    return spikeChannel < 0 ? -1 : m_spikeChannel.indexOf(spikeChannel);
}
