/*
 * Builds one bound combo box for each place that shows the action, and keeps all of them and
 * m_currentText on the same item. A user's choice reaches the model through that box's binder and
 * reaches the other boxes through slotSelectionChanged. A refresh from the model arrives with the
 * box's signals blocked, so it is passed on through the binder's refreshed signal instead.
 */
#include "panels/ComboWidgetAction.h"

#include "panels/ColumnBinder.h"

#include <QComboBox>
#include <QSignalBlocker>

ComboWidgetAction::ComboWidgetAction(QObject *parent, int column, const QStringList &items, const QString &toolTip,
                                     const QString &styleSheet)
    : QWidgetAction(parent)
    , m_column(column)
    , m_items(items)
    , m_toolTip(toolTip)
    , m_styleSheet(styleSheet)
    , m_currentText(items.isEmpty() ? QString() : items.first())
{
}

QWidget *ComboWidgetAction::createWidget(QWidget *parent)
{
    auto *box = new QComboBox(parent);
    box->setMinimumHeight(22);
    box->setMaximumHeight(22);
    box->setStyleSheet(m_styleSheet);
    box->setToolTip(m_toolTip);
    box->clear();
    // Keeps at least one visible row even when the item list is empty.
    box->setMaxVisibleItems(qMax(1, m_items.size()));
    for (int i = 0; i < m_items.size(); ++i)
        box->addItem(m_items.at(i), i);
    // The binder reads the current channel's value into the box at once and
    // commits every change of the box's current text (its notify signal).
    auto *binder = new ColumnBinder(box, m_column, "currentText");
    m_binders.insert(box, binder);
    connect(box, &QComboBox::currentTextChanged, this, &ComboWidgetAction::slotSelectionChanged);
    connect(binder, &ColumnBinder::refreshed, this, [this, box] { slotSelectionChanged(box->currentText()); });
    box->show();
    return box;
}

void ComboWidgetAction::deleteWidget(QWidget *widget)
{
    // The binder is a child of the box and is deleted with it, so only the hash entry is dropped
    // here.
    m_binders.remove(widget);
    widget->hide();
    widget->deleteLater();
}

void ComboWidgetAction::slotSelectionChanged(const QString &text)
{
    m_currentText = text;
    for (QWidget *widget : createdWidgets()) {
        auto *box = qobject_cast<QComboBox *>(widget);
        if (!box || box->currentText() == text)
            continue;
        const QSignalBlocker blocker(box);
        box->setCurrentText(text);
    }
}
