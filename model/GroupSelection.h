// The value behind column 0 of the channel table (model role 257): a channel's
// state, whether it is displayed, and its place in a group of channels.
//
// A plain copyable value. The first construction in the program also loads the
// nine channel-state images, which stay loaded for the rest of the run.
#pragma once

#include <QImage>
#include <QMetaType>
#include <QString>
#include <QVector>

class GroupSelection
{
public:
    GroupSelection();

    int state = 0;          // a ChannelState
    bool displayed = false; // stored as one byte
    int groupSize = 1;
    int rowInGroup = 0;     // -1 for none
    QString groupLabel;

    // -1 means none.
    void setRowInGroup(int row) { rowInGroup = row; }

    // The nine channel-state images, in the order blank, view, view-sort,
    // view-detect, view-align, select, detect, sort, align.
    static const QVector<QImage> &stateImages();
};

Q_DECLARE_METATYPE(GroupSelection)
