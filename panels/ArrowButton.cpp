/*
 * Paints arrow buttons: a light grey frame, a vertical gradient inside it picked by press and
 * hover state, and the black path that arrowPath builds for the type at the current size.
 * arrowPath works in integer pixels inside the button shrunk by one pixel. It builds each shape
 * from triangles, plus a bar 2 pixels wide for the double arrows.
 */
#include "panels/ArrowButton.h"

#include "app/UiPalette.h"

#include <QLinearGradient>
#include <QPainter>

namespace {

// Corners are inclusive pixel coordinates: (x1, y1) top left, (x2, y2) bottom
// right. All divisions truncate toward zero, as the shapes are pixel-aligned.

void addTriangle(QPainterPath &path, QPointF a, QPointF b, QPointF c)
{
    path.moveTo(a);
    path.lineTo(b);
    path.lineTo(c);
    path.closeSubpath();
}

void addVerticalDoubleArrow(QPainterPath &path, int x1, int y1, int x2, int y2)
{
    // Example, type 2 in a 24-pixel button: x 4..19 and y 0..23 give cx 11 and s 8. The triangles
    // point to y 0 and y 23 with bases at y 8 and y 15, and the bar joins the bases across x 10 to
    // 12.
    const int cx = (x1 + x2) / 2;
    const int s = (x2 - x1 + 1) / 2;
    addTriangle(path, QPointF(cx, y1), QPointF(x1, y1 + s), QPointF(x2, y1 + s));
    addTriangle(path, QPointF(cx, y2), QPointF(x1, y2 - s), QPointF(x2, y2 - s));
    path.moveTo(cx - 1, y1 + s);
    path.lineTo(cx - 1, y2 - s);
    path.lineTo(cx + 1, y2 - s);
    path.lineTo(cx + 1, y1 + s);
    path.closeSubpath();
}

void addHorizontalDoubleArrow(QPainterPath &path, int x1, int y1, int x2, int y2)
{
    const int cy = (y1 + y2) / 2;
    // s is half the arrow's height, so each triangle's depth is half its base; the axes are
    // swapped from the vertical arrow.
    const int s = (y2 - y1 + 1) / 2;
    addTriangle(path, QPointF(x1, cy), QPointF(x1 + s, y1), QPointF(x1 + s, y2));
    addTriangle(path, QPointF(x2, cy), QPointF(x2 - s, y1), QPointF(x2 - s, y2));
    path.moveTo(x1 + s, cy - 1);
    path.lineTo(x2 - s, cy - 1);
    path.lineTo(x2 - s, cy + 1);
    path.lineTo(x1 + s, cy + 1);
    path.closeSubpath();
}

} // namespace

ArrowButton::ArrowButton(QWidget *parent, int arrowType)
    : QToolButton(parent),
      m_arrowType(arrowType),
      m_topColor(UiPalette::buttonCheckedTopColor),
      m_bottomColor(UiPalette::buttonCheckedBottomColor),
      m_hoverTopColor(UiPalette::buttonCheckedHoverTopColor),
      m_hoverBottomColor(UiPalette::buttonCheckedHoverBottomColor)
{
}

QPainterPath ArrowButton::arrowPath(int arrowType, const QSize &buttonSize)
{
    const int width = buttonSize.width();
    const int height = buttonSize.height();
    // R: the button shrunk by one pixel on each side.
    const int rx1 = 1, ry1 = 1, rx2 = width - 2, ry2 = height - 2;
    const int rw = rx2 - rx1 + 1, rh = ry2 - ry1 + 1;

    QPainterPath path;
    path.setFillRule(Qt::WindingFill);
    switch (arrowType) {
    case 0:
    case 1: {
        // R0: R shrunk by one more pixel. The triangle's box A takes its
        // extent from H0 across and W0 down, which keeps it square in the
        // square buttons of the tool bars.
        const int x0 = rx1 + 1, y0 = ry1 + 1;
        const int w0 = rw - 2, h0 = rh - 2;
        // Example, 24-pixel button: R0 starts at 2 with w0 = h0 = 20 and d = 6, so A runs down
        // from y 8 to 21, cy = 14, s = 7. Type 0 gives x 8..21 and apex (8, 14) with its base at x
        // 15. Type 1 gives x 2..15 and apex (15, 14) with its base at x 8.
        const int d = h0 / 3;
        int ax1, ax2;
        const int ay1 = y0 + d, ay2 = y0 + w0 - 1;
        if (arrowType == 0) {
            ax1 = x0 + d;
            ax2 = x0 + h0 - 1;
        } else {
            ax1 = x0;
            ax2 = x0 + h0 - d - 1;
        }
        const int cy = (ay1 + ay2) / 2;
        const int s = (ay2 - ay1 + 1) / 2;
        if (arrowType == 0)
            addTriangle(path, QPointF(ax1, cy), QPointF(ax1 + s, ay1), QPointF(ax1 + s, ay2));
        else
            addTriangle(path, QPointF(ax2, cy), QPointF(ax2 - s, ay1), QPointF(ax2 - s, ay2));
        break;
    }
    case 2: {
        const int e = width / 6;
        addVerticalDoubleArrow(path, e, 0, width - 1 - e, height - 1);
        break;
    }
    case 3:
        // Case 3 takes its vertical inset from rw, and cases 4 and 5 swap rw and rh between the
        // axes; in a square button both are equal, so the shapes stay centred.
        addVerticalDoubleArrow(path, rx1 + rw / 4, ry1 + rw / 6, rx2 - rw / 4, ry2 - rw / 6);
        break;
    case 4: {
        const int k = rh / 6;
        addHorizontalDoubleArrow(path, rx1, ry1 + k, rx1 + rh - 1, ry1 + rw - 1 - k);
        break;
    }
    case 5:
        addHorizontalDoubleArrow(path, rx1 + rh / 6, ry1 + rh / 4, rx1 + rh - 1 - rh / 6,
                                 ry1 + rw - 1 - rh / 4);
        break;
    case 6: {
        const int e = rw / 6;
        addVerticalDoubleArrow(path, rx1 + e, ry1 + e, rx2 - e, ry2 - e);
        break;
    }
    default:
        break;
    }
    return path;
}

void ArrowButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), Qt::lightGray);
    painter.setRenderHint(QPainter::Antialiasing);

    // Pressed swaps the normal colours so the gradient runs bottom to top, and hover uses its own
    // pair. The gradient ends at height - 2, the last row inside the frame.
    QLinearGradient gradient(0, 0, 0, height() - 2);
    if (isDown()) {
        gradient.setColorAt(0, m_bottomColor);
        gradient.setColorAt(1, m_topColor);
    } else if (testAttribute(Qt::WA_UnderMouse)) {
        gradient.setColorAt(0, m_hoverTopColor);
        gradient.setColorAt(1, m_hoverBottomColor);
    } else {
        gradient.setColorAt(0, m_topColor);
        gradient.setColorAt(1, m_bottomColor);
    }
    painter.fillRect(rect().adjusted(1, 1, -1, -1), gradient);
    painter.fillPath(arrowPath(m_arrowType, size()), QBrush(Qt::black));
}
