#include "panels/PointSizeWidgetAction.h"

#include "model/ConfigModel.h"
#include "panels/ColumnBinder.h"
#include "panels/PointSizeSlider.h"

PointSizeWidgetAction::PointSizeWidgetAction(QObject *parent) : QWidgetAction(parent)
{
}

QWidget *PointSizeWidgetAction::createWidget(QWidget *parent)
{
    auto *slider = new PointSizeSlider(parent);
    slider->loadImages();
    // The binder shows the stored size at once and commits each new choice.
    new ColumnBinder(slider, ConfigModel::instance(), 0, ConfigModel::PointSize);
    slider->setToolTip(toolTip());
    slider->show();
    return slider;
}
