/*
 * Builds the Sort page's feature-view tool bar. The constructor only clears the bar's top and
 * bottom borders. createActions then adds a units selector, a point-size control and a checkable
 * button, with separators between them. The button's press asks the channel model to recompute the
 * principal components.
 */
#include "app/MainWidgetToolBar.h"

#include "app/ToolbarWidgetAction.h"
#include "model/ChannelConfigModel.h"
#include "panels/PointSizeWidgetAction.h"
#include "panels/UnitSelectionAction.h"

MainWidgetToolBar::MainWidgetToolBar(QWidget *parent)
    : QToolBar(parent)
{
    setStyleSheet(QStringLiteral("QToolBar {border-bottom: none; border-top: none; }"));
}

void MainWidgetToolBar::createActions()
{
    // A set m_units marks the actions as made, so a second call adds no duplicate actions or
    // connections.
    if (m_units)
        return;
    m_units = new UnitSelectionAction(this, false, ColUnitsVisible);
    m_units->setToolTip(tr("Show or Hide Units"));
    m_pointSize = new PointSizeWidgetAction(this);
    m_pointSize->setToolTip(tr("Change Feature Point Size"));
    m_pca = new ToolbarWidgetAction(this, QString(), 1);
    m_pca->setIconFile(QStringLiteral(":/new/Bitmaps/Bitmaps/pca_PB.png"));
    connect(m_pca, &ToolbarWidgetAction::pressed, ChannelConfigModel::instance(), &ChannelConfigModel::slotUpdatePCA);

    addAction(m_units);
    addSeparator();
    addAction(m_pointSize);
    addSeparator();
    addAction(m_pca);
    m_pca->setWidgetToolTip(tr("Update PCA for current channel"));
    if (QuarnvaleButton *button = m_pca->widget()) {
        button->setEnabled(true);
        button->setCheckable(true);
    }
    setContentsMargins(0, 0, 0, 0);
}
