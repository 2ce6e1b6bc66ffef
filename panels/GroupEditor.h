// The in-place editor of a channel-table group cell: a click marks the row of
// the group under the cursor, a click on the row already marked clears the mark
// and ends the edit.
//
// It works on its own copy of the cell's GroupSelection and writes every change
// at once to the channel model (group-selection role) at the index it was given.
#pragma once

#include "model/GroupSelection.h"

#include <QPersistentModelIndex>
#include <QWidget>

class GroupEditor : public QWidget
{
    Q_OBJECT
public:
    explicit GroupEditor(QWidget *parent);

    void setSelection(const GroupSelection &value, const QModelIndex &index);
    const GroupSelection &selection() const { return m_selection; }

signals:
    void editingFinished();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void write();

    GroupSelection m_selection;
    QPersistentModelIndex m_index;
};
