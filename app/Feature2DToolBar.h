// The tool bar above the 2-D feature view: the x and y feature of the plot,
// as combo boxes bound to the current channel's 2-D axis columns. It holds
// no setting; the view follows the model's axis signal.
#pragma once

#include <QToolBar>

class ComboWidgetAction;

class Feature2DToolBar : public QToolBar
{
    Q_OBJECT
public:
    explicit Feature2DToolBar(QWidget *parent = nullptr);

    ComboWidgetAction *xAxisAction() const { return m_xAxis; }
    ComboWidgetAction *yAxisAction() const { return m_yAxis; }

private:
    ComboWidgetAction *m_xAxis = nullptr;
    ComboWidgetAction *m_yAxis = nullptr;
};
