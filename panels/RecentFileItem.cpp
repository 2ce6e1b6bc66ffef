/*
 * Relays QAction's own triggered(bool) as triggered(QString), carrying the item's current text.
 */
#include "panels/RecentFileItem.h"

RecentFileItem::RecentFileItem(const QString &text, QObject *parent)
    : QAction(text, parent)
{
    connect(this, &QAction::triggered, this, &RecentFileItem::slotTriggered);
}

void RecentFileItem::slotTriggered(bool)
{
    emit triggered(text());
}
