/*
 * Gives each widget the action is asked for its own MenuPushButton in the entry's colour. It turns
 * that button's clicks into triggered, carrying the entry's index and name.
 */
#include "panels/ActionItem.h"

#include "panels/MenuPushButton.h"

ActionItem::ActionItem(QObject *parent, int index, const QString &caption, const QString &name,
                       const QColor &colour)
    : QWidgetAction(parent), m_index(index), m_caption(caption), m_name(name), m_colour(colour)
{
    setText(caption);
}

QWidget *ActionItem::createWidget(QWidget *parent)
{
    auto *button = new MenuPushButton(m_caption, m_colour, parent);
    connect(button, &QPushButton::clicked, this, &ActionItem::slotTriggered);
    button->show();
    return button;
}

void ActionItem::slotTriggered(bool checked)
{
    emit triggered(checked, m_index, m_name);
}
