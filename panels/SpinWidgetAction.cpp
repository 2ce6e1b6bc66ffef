/*
 * Makes spin boxes for a tool bar, each writing its value to one channel column through its own
 * binder, and keeps every box the action made on the same value. A value change in any box goes to
 * slotValueChanged, whether the user made it or the binder loaded it. slotValueChanged stores the
 * value as currentValue and copies it into the other boxes with their signals blocked, so the
 * copies write nothing.
 */
#include "panels/SpinWidgetAction.h"

#include "panels/ColumnBinder.h"

#include <QSignalBlocker>
#include <QSpinBox>

SpinWidgetAction::SpinWidgetAction(QObject *parent, int column, int minimum, int maximum, const QString &toolTip)
    : QWidgetAction(parent), m_column(column), m_minimum(minimum), m_maximum(maximum), m_toolTip(toolTip)
{
}

QWidget *SpinWidgetAction::createWidget(QWidget *parent)
{
    auto *box = new QSpinBox(parent);
    box->setToolTip(m_toolTip);
    box->setRange(m_minimum, m_maximum);
    box->setMaximumHeight(22);
    // Commits on valueChanged, the notify signal of the box's value.
    auto *binder = new ColumnBinder(box, m_column, "value");
    m_binders.insert(box, binder);
    connect(box, QOverload<int>::of(&QSpinBox::valueChanged), this, &SpinWidgetAction::slotValueChanged);
    // A load into one box is mirrored into the other boxes and into currentValue.
    connect(binder, &ColumnBinder::refreshed, this, [this, box] { slotValueChanged(box->value()); });
    box->show();
    return box;
}

void SpinWidgetAction::deleteWidget(QWidget *widget)
{
    m_binders.remove(widget);
    widget->hide();
    widget->deleteLater();
}

void SpinWidgetAction::setRange(int minimum, int maximum)
{
    m_minimum = minimum;
    m_maximum = maximum;
    for (QWidget *widget : createdWidgets()) {
        if (auto *box = qobject_cast<QSpinBox *>(widget)) {
            // Blocked, so clamping to the new range neither writes nor updates currentValue.
            const QSignalBlocker blocker(box);
            box->setRange(minimum, maximum);
        }
    }
}

void SpinWidgetAction::slotValueChanged(int value)
{
    m_currentValue = value;
    for (QWidget *widget : createdWidgets()) {
        auto *box = qobject_cast<QSpinBox *>(widget);
        // Boxes already at the value, the sending box among them, are skipped.
        if (!box || box->value() == value)
            continue;
        const QSignalBlocker blocker(box);
        box->setValue(value);
    }
}
