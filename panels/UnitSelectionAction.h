// A tool-bar action whose widgets are unit selection rows bound to a list of
// unit numbers of the current channel: the units the views show (column 44,
// every unit listed) or the units that take part in alignment (column 43,
// only the visible units listed).
//
// Every row the action makes has its own ColumnBinder on the column, which
// loads the current channel's list into the row on each change of current
// channel and writes the row's list back when the user toggles a unit.
// GUI thread only.
#pragma once

#include <QWidgetAction>

class UnitSelectionAction : public QWidgetAction
{
    Q_OBJECT
public:
    UnitSelectionAction(QObject *parent, bool visibleOnly, int column);

    int column() const { return m_column; }
    bool isVisibleOnly() const { return m_visibleOnly; }

public slots:
    // The rows follow the current channel through their binders; nothing
    // more is needed here.
    void slotChannelChanged(int channel);

protected:
    QWidget *createWidget(QWidget *parent) override;
    void deleteWidget(QWidget *widget) override;

private:
    const bool m_visibleOnly;
    const int m_column;
    bool m_firstWidget = true;
};
