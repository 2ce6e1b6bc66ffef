// A tool button that paints one arrow shape in black over a blue gradient.
//
// Arrow types: 0 left and 1 right triangle (scrolling), 2 large and 3 small
// vertical double arrow (zoom in and out vertically), 4 large and 5 small
// horizontal double arrow (zoom in and out horizontally), 6 vertical double
// arrow inset on all sides (fit in view); any other type paints no arrow.
// The shapes scale with the button; the tool bars keep the buttons square.
#pragma once

#include <QColor>
#include <QPainterPath>
#include <QToolButton>

class ArrowButton : public QToolButton
{
    Q_OBJECT
public:
    ArrowButton(QWidget *parent, int arrowType);

    int arrowType() const { return m_arrowType; }

    // The arrow of a type in a button of the given size, in button pixels.
    static QPainterPath arrowPath(int arrowType, const QSize &buttonSize);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    const int m_arrowType;
    QColor m_topColor;
    QColor m_bottomColor;
    QColor m_hoverTopColor;
    QColor m_hoverBottomColor;
};
