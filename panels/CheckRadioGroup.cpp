/*
 * Maps one text value onto a set of radio buttons and an optional group check box, and back again.
 * setCurrentSelection picks the on, off or blank state from the text. slotClicked and
 * slotGroupClicked turn a click into a new value and emit selectionChanged. The binder made in the
 * constructor commits that value, and it names currentSelection because that property is not
 * declared as the user property. switchGroup enables or disables the buttons and remembers the
 * last on value.
 */
#include "panels/CheckRadioGroup.h"

#include "panels/ColumnBinder.h"

#include <QCheckBox>
#include <QRadioButton>

CheckRadioGroup::CheckRadioGroup(QWidget *parent, int column) : QWidget(parent)
{
    m_binder = new ColumnBinder(this, column, "currentSelection");
}

void CheckRadioGroup::addButton(QRadioButton *button, const QString &value)
{
    if (value.isEmpty() || !button)
        return;
    m_buttons.insert(value, button);
    connect(button, &QRadioButton::clicked, this, &CheckRadioGroup::slotClicked);
}

void CheckRadioGroup::setGroupCheckBox(QCheckBox *box, const QString &firstValue, const QString &offValue)
{
    m_groupBox = box;
    // firstValue is the value that switching on falls back to until some value has been on.
    m_lastValue = firstValue;
    m_offValue = offValue;
    connect(box, &QCheckBox::clicked, this, &CheckRadioGroup::slotGroupClicked);
    // The buttons and the box were registered after the binding's first read.
    m_binder->refresh();
}

QString CheckRadioGroup::switchGroup(bool on)
{
    QString value = m_selection;
    for (QRadioButton *button : qAsConst(m_buttons)) {
        button->setEnabled(on);
        button->update();
    }
    if (on) {
        // Switching on from the off value or from blank returns m_lastValue. Switching off from an
        // on value stores it there first, so an off-then-on round trip restores it.
        if (value.isEmpty() || value == m_offValue)
            value = m_lastValue;
    } else {
        if (value != m_offValue)
            m_lastValue = value;
        value = m_offValue;
    }
    return value;
}

void CheckRadioGroup::uncheckAll()
{
    for (QRadioButton *button : qAsConst(m_buttons)) {
        // A checked auto-exclusive radio button refuses setChecked(false), so exclusivity is
        // lifted just for the uncheck.
        button->setAutoExclusive(false);
        button->setChecked(false);
        button->setAutoExclusive(true);
        button->update();
    }
}

void CheckRadioGroup::setCurrentSelection(const QString &text)
{
    if (m_buttons.contains(text)) {
        m_selection = text;
        m_buttons.value(text)->setChecked(true);
        if (m_groupBox) {
            m_groupBox->setTristate(false);
            m_groupBox->setChecked(true);
        }
        switchGroup(true);
    } else if (!text.isEmpty() && text == m_offValue) {
        m_selection = text;
        if (m_groupBox) {
            m_groupBox->setTristate(false);
            m_groupBox->setChecked(false);
        }
        switchGroup(false);
    } else if (text.isEmpty()) {
        // The blank state stores the off value, so a later click on the group box switches on to
        // the last on value.
        m_selection = m_offValue;
        if (m_groupBox) {
            m_groupBox->setTristate(true);
            m_groupBox->setCheckState(Qt::PartiallyChecked);
            m_groupBox->update();
        }
        for (QRadioButton *button : qAsConst(m_buttons))
            button->setEnabled(false);
        uncheckAll();
    }
}

void CheckRadioGroup::slotGroupClicked(bool checked)
{
    if (m_groupBox) {
        m_groupBox->setTristate(false);
        m_groupBox->setChecked(checked);
    }
    m_selection = switchGroup(checked);
    emit selectionChanged(m_selection);
}

void CheckRadioGroup::slotClicked(bool checked)
{
    auto *button = qobject_cast<QRadioButton *>(sender());
    // A click that reports unchecked leaves the button unchecked and commits nothing.
    if (!checked) {
        if (button)
            button->setChecked(false);
        return;
    }
    const QString value = m_buttons.key(button);
    if (value == m_selection)
        return;
    if (m_groupBox) {
        m_groupBox->setTristate(false);
        m_groupBox->setChecked(true);
    }
    m_selection = value;
    emit selectionChanged(value);
}
