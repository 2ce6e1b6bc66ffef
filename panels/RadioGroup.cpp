/*
 * Maps each value string to a radio button and mirrors the group's selection through
 * currentSelection, which a ColumnBinder connects to a model column. A click on a button emits
 * selectionChanged with that button's value when it differs from the last one; a write checks the
 * matching button or clears them all.
 */
#include "panels/RadioGroup.h"

#include "panels/ColumnBinder.h"

#include <QRadioButton>

RadioGroup::RadioGroup(QWidget *parent, int column) : QWidget(parent)
{
    m_binder = new ColumnBinder(this, column);
}

void RadioGroup::addButton(QRadioButton *button, const QString &value)
{
    if (value.isEmpty() || !button)
        return;
    m_buttons.insert(value, button);
    connect(button, &QRadioButton::clicked, this, &RadioGroup::slotClicked);
    // Refreshing the binder lets a value stored before this button existed check it now.
    m_binder->refresh();
}

void RadioGroup::setButtonEnabledExclusive(QRadioButton *button, bool enabled)
{
    for (QRadioButton *b : qAsConst(m_buttons))
        b->setEnabled(b == button ? enabled : !enabled);
}

void RadioGroup::uncheckAll()
{
    for (QRadioButton *button : qAsConst(m_buttons)) {
        // An auto-exclusive radio button that is checked cannot be unchecked directly, so
        // exclusivity is lifted around the setChecked(false) call.
        button->setAutoExclusive(false);
        button->setChecked(false);
        button->setAutoExclusive(true);
        button->update();
    }
}

void RadioGroup::setCurrentSelection(const QString &text)
{
    QRadioButton *button = m_buttons.value(text);
    if (text.isEmpty() || !button) {
        m_selection.clear();
        uncheckAll();
        return;
    }
    m_selection = text;
    button->setChecked(true);
    button->update();
}

void RadioGroup::slotClicked(bool checked)
{
    // Only the button being checked reports; a click on the selected button changes nothing and
    // emits nothing.
    if (!checked)
        return;
    const QString value = m_buttons.key(qobject_cast<QRadioButton *>(sender()));
    if (value == m_selection)
        return;
    m_selection = value;
    emit selectionChanged(value);
}
