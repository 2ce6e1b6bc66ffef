/*
 * Keeps a check box and its currentSelection text in step. setCurrentSelection turns the model's
 * text into a check state, and a change made by the user goes out as decimal text through
 * selectionChanged, the notify signal that the ColumnBinder commits on.
 */
#include "panels/CheckBoxBlank.h"

#include "panels/ColumnBinder.h"

CheckBoxBlank::CheckBoxBlank(QWidget *parent) : QCheckBox(parent)
{
    connect(this, &QCheckBox::stateChanged, this, &CheckBoxBlank::slotValueChanged);
}

void CheckBoxBlank::bindColumn(int column)
{
    if (!m_binder)
        m_binder = new ColumnBinder(this, column);
    setUpdatesEnabled(true);
}

void CheckBoxBlank::setCurrentSelection(const QString &text)
{
    m_selection = text;
    if (text.isEmpty()) {
        setTristate(true);
        setCheckState(Qt::PartiallyChecked);
    } else {
        setTristate(false);
        setChecked(text == QLatin1String("true"));
    }
    update();
}

void CheckBoxBlank::slotValueChanged(int state)
{
    // A user clicking a tristate box passes through this state; emitting nothing here keeps "1"
    // from reaching the model.
    if (state == Qt::PartiallyChecked)
        return;
    m_selection = QString::number(state);
    emit selectionChanged(m_selection);
}
