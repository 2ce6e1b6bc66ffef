/*
 * Holds the helpers both unit menus call: the send path for unit edits with its observer hook,
 * menu styling, colour lookup and the current channel's unit numbers. send builds a fresh
 * UnitAssignment, lets the observer see it, then calls assignUnit on it.
 */
#include "panels/UnitMenuEdit.h"

#include "engine/UnitAssignment.h"
#include "model/ChannelConfigModel.h"
#include "model/UnitSet.h"

#include <QMenu>

namespace {

UnitMenuEdit::Observer &observer()
{
    // Created on first use and kept for the life of the program; setObserver replaces its
    // contents.
    static UnitMenuEdit::Observer instance;
    return instance;
}

} // namespace

void UnitMenuEdit::send(int unit, int mode, UnitOperation operation, int deletedUnit)
{
    UnitAssignment edit;
    // An empty observer tests false and is skipped; a set one runs before assignUnit, so it can
    // connect to the edit's signals first.
    if (observer())
        observer()(edit, unit, mode, operation, deletedUnit);
    edit.assignUnit(unit, mode, operation, deletedUnit);
}

void UnitMenuEdit::setObserver(Observer o)
{
    observer() = std::move(o);
}

void UnitMenuEdit::styleMenu(QMenu *menu)
{
    menu->setMouseTracking(true);
    menu->setFocusPolicy(Qt::StrongFocus);
    menu->setStyleSheet(QStringLiteral("QMenu {margin: 0px}"));
    menu->setWindowFlags(menu->windowFlags() | Qt::FramelessWindowHint);
}

void UnitMenuEdit::styleSubmenu(QMenu *menu)
{
    menu->setStyleSheet(QStringLiteral("QMenu{border:transparent;}"));
    menu->setMouseTracking(true);
    menu->setFocusPolicy(Qt::StrongFocus);
}

QColor UnitMenuEdit::unitColour(int unit, const QList<QColor> &colours)
{
    // Negative numbers and numbers past the end of the list fall back to darkgray.
    if (unit >= 0 && unit < colours.size())
        return colours.at(unit);
    return QColor(QStringLiteral("darkgray"));
}

QVector<int> UnitMenuEdit::currentUnits()
{
    ChannelConfigModel *model = ChannelConfigModel::instance();
    const UnitAccum units = model->value(model->currentChannel(), ColUnits).value<UnitAccum>();
    QVector<int> numbers;
    // A channel without a unit set yields no numbers.
    if (!units)
        return numbers;
    for (int n : units->unitNumbers(false))
        if (n != 0)
            numbers.append(n);
    return numbers;
}
