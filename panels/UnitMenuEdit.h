// What the two unit menus share: the look of a menu and its submenus, the
// colour of a unit's entry, the units of the current channel, and the hand-over
// of one edit to the spike dispatcher through a UnitAssignment made for it.
//
// The UnitAssignment lives on the stack of send: its signals reach the
// dispatcher queued, on "SpikePM", after send has returned. GUI thread only.
#pragma once

#include "model/ChannelColumn.h"

#include <QColor>
#include <QList>
#include <QVector>

#include <functional>

class QMenu;
class UnitAssignment;

class UnitMenuEdit
{
public:
    // Hands the edit (UnitAssignment::assignUnit's arguments) to the dispatcher.
    static void send(int unit, int mode, UnitOperation operation, int deletedUnit);

    // Called by send with each edit's UnitAssignment before it is used, so that
    // a test can watch the edit and its signals; an empty function for none.
    typedef std::function<void(UnitAssignment &edit, int unit, int mode, UnitOperation operation,
                               int deletedUnit)>
        Observer;
    static void setObserver(Observer observer);

    // Frameless, no margin, mouse tracking and strong focus.
    static void styleMenu(QMenu *menu);
    static void styleSubmenu(QMenu *menu);

    // The preference colour of the unit's number, "darkgray" past the list.
    static QColor unitColour(int unit, const QList<QColor> &colours);
    // The current channel's unit numbers in unit-set order, without 0 and -1;
    // empty when the channel has no unit set.
    static QVector<int> currentUnits();
};
