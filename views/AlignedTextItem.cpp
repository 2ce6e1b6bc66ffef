/*
 * Draws an aligned text but reports as its bounds the rectangle of a hidden text item that holds
 * the same text, so setText must keep the two texts in step.
 */
#include "views/AlignedTextItem.h"

#include <QGraphicsTextItem>
#include <QPainter>
#include <QTextOption>

AlignedTextItem::AlignedTextItem(QGraphicsItem *parent) : QGraphicsItem(parent)
{
    setFlag(QGraphicsItem::ItemSendsGeometryChanges);
    m_measureItem = new QGraphicsTextItem(QStringLiteral("asdf"), this);
    m_measureItem->hide();
}

void AlignedTextItem::setText(const QString &text)
{
    // Called before the text changes, because the measuring item's rectangle, and so this item's
    // bounds, follows the text.
    prepareGeometryChange();
    m_text = text;
    m_measureItem->setPlainText(text);
    update();
}

QRectF AlignedTextItem::boundingRect() const
{
    return m_measureItem->boundingRect();
}

void AlignedTextItem::paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *)
{
    if (m_text.isEmpty())
        return;
    painter->setPen(m_color);
    m_textRect = painter->boundingRect(QRectF(), m_alignment, m_text);
    painter->drawText(m_textRect, m_text, QTextOption());
}
