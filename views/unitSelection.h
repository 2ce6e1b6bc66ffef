// A row of small coloured toggles, one per unit of the current channel, that
// edits a list of unit numbers: the units the views show (column 44, all units
// listed) or the units that take part in alignment (column 43, only the visible
// units listed).
//
// Its user property currentSelection is bound by a tool-bar action's mapper,
// which submits on selectionChanged. The visible units keep the entries that
// no toggle stands for (the unsorted unit 0 among them): a click changes only
// the entries of the toggles, so it can never drop unit 0 from the visible
// units. The aligned units are exactly the checked toggles: a unit hidden in
// the main row loses its toggle here and leaves the aligned units with it,
// since alignment must not use a unit the user can neither see nor untick.
// The unit colours are copied from the preferences when the row is made.
// Toggles are made, reused and deleted by rebuild. GUI thread only.
#pragma once

#include "model/ChannelColumn.h"

#include <QColor>
#include <QList>
#include <QStringList>
#include <QWidget>

class QHBoxLayout;
class UnitCheckBox;

class unitSelection : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(QStringList currentSelection READ currentSelection WRITE setCurrentSelection NOTIFY selectionChanged
                   USER true)
public:
    // visibleOnly: list only the units visible in the current channel (the
    // alignment row). The last argument is not used.
    unitSelection(QWidget *parent, bool visibleOnly, bool unused = false);

    // The checked toggles' units and, for the visible units, the stored
    // entries without a toggle, ascending, as decimal texts.
    QStringList currentSelection() const;
    void setCurrentSelection(const QStringList &selection);

    bool isVisibleOnly() const { return m_visibleOnly; }
    const QList<UnitCheckBox *> &toggles() const { return m_toggles; }

    void rebuild(bool onlyVisible);
    void setSelectedUnits(const QStringList &selection);
    void updateSelection();

signals:
    void selectionChanged(QStringList selection);

public slots:
    void slotTriggered(bool checked);
    void slotVisibleUnitsChanged(int channel, QStringList units);
    void slotUnitsChanged(int channel);
    void slotChannelStateChanged(int channel, ChannelState state);
    void slotChannelChanged(int channel);

private:
    void readVisibleUnits();
    bool hasToggle(int unit) const;

    const bool m_visibleOnly;
    QHBoxLayout *m_layout;
    QList<QColor> m_colours;
    QList<int> m_visibleUnits;
    QList<UnitCheckBox *> m_toggles;
    QList<int> m_checkedUnits;
    QStringList m_selection;
};
