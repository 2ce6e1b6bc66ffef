/*
 * Static helpers that put the process-wide ChannelConfigModel into a known state for a widget
 * test. They call the model's own clear, createChannels, slotRowChanged and slotSelectionChanged,
 * so the state column and its signals come from the model. reset or setUp rebuilds the channels.
 * clickRow, makeCurrent and select then move the current row and the selection. raw and setRaw
 * work on one cell at Qt::UserRole, while display and shown read the display and edit roles. Every
 * helper works on ChannelConfigModel::instance(), so they all share one model that persists
 * between tests.
 */
#include "tests/gui/support/ChannelModelFixture.h"

#include "model/ChannelConfigModel.h"

ChannelConfigModel *ChannelModelFixture::reset(int count, quint32 sampleRate)
{
    ChannelConfigModel *m = ChannelConfigModel::instance();
    m->clear();
    m->createChannels(count, sampleRate);
    // Row 0 is made current through the same slot the channel table uses, not by writing the state
    // column.
    m->slotRowChanged(0);
    return m;
}

void ChannelModelFixture::setUp(int count, int current, const QList<int> &selected, quint32 sampleRate)
{
    ChannelConfigModel *m = ChannelConfigModel::instance();
    m->clear();
    m->createChannels(count, sampleRate);
    m->slotRowChanged(current);
    QList<int> added = selected;
    QList<int> removed;
    // slotRowChanged has just made current current, so when the test does not want it selected it
    // goes into removed; setUp(2, 0, {1}) passes added {1} and removed {0}.
    if (!selected.contains(current))
        removed.append(current);
    m->slotSelectionChanged(added, removed);
}

void ChannelModelFixture::clickRow(int row)
{
    ChannelConfigModel *m = ChannelConfigModel::instance();
    QList<int> added{row};
    QList<int> removed;
    // Every other row whose state column reads StateSelected is deselected, so row ends up the
    // only selected one; the selection changes before row becomes current.
    for (int r = 0; r < m->rowCount(); ++r)
        if (r != row && m->value(r, ColState).toInt() == StateSelected)
            removed.append(r);
    m->slotSelectionChanged(added, removed);
    m->slotRowChanged(row);
}

void ChannelModelFixture::makeCurrent(int row)
{
    ChannelConfigModel::instance()->slotRowChanged(row);
}

void ChannelModelFixture::select(const QList<int> &rows)
{
    ChannelConfigModel *m = ChannelConfigModel::instance();
    QList<int> selected = rows;
    QList<int> deselected;
    // deselected lists every row not in rows, whether it was selected or not; select({}) passes
    // all rows as deselected.
    for (int r = 0; r < m->rowCount(); ++r)
        if (!rows.contains(r))
            deselected.append(r);
    m->slotSelectionChanged(selected, deselected);
}

QVariant ChannelModelFixture::raw(int row, int column)
{
    return ChannelConfigModel::instance()->value(row, column);
}

void ChannelModelFixture::setRaw(int row, int column, const QVariant &value)
{
    ChannelConfigModel *m = ChannelConfigModel::instance();
    // The write goes through setData at Qt::UserRole, so it reaches this one cell only, unlike a
    // display-role write of a selection-wide column.
    m->setData(m->index(row, column), value, Qt::UserRole);
}

QString ChannelModelFixture::display(int row, int column)
{
    ChannelConfigModel *m = ChannelConfigModel::instance();
    return m->data(m->index(row, column), Qt::DisplayRole).toString();
}

QVariant ChannelModelFixture::shown(int row, int column)
{
    ChannelConfigModel *m = ChannelConfigModel::instance();
    return m->data(m->index(row, column), Qt::EditRole);
}
