// Chooses an entry of the unit menu that a gesture under test opens with
// exec(): while it lives it looks for the active popup menu every 20 ms and
// triggers its entry of the given name (an ActionItem, such as "invalidate"
// or "unit2"), or closes the menu when it has no such entry. The names of
// the menus' entries are recorded.
//
// Contract: make it before the gesture and keep it alive until the gesture
// returns; the entry is chosen from the nested event loop of the menu's exec().
#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

class QTimer;

class MenuChooser : public QObject
{
public:
    explicit MenuChooser(const QString &entryName, QObject *parent = nullptr);

    // The entry names of each menu seen, joined by blanks; empty when none opened.
    QStringList menus() const { return m_menus; }
    // The class name of the last menu seen ("EditMenu", "UnitEditMenu").
    QString menuClass() const { return m_class; }

private:
    void poll();

    QString m_entry;
    QTimer *m_timer;
    QStringList m_menus;
    QString m_class;
};
