// Sets up the channel model as the editors meet it: a number of channel rows,
// one current channel and a set of selected channels.
#pragma once

#include <QList>
#include <QVariant>

namespace GuiTest {

class ChannelSelection
{
public:
    // A fresh model of count rows; current becomes the current channel and
    // every row of selected (current included or not) is selected.
    static void setUp(int count, int current, const QList<int> &selected, quint32 sampleRate = 30000);
    // Makes another row current and the only selected one, as a plain click
    // into the channel table does.
    static void makeCurrent(int row);
    // Raw write and read of a cell (Qt::UserRole), one channel only.
    static void setRaw(int row, int column, const QVariant &value);
    static QVariant raw(int row, int column);
    // The cell under the edit role (the merged value of the selection).
    static QVariant shown(int row, int column);
};

} // namespace GuiTest
