/*
 * Creates unit selection rows for a tool bar and binds each row to the action's column through a
 * ColumnBinder parented to the row, so the binder goes with it. Only the first row made is told
 * that it is the first.
 */
#include "panels/UnitSelectionAction.h"

#include "model/ChannelConfigModel.h"
#include "panels/ColumnBinder.h"
#include "views/unitSelection.h"

#include <QSignalBlocker>

UnitSelectionAction::UnitSelectionAction(QObject *parent, bool visibleOnly, int column)
    : QWidgetAction(parent)
    , m_visibleOnly(visibleOnly)
    , m_column(column)
{
    connect(ChannelConfigModel::instance(), &ChannelConfigModel::currentChannelChanged, this,
            &UnitSelectionAction::slotChannelChanged);
}

QWidget *UnitSelectionAction::createWidget(QWidget *parent)
{
    auto *row = new unitSelection(parent, m_visibleOnly, m_firstWidget);
    m_firstWidget = false;
    {
        // The first load only shows the stored list; it is no edit.
        const QSignalBlocker blocker(row);
        new ColumnBinder(row, m_column, "currentSelection", Qt::DisplayRole);
    }
    row->setToolTip(toolTip());
    row->show();
    return row;
}

void UnitSelectionAction::deleteWidget(QWidget *widget)
{
    widget->hide();
    widget->deleteLater();
}

void UnitSelectionAction::slotChannelChanged(int)
{
}
