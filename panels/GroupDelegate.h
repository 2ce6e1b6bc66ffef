// Draws and edits column 0 of the channel table: the channel's (or group's)
// number or busy-state icon, the accent background of a selected channel, the
// frame of the displayed channel and the marked row of a group.
//
// The cell's value is a GroupSelection, which the table's proxy asks of the
// channel model under the group-selection role. Any other column is drawn and
// edited as QStyledItemDelegate does. Edits are written straight to the
// channel model with the group-selection role. GUI thread only.
#pragma once

#include <QStyledItemDelegate>

class GroupSelection;

class GroupDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    explicit GroupDelegate(QObject *parent = nullptr);

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void setEditorData(QWidget *editor, const QModelIndex &index) const override;
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override;

    // Draws a GroupSelection into rect; a disabled cell shows its label in grey.
    static void drawSelection(QPainter *painter, const QRect &rect, const GroupSelection &value,
                              const QPalette &palette, bool enabled);
    // The row of a group under the vertical position y (pixels from the top of
    // a cell of the given height); a group size below 1 counts as 1.
    static int pickRow(int y, int height, int groupSize);
    // The cell's GroupSelection, or false when the index carries another value.
    static bool selectionOf(const QModelIndex &index, GroupSelection *value);

private slots:
    void commitAndCloseEditor();
};
