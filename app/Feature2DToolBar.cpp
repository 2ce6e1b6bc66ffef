/*
 * Two combo boxes offer the same feature names for the 2-D plot's axes. They are bound to the x
 * and y columns and coloured red and green; the tool bar keeps no state of its own.
 */
#include "app/Feature2DToolBar.h"

#include "model/ChannelColumn.h"
#include "panels/ComboWidgetAction.h"

Feature2DToolBar::Feature2DToolBar(QWidget *parent) : QToolBar(parent)
{
    setStyleSheet(QStringLiteral("QToolBar {border-bottom: none; border-top: none;}"));
    m_xAxis = new ComboWidgetAction(this, ColTwoDX, featureNames, QStringLiteral("x-axis"),
                                    QStringLiteral("color: red;"));
    m_yAxis = new ComboWidgetAction(this, ColTwoDY, featureNames, QStringLiteral("y-axis"),
                                    QStringLiteral("color: green;"));
    addAction(m_xAxis);
    addAction(m_yAxis);
    setContentsMargins(0, 0, 0, 0);
}
