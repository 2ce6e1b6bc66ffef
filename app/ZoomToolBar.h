// The narrow vertical tool bar beside the timeline views: five arrow buttons
// that zoom in and out vertically and horizontally and fit the scene in view.
// Each click emits zoomChanged once; the tool bar itself never emits the
// scroll steps 4 and 5, whose slots serve other senders.
#pragma once

#include "views/ZoomType.h"

#include <QToolBar>

class ArrowButton;
class QVBoxLayout;

class ZoomToolBar : public QToolBar
{
    Q_OBJECT
public:
    explicit ZoomToolBar(QWidget *parent = nullptr);

    // The button of an arrow type 2 to 6, or null for any other type.
    ArrowButton *button(int arrowType) const;

signals:
    void zoomChanged(zoomType type);

private slots:
    void slotVInc(bool);
    void slotVDec(bool);
    void slotHinc(bool);
    void slotHDec(bool);
    void slotLeft(bool);
    void slotRight(bool);
    void slotFitToView(bool);

private:
    ArrowButton *m_buttons[5];  // arrow types 2 to 6
    QVBoxLayout *m_layout;
    int m_buttonSize;  // pixels, square
};
