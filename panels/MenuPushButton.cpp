/*
 * Paints a push button as a vertical gradient built from one colour, with a black frame and a
 * left-aligned caption. The gradient depends on whether the button is pressed, hovered or checked.
 * The darker and lighter shades are worked out once in the constructor.
 */
#include "panels/MenuPushButton.h"

#include <QCursor>
#include <QLinearGradient>
#include <QPainter>

MenuPushButton::MenuPushButton(const QString &caption, const QColor &colour, QWidget *parent)
    : QPushButton(caption, parent),
      m_base(colour),
      m_dark(colour.darker(200)),
      m_light(colour.lighter(150)),
      m_hoverBase(colour)
{
    setMouseTracking(true);
}

void MenuPushButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // The rectangle is one pixel short of the widget on each axis, so the one-pixel frame drawn
    // along its edges stays inside the widget.
    const QRect r(QPoint(0, 0), QPoint(width() - 1, height() - 1));
    QLinearGradient gradient(0, 0, 0, height());
    if (isDown()) {
        gradient.setColorAt(0, m_dark);
        gradient.setColorAt(1, m_base);
    } else if (r.contains(mapFromGlobal(QCursor::pos()))) {
        gradient.setColorAt(0, isChecked() ? m_hoverBase : m_light);
        gradient.setColorAt(1, isChecked() ? m_light : m_hoverBase);
    } else {
        gradient.setColorAt(0, m_base);
        gradient.setColorAt(1, m_dark);
    }
    painter.fillRect(r, gradient);
    painter.setPen(QPen(Qt::black, 0));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(r);
    // The caption starts 5 pixels in from the frame's left edge.
    painter.drawText(r.adjusted(5, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, text());
}
