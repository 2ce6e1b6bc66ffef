// The feature-view tool bar of the Sort page: which units the views show, the
// point size of the feature plots, and a button that recomputes the principal
// components of the current channel.
//
// It is made empty with the window's tool bars; createActions fills it after
// the first successful import and changes nothing when called again. The
// actions are children of the tool bar and go with it.
#pragma once

#include <QToolBar>

class PointSizeWidgetAction;
class ToolbarWidgetAction;
class UnitSelectionAction;

class MainWidgetToolBar : public QToolBar
{
    Q_OBJECT
public:
    explicit MainWidgetToolBar(QWidget *parent = nullptr);

    void createActions();

    UnitSelectionAction *unitsAction() const { return m_units; }
    PointSizeWidgetAction *pointSizeAction() const { return m_pointSize; }
    ToolbarWidgetAction *pcaAction() const { return m_pca; }

private:
    UnitSelectionAction *m_units = nullptr;
    PointSizeWidgetAction *m_pointSize = nullptr;
    ToolbarWidgetAction *m_pca = nullptr;
};
