#pragma once

#include <QVariant>
#include <QVector>

// Sets up rows of the channel model for tests of code that reads them: a
// fresh model of a given size, raw column values and unit sets.
class ChannelRows
{
public:
    // Empties the model and gives it `count` channel rows.
    static void reset(int count, quint32 sampleRate = 30000);
    // Writes a column of a row under the raw role.
    static void set(int row, int column, const QVariant &value);
    static QVariant get(int row, int column);
    // Gives the row a unit set holding exactly these unit numbers, in this order.
    static void giveUnits(int row, const QVector<int> &units);
};
