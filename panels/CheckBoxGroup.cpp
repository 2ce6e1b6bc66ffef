/*
 * Shows an [all, any] pair of bit masks on check boxes, each keyed by one bit, and turns a click
 * back into a new pair. setCurrentSelection redraws every box from the pair and stores it.
 * slotClicked looks up the clicked box's bit, sets or clears it in both masks and emits
 * selectionChanged, the notify signal that the binder made in the constructor commits.
 */
#include "panels/CheckBoxGroup.h"

#include "panels/ColumnBinder.h"

#include <QCheckBox>

CheckBoxGroup::CheckBoxGroup(QWidget *parent, int column) : QWidget(parent)
{
    m_binder = new ColumnBinder(this, column);
}

void CheckBoxGroup::addButton(QCheckBox *box, quint32 mask)
{
    if (mask == 0 || !box)
        return;
    m_boxes.insert(mask, box);
    m_masks.insert(box, mask);
    connect(box, &QCheckBox::clicked, this, &CheckBoxGroup::slotClicked);
    // A box added after the binder's first read is drawn from the stored pair at once.
    if (m_selection.size() == 2)
        setCurrentSelection(m_selection);
}

void CheckBoxGroup::setCurrentSelection(const QList<QVariant> &selection)
{
    if (selection.size() != 2)
        return;
    const quint32 all = selection.at(0).toUInt();
    const quint32 any = selection.at(1).toUInt();
    for (auto it = m_boxes.cbegin(); it != m_boxes.cend(); ++it) {
        QCheckBox *box = it.value();
        if (all & it.key()) {
            box->setTristate(false);
            box->setCheckState(Qt::Checked);
        } else if (any & it.key()) {
            box->setTristate(true);
            box->setCheckState(Qt::PartiallyChecked);
        } else {
            box->setTristate(false);
            box->setCheckState(Qt::Unchecked);
        }
        box->update();
    }
    m_selection = {all, any};
}

void CheckBoxGroup::slotClicked(bool checked)
{
    // A sender not registered through addButton maps to 0. Without a stored pair, as before any
    // read, nothing is emitted.
    const quint32 mask = m_masks.value(qobject_cast<QCheckBox *>(sender()), 0);
    if (m_selection.size() != 2 || mask == 0)
        return;
    // Example: with all 1 and any 3, checking the box for bit 2 gives [3, 3], and unchecking it
    // gives [1, 1].
    const quint32 all = m_selection.at(0).toUInt();
    const quint32 any = m_selection.at(1).toUInt();
    // A partially checked box steps to checked: the bit joins every channel.
    if (checked)
        m_selection = {all | mask, any | mask};
    else
        m_selection = {all & ~mask, any & ~mask};
    emit selectionChanged(m_selection);
}
