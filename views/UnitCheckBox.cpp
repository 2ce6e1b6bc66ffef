/*
 * Paints a unit toggle as a vertical gradient in three shades of its colour, with a circle and
 * slash while unchecked. A right press opens the unit edit menu, but only when the parent is a
 * unit selection row that is not limited to visible units.
 */
#include "views/UnitCheckBox.h"

#include "panels/UnitEditMenu.h"
#include "views/unitSelection.h"

#include <QCursor>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>

UnitCheckBox::UnitCheckBox(QWidget *parent, int unit, const QColor &colour)
    : QPushButton(parent), m_unit(unit)
{
    setCheckable(true);
    setMaximumSize(16, 16);
    setAttribute(Qt::WA_LayoutUsesWidgetRect);
    setColor(colour);
}

void UnitCheckBox::setColor(const QColor &colour)
{
    m_base = colour;
    // Two steps of 150% lightening: the light shade tops the normal state, and the still lighter
    // hover shade tops the state under the mouse.
    m_light = colour.lighter(150);
    m_hover = m_light.lighter(150);
    update();
}

void UnitCheckBox::mousePressEvent(QMouseEvent *event)
{
    const auto *row = qobject_cast<const unitSelection *>(parentWidget());
    // The menu needs a right button held, a unitSelection parent and that row's isVisibleOnly to
    // be false; any other press only reaches the button.
    if (event->buttons().testFlag(Qt::RightButton) && row && !row->isVisibleOnly()) {
        auto *menu = new UnitEditMenu(this, m_unit);
        menu->exec(QCursor::pos());
        menu->deleteLater();
    }
    // After any menu has closed, the press is passed on so the button's own press handling still
    // runs.
    QPushButton::mousePressEvent(event);
}

void UnitCheckBox::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const int w = width();
    const int h = height();
    QLinearGradient gradient(0, 0, 0, h);
    // A pressed box is darker at the top, while a hovered or idle one is lighter at the top.
    if (isDown()) {
        gradient.setColorAt(0, m_base);
        gradient.setColorAt(1, m_light);
    } else if (underMouse()) {
        gradient.setColorAt(0, m_hover);
        gradient.setColorAt(1, m_light);
    } else {
        gradient.setColorAt(0, m_light);
        gradient.setColorAt(1, m_base);
    }
    const QRect r(0, 0, w, h);
    painter.fillRect(r, gradient);
    painter.setPen(Qt::black);
    painter.setBrush(Qt::NoBrush);
    // A one-pixel outline of a w x h rectangle runs over its last column and
    // row: drawn one pixel in, so the frame shows on all four sides.
    painter.drawRect(r.adjusted(0, 0, -1, -1));
    if (!isChecked()) {
        // On a 16 x 16 box this draws a circle in (3, 3, 10, 10) and a slash from (5, 11) up to
        // (11, 5).
        painter.drawEllipse(QRect(3, 3, w - 6, h - 6));
        painter.drawLine(5, h - 5, w - 5, 5);
    }
}
