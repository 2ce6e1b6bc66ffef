/*
 * Lets a double spin box show a blank for a disagreeing selection and commit only what the user
 * changed. Typing or stepping sets m_edited, and a blank clears it. slotValueChanged passes each
 * value change out as C-locale text. slotEditingFinished commits the typed value once editing
 * ends, or rereads a blank box that was left untouched from the binder.
 */
#include "panels/DoubleSpinBoxBlank.h"

#include "panels/ColumnBinder.h"

#include <QLineEdit>

DoubleSpinBoxBlank::DoubleSpinBoxBlank(QWidget *parent) : QDoubleSpinBox(parent)
{
    connect(this, QOverload<double>::of(&QDoubleSpinBox::valueChanged), this, &DoubleSpinBoxBlank::slotValueChanged);
    connect(this, &QAbstractSpinBox::editingFinished, this, &DoubleSpinBoxBlank::slotEditingFinished);
    connect(lineEdit(), &QLineEdit::textEdited, this, [this] { m_edited = true; });
}

void DoubleSpinBoxBlank::bindColumn(int column)
{
    if (!m_binder)
        m_binder = new ColumnBinder(this, column);
    setUpdatesEnabled(true);
}

void DoubleSpinBoxBlank::setCurrentSelection(const QString &text)
{
    m_selection = text;
    if (text.isEmpty()) {
        m_edited = false;
        clear();
    } else if (!(hasFocus() && !this->text().isEmpty() && value() == text.toDouble())) {
        // The box the user types into keeps its text while it holds the value.
        setValue(text.toDouble());
    }
    update();
}

void DoubleSpinBoxBlank::stepBy(int steps)
{
    m_edited = true;
    QDoubleSpinBox::stepBy(steps);
}

void DoubleSpinBoxBlank::slotValueChanged(double value)
{
    // The shown precision, but never the shown text: a German locale shows "0,50".
    m_selection = QString::number(value, 'f', decimals());
    emit selectionChanged(m_selection);
}

void DoubleSpinBoxBlank::slotEditingFinished()
{
    if (!m_edited) {
        // A blank box left without an edit is read from the model again.
        if (m_selection.isEmpty() && m_binder)
            m_binder->refresh();
        return;
    }
    m_edited = false;
    // This is C-locale text with six significant digits; for example, 0.5 gives "0.5".
    m_selection = QString::number(value(), 'g', 6);
    emit selectionChanged(m_selection);
}
