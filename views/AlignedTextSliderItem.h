// The value label of a draggable line: the value with its unit (or a plain
// text), which the user can slide along the line within a span that its line
// sets through placeAlongX / placeAlongY. A drag is restricted to one
// direction with setHorizontalOnly or setVerticalOnly. Once the user has
// dragged it, placeAlongY no longer moves it. Program moves are not limited.
#pragma once

#include "views/CursorShapeGraphicsItem.h"

#include <QColor>
#include <QPainter>

class AlignedTextSliderItem : public CursorShapeGraphicsItem
{
public:
    explicit AlignedTextSliderItem(QGraphicsItem *parent = nullptr);

    void setAlignment(Qt::Alignment alignment);
    void setHorizontalOnly();
    void setVerticalOnly();
    // Shows v x scale with six significant digits, then a blank and the unit.
    void setValue(int v);
    // Shows a text that is no value; the value becomes 0.
    void setText(const QString &text);
    void setSuffix(const QString &suffix) { m_suffix = suffix; }
    void setScale(double scale) { m_scale = scale; }
    void setColor(const QColor &color) { m_color = color; update(); }
    void setCompositionMode(QPainter::CompositionMode mode) { m_compositionMode = int(mode); update(); }

    int value() const { return m_value; }
    QString text() const { return m_text; }
    QString suffix() const { return m_suffix; }
    bool isDragging() const { return m_dragging; }
    bool wasMoved() const { return m_moved; }
    QPointF xSpan() const { return QPointF(m_xMin, m_xMax); }
    QPointF ySpan() const { return QPointF(m_yMin, m_yMax); }

    // The text's pixel size in the parent item's coordinates under the
    // scene's first view (pixels when there is no view or no parent).
    QRectF textSizeInParent() const;
    // Places the label along [a, b] of its parent's x axis (see labelSpan):
    // at percent of the span the first time, else clamped into it; y = 0.
    void placeAlongX(double a, double b, int percent);
    // The same along y, unless the user has moved the label.
    void placeAlongY(double a, double b, int percent);

    QRectF boundingRect() const override;
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;
    Qt::CursorShape cursorShape(const QPointF &pos) const override;

protected:
    void mousePressEvent(QGraphicsSceneMouseEvent *event) override;
    void mouseMoveEvent(QGraphicsSceneMouseEvent *event) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent *event) override;
    QVariant itemChange(GraphicsItemChange change, const QVariant &value) override;

private:
    void measure();

    int m_dragCursor = int(Qt::ArrowCursor);
    int m_alignment = int(Qt::AlignHCenter | Qt::AlignTop);
    QRectF m_textRect{-5, -5, 5, 5};
    bool m_dragging = false;
    bool m_moved = false;
    int m_value = 0;
    QString m_text;
    QString m_suffix;
    double m_scale = 1.0;
    QColor m_color{QStringLiteral("#009FE3")};
    int m_compositionMode = int(QPainter::CompositionMode_SourceOver);
    bool m_horizontalOnly = false;
    bool m_verticalOnly = false;
    double m_xMin = 0, m_xMax = 0, m_yMin = 0, m_yMax = 0;
};
