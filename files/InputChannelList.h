#pragma once

#include "files/InputFileFormatbase.h"

#include <QList>
#include <QVector>

// The rows of an opened selection: the channel list of the first continuous
// reader merged with that of the first spike reader by electrode id. Both lists
// are walked once in their own order, so an electrode meets its partner only
// when both lists ascend by id (the usual case).
//
// Each row remembers the channel index that its spikes carry in the spike
// reader, the index of its electrode there. A row is thus paired with the
// spikes of its own electrode even where a continuous-only row stands before
// later spike channels, and the row number and the spike channel differ.
class InputChannelList
{
public:
    void clear();
    void build(const QList<InputChannelInfo> &continuous, const QList<InputChannelInfo> &spike);

    int count() const { return m_rows.size(); }
    const QList<InputChannelInfo> &rows() const { return m_rows; }
    // False for a row outside the list.
    bool hasContinuous(int row) const;
    bool hasSpikeChannel(int row) const;
    bool hasSpikes(int row) const;
    // Index among the continuous reader's channels, -1 for a spike-only row or
    // a row outside the list.
    int continuousIndexOf(int row) const;
    // Channel index in the spike reader, -1 for a continuous-only row or a row
    // outside the list.
    int spikeChannelOf(int row) const;
    // The row that holds a spike channel, -1 when none does.
    int rowOfSpikeChannel(int spikeChannel) const;

private:
    QList<InputChannelInfo> m_rows;
    QVector<int> m_continuousIndex;
    QVector<int> m_spikeChannel;
};
