/*
 * Holds a copy of the cell's GroupSelection and the index it came from, writes each change
 * straight back to the channel model and repaints with GroupDelegate's drawing.
 */
#include "panels/GroupEditor.h"

#include "model/ChannelConfigModel.h"
#include "panels/GroupDelegate.h"

#include <QAbstractProxyModel>
#include <QMouseEvent>
#include <QPainter>

GroupEditor::GroupEditor(QWidget *parent)
    : QWidget(parent)
{
    setMouseTracking(true);
    setAutoFillBackground(true);
}

void GroupEditor::setSelection(const GroupSelection &value, const QModelIndex &index)
{
    m_selection = value;
    m_index = index;
    update();
}

void GroupEditor::write()
{
    QModelIndex index = m_index;
    // Same proxy mapping as the delegate; a persistent index whose row is gone is invalid, and
    // then nothing is written.
    if (const auto *proxy = qobject_cast<const QAbstractProxyModel *>(index.model()))
        index = proxy->mapToSource(index);
    if (index.isValid())
        ChannelConfigModel::instance()->setData(index, QVariant::fromValue(m_selection),
                                                ChannelConfigModel::GroupSelectionRole);
}

void GroupEditor::mousePressEvent(QMouseEvent *event)
{
    // A click on a new row moves the mark and keeps editing. A click on the marked row clears it
    // to -1 and emits editingFinished, which makes the delegate commit and close.
    const int row = GroupDelegate::pickRow(event->pos().y(), height(), m_selection.groupSize);
    if (row != m_selection.rowInGroup) {
        m_selection.setRowInGroup(row);
        write();
        update();
        return;
    }
    m_selection.setRowInGroup(-1);
    write();
    emit editingFinished();
    update();
}

void GroupEditor::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    GroupDelegate::drawSelection(&painter, rect(), m_selection, palette(), true);
}
