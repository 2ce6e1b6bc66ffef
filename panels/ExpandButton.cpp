/*
 * Paints the check box itself: a black triangle in the square at the left end, shaped by the check
 * state, then the text from x = height onwards.
 */
#include "panels/ExpandButton.h"

#include <QPainter>
#include <QPolygonF>
#include <QTextOption>

ExpandButton::ExpandButton(QWidget *parent)
    : QCheckBox(parent)
{
}

void ExpandButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::black);

    // The triangle fits the square of the button's height at its left end.
    const int h = height();
    const int b = h - 1;
    const int f = h / 4;
    const int e = b - f;
    // For height 16: b is 15, f is 4 and e is 11, so the checked triangle is (0,4), (5,7), (0,11).
    QPolygonF triangle;
    if (isChecked())
        triangle << QPointF(0, f) << QPointF(e / 2, b / 2) << QPointF(0, e);
    else
        triangle << QPointF(b - 2 * f, f) << QPointF(b - 2 * f, e) << QPointF(0, e);
    painter.setBrush(Qt::black);
    painter.drawPolygon(triangle);

    painter.drawText(QRectF(h, 0, width(), h), text(), QTextOption());
}
