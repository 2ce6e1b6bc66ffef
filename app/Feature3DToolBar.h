// The tool bar above the 3-D cluster view: the x, y and z feature, a
// rotation reset and the edit state (Rotate, Edit, Select Clusters), each
// bound to a column of the current channel. It holds no setting; the view
// follows the model's signals.
//
// Contracts: "Select Clusters" is enabled exactly while the channel's sort
// method is k-means, re-evaluated on every change of current channel and
// every edit-state signal (which the model also emits when the sort method
// changes). The main window connects resetAction()'s pressed() to the 3-D
// view's rotation reset.
#pragma once

#include "model/ChannelColumn.h"

#include <QToolBar>

class ComboWidgetAction;
class ModeWidgetAction;
class ToolbarWidgetAction;

class Feature3DToolBar : public QToolBar
{
    Q_OBJECT
public:
    explicit Feature3DToolBar(QWidget *parent = nullptr);

    ToolbarWidgetAction *resetAction() const { return m_reset; }
    ComboWidgetAction *xAxisAction() const { return m_xAxis; }
    ComboWidgetAction *yAxisAction() const { return m_yAxis; }
    ComboWidgetAction *zAxisAction() const { return m_zAxis; }
    ModeWidgetAction *editStateAction() const { return m_editState; }

public slots:
    void slotChannelChanged(int channel);
    void slotGlEditStateChanged(int channel, GLWidgetState editState);

private:
    ToolbarWidgetAction *m_reset = nullptr;
    ComboWidgetAction *m_xAxis = nullptr;
    ComboWidgetAction *m_yAxis = nullptr;
    ComboWidgetAction *m_zAxis = nullptr;
    ModeWidgetAction *m_editState = nullptr;
};
