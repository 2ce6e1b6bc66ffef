/*
 * Sets up the process-wide ChannelConfigModel for editor tests in the GuiTest namespace. setUp
 * rebuilds the rows, the current channel and the selection through the model's own slots.
 * makeCurrent moves to another row as a plain click would. raw and setRaw address one cell at
 * Qt::UserRole, and shown reads the merged edit-role value.
 */
#include "tests/gui/support/ChannelSelection.h"

#include "model/ChannelConfigModel.h"

namespace GuiTest {

void ChannelSelection::setUp(int count, int current, const QList<int> &selected, quint32 sampleRate)
{
    ChannelConfigModel *m = ChannelConfigModel::instance();
    m->clear();
    m->createChannels(count, sampleRate);
    m->slotRowChanged(current);
    QList<int> added = selected;
    QList<int> removed;
    // The row made current by slotRowChanged is deselected again when it is not listed in
    // selected.
    if (!selected.contains(current))
        removed.append(current);
    m->slotSelectionChanged(added, removed);
}

void ChannelSelection::makeCurrent(int row)
{
    ChannelConfigModel *m = ChannelConfigModel::instance();
    QList<int> added{row};
    QList<int> removed;
    // Each other row whose state reads StateSelected goes into removed, then row is made current
    // after the selection change.
    for (int r = 0; r < m->rowCount(); ++r)
        if (r != row && m->value(r, ColState).toInt() == StateSelected)
            removed.append(r);
    m->slotSelectionChanged(added, removed);
    m->slotRowChanged(row);
}

void ChannelSelection::setRaw(int row, int column, const QVariant &value)
{
    ChannelConfigModel *m = ChannelConfigModel::instance();
    m->setData(m->index(row, column), value, Qt::UserRole);
}

QVariant ChannelSelection::raw(int row, int column)
{
    return ChannelConfigModel::instance()->value(row, column);
}

QVariant ChannelSelection::shown(int row, int column)
{
    ChannelConfigModel *m = ChannelConfigModel::instance();
    return m->data(m->index(row, column), Qt::EditRole);
}

} // namespace GuiTest
