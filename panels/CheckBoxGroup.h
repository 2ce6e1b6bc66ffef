// Binds check boxes, one per bit, to a bit-mask column of the channel model
// (the sort features).
//
// currentSelection is [all, any]: the bits set in every selected channel and
// the bits set in any of them, as the model gives them. A bit in all shows
// checked, a bit only in any partially checked, other bits unchecked. A click
// sets or clears its one bit in every selected channel. The group does not
// own the boxes.
#pragma once

#include <QList>
#include <QMap>
#include <QVariant>
#include <QWidget>

class ColumnBinder;
class QCheckBox;

class CheckBoxGroup : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(QList<QVariant> currentSelection READ currentSelection WRITE setCurrentSelection NOTIFY selectionChanged USER true)
public:
    CheckBoxGroup(QWidget *parent, int column);

    // A mask of 0 is ignored.
    void addButton(QCheckBox *box, quint32 mask);

    QList<QVariant> currentSelection() const { return m_selection; }
    // A list that does not hold exactly two entries is ignored.
    void setCurrentSelection(const QList<QVariant> &selection);
    ColumnBinder *binder() const { return m_binder; }

signals:
    void selectionChanged(QList<QVariant> selection);

public slots:
    void slotClicked(bool checked);

private:
    QMap<quint32, QCheckBox *> m_boxes;
    QMap<QCheckBox *, quint32> m_masks;
    QList<QVariant> m_selection;
    ColumnBinder *m_binder = nullptr;
};
