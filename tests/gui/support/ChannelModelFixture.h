// The real channel model set up for a widget test: a fresh model with one or
// two channels, a current channel, and the selection the test needs.
//
// Contract: call reset or setUp first in each test (init()); the model is the
// process-wide ChannelConfigModel::instance(), so a test never holds indexes
// across resets. Selection goes through the model's own slots, so the state
// column and its signals are what the program produces. A display-role write
// of a selection-wide column reaches only selected channels: select the
// current channel too when a test drags a line.
#pragma once

#include <QList>
#include <QVariant>

class ChannelConfigModel;

class ChannelModelFixture
{
public:
    // Empties the model, makes count channels of the sample rate and makes
    // channel 0 current (and thereby selected).
    static ChannelConfigModel *reset(int count = 1, quint32 sampleRate = 30000);
    // A fresh model of count rows, as the editors meet it: current becomes the
    // current channel and every row of selected (current included or not) is
    // selected.
    static void setUp(int count, int current, const QList<int> &selected, quint32 sampleRate = 30000);
    // Makes row the current channel (selecting it), the others keeping their
    // selection.
    static void makeCurrent(int row);
    // Makes row current and the only selected one, as a plain click into the
    // channel table does.
    static void clickRow(int row);
    // Selects exactly these rows (state 1), deselecting the others.
    static void select(const QList<int> &rows);
    // Raw (UserRole) read and write of one cell.
    static QVariant raw(int row, int column);
    static void setRaw(int row, int column, const QVariant &value);
    // The display text of a cell (merged over the selection for
    // selection-wide columns).
    static QString display(int row, int column);
    // The cell under the edit role (the merged value of the selection).
    static QVariant shown(int row, int column);
};
