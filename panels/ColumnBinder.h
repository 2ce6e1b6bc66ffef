// Ties one property of an editor to one (column, role) cell of an item model:
// the one path by which every model-bound editor reads and writes a setting.
//
// Model to editor: refresh() reads the cell and writes it into the editor's
// property with the editor's signals blocked, so that a refresh never comes
// back as a commit. It runs on a dataChanged that covers the cell, on a change
// of the current channel, on a change of the channel selection (a
// selection-wide column shows the merged value of the selected channels) and
// after a model reset. Editor to model: commit() reads the property and writes
// it with setData; the binder connects the property's notify signal to it, so
// an editor commits by emitting that signal.
//
// The binder never writes the empty text (a blank editor whose selected
// channels disagree), a name outside an enumerated column's value list, or a
// number text that the C locale does not read (a box formatted in a German
// locale shows "0,50", which the model would read as 0). A change of the
// current channel only reads. The model writes a selection-wide edit into the
// selected channels only; when the current channel, whose value the editor
// shows, is idle (not selected), the binder writes that channel alone.
//
// For the channel model the row follows ChannelConfigModel::currentChannel;
// for another model (the preferences) the row is fixed. GUI thread only.
#pragma once

#include "model/ChannelColumn.h"

#include <QMetaProperty>
#include <QObject>
#include <QPointer>
#include <QVariant>

class QAbstractItemModel;

class ColumnBinder : public QObject
{
    Q_OBJECT
public:
    // Binds the editor's property (its user property when property is null)
    // to a column of the channel model on the current channel's row, and
    // shows that row's value at once. The binder is a child of the editor.
    ColumnBinder(QObject *editor, int column, const char *property = nullptr, int role = Qt::EditRole);
    // Binds to a fixed row of another model; the channel rules (selection,
    // column forms) do not apply.
    ColumnBinder(QObject *editor, QAbstractItemModel *model, int row, int column, const char *property = nullptr,
                 int role = Qt::EditRole);

    int column() const { return m_column; }
    int row() const { return m_row; }
    int role() const { return m_role; }
    bool bindsChannelModel() const { return m_channelModel; }
    // The column's rules from the channel model's column table.
    ColumnForm form() const { return columnForm(m_column); }
    const QStringList &valueNames() const { return columnValueNames(m_column); }
    bool isSelectionWide() const { return m_channelModel && selectionWideColumns.contains(m_column); }

    // The cell as the binder reads it (the merged value of the selection for a
    // selection-wide column); invalid when the row does not exist.
    QVariant modelValue() const;
    // The raw value (Qt::UserRole) of another column of the bound row.
    QVariant rawValue(int column) const;
    // Whether the last refresh found the empty text of a disagreeing selection.
    bool isBlank() const { return m_blank; }
    // Whether value would be written by commitValue (see the header).
    bool isCommittable(const QVariant &value) const;

public slots:
    void refresh();
    // Writes the editor's property; false when nothing was written.
    bool commit();
    bool commitValue(const QVariant &value);

signals:
    // After the property was written from the model (signals of the editor blocked).
    void refreshed(const QVariant &value);

private slots:
    void onDataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight);
    void onCurrentChannelChanged(int channel);
    void onSelectionChanged();
    void onModelReset();

private:
    void bindProperty(const char *property);
    // The raw (Qt::UserRole) form of an edited value: an enumerated name's
    // index, a mask list's bits of all channels; invalid when there is none.
    QVariant rawFor(const QVariant &value) const;
    bool rowExists() const;

    QPointer<QObject> m_editor;
    QAbstractItemModel *m_model;
    QMetaProperty m_property;
    int m_row;
    int m_column;
    int m_role;
    bool m_channelModel;
    bool m_blank = false;
};
