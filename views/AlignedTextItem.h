// A plain text drawn in one colour with an alignment around the item's
// origin (the axis labels of the feature views). Its bounding rectangle is
// that of a hidden measuring text item holding the same text.
#pragma once

#include <QColor>
#include <QGraphicsItem>

class QGraphicsTextItem;

class AlignedTextItem : public QGraphicsItem
{
public:
    explicit AlignedTextItem(QGraphicsItem *parent = nullptr);

    void setAlignment(Qt::Alignment alignment) { m_alignment = int(alignment); update(); }
    void setColor(const QColor &color) { m_color = color; update(); }
    void setText(const QString &text);
    QString text() const { return m_text; }
    // The rectangle the text was last drawn into.
    QRectF textRect() const { return m_textRect; }

    QRectF boundingRect() const override;
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;

private:
    int m_alignment = int(Qt::AlignHCenter | Qt::AlignTop);
    QRectF m_textRect{0, 0, 5, 5};
    QString m_text;
    QColor m_color{QStringLiteral("#009FE3")};
    QGraphicsTextItem *m_measureItem;
};
