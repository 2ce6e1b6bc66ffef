/*
 * Handles popup menus a gesture opens while the chooser lives. A 20 ms timer looks for the active
 * QMenu popup. Each time one is found, its class name and the names of its ActionItem entries are
 * recorded. The entry named m_entry is triggered through slotTriggered(false), and a menu that is
 * still visible is closed. The timer is never stopped.
 */
#include "tests/gui/support/MenuChooser.h"

#include "panels/ActionItem.h"

#include <QApplication>
#include <QMenu>
#include <QTimer>

MenuChooser::MenuChooser(const QString &entryName, QObject *parent)
    : QObject(parent), m_entry(entryName), m_timer(new QTimer(this))
{
    connect(m_timer, &QTimer::timeout, this, &MenuChooser::poll);
    m_timer->start(20);
}

void MenuChooser::poll()
{
    auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
    if (!menu)
        return;
    m_class = QString::fromLatin1(menu->metaObject()->className());
    QStringList names;
    ActionItem *chosen = nullptr;
    // Only ActionItem actions are named or chosen; if two share the name, the later one is
    // triggered.
    for (QAction *action : menu->actions()) {
        if (auto *item = qobject_cast<ActionItem *>(action)) {
            names << item->name();
            if (item->name() == m_entry)
                chosen = item;
        }
    }
    m_menus << names.join(QLatin1Char(' '));
    if (chosen)
        chosen->slotTriggered(false);
    // The menu is closed whether or not an entry was triggered, so exec() returns either way.
    if (menu->isVisible())
        menu->close();
}
