#include "panels/SpinBoxBlank.h"

#include "panels/ColumnBinder.h"

#include <QLineEdit>

SpinBoxBlank::SpinBoxBlank(QWidget *parent) : QSpinBox(parent)
{
    connect(this, QOverload<int>::of(&QSpinBox::valueChanged), this, &SpinBoxBlank::slotValueChanged);
    connect(this, &QAbstractSpinBox::editingFinished, this, &SpinBoxBlank::slotEditingFinished);
    connect(lineEdit(), &QLineEdit::textEdited, this, [this] { m_edited = true; });
}

void SpinBoxBlank::bindColumn(int column)
{
    if (!m_binder)
        m_binder = new ColumnBinder(this, column);
    setUpdatesEnabled(true);
}

void SpinBoxBlank::setCurrentSelection(const QString &text)
{
    m_selection = text;
    if (text.isEmpty()) {
        m_edited = false;
        clear();
    } else if (!(hasFocus() && !this->text().isEmpty() && value() == text.toInt())) {
        // The box the user types into keeps its text while it holds the value.
        setValue(text.toInt());
    }
    update();
}

void SpinBoxBlank::stepBy(int steps)
{
    m_edited = true;
    // Stepping a blank box starts from the value it held before it went blank.
    QSpinBox::stepBy(steps);
}

void SpinBoxBlank::slotValueChanged(int value)
{
    m_selection = QString::number(value);
    emit selectionChanged(m_selection);
}

void SpinBoxBlank::slotEditingFinished()
{
    if (!m_edited) {
        // Focus left without an edit: a blank box shows its blank state again.
        if (m_selection.isEmpty() && m_binder)
            m_binder->refresh();
        return;
    }
    m_edited = false;
    m_selection = QString::number(value());
    emit selectionChanged(m_selection);
}
