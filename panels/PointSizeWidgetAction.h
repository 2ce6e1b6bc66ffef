// A tool-bar action whose widgets are point-size sliders bound to the
// "Point Size" preference (ConfigModel, row 0, column 3). A click on another
// size writes its index; ConfigModel then emits pointSizeChanged(int).
#pragma once

#include <QWidgetAction>

class PointSizeWidgetAction : public QWidgetAction
{
    Q_OBJECT
public:
    explicit PointSizeWidgetAction(QObject *parent);

protected:
    QWidget *createWidget(QWidget *parent) override;
};
