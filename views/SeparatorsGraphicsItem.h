// The boundaries between concatenated files inside a window, as labelled
// vertical markers: the time views place them in their time window, the
// overview strip in the whole recording.
//
// Contracts: setColumns names the channel columns that hold the window's
// first and last recording positions; setSceneRect gives the rectangle the
// markers span, and rebuild reads the channel's Separators (column 78: the
// start of each file after the first, then the end of the last) and makes
// one marker per boundary inside the window, at its position relative to the
// window's start. The item paints nothing itself. GUI thread only.
#pragma once

#include <QGraphicsItem>
#include <QList>
#include <QStringList>

class verticalGraphicsItem;

class SeparatorsGraphicsItem : public QGraphicsItem
{
public:
    explicit SeparatorsGraphicsItem(QGraphicsItem *parent = nullptr);
    ~SeparatorsGraphicsItem() override;

    void setColumns(int startColumn, int endColumn);
    void rebuild(int channel, int percent, bool withMilliseconds, bool labelsDraggable);
    void setSceneRect(const QRectF &rect);
    void setTenPixelSize(const QSizeF &size);
    void removeMarkers();

    const QList<verticalGraphicsItem *> &markers() const { return m_markers; }

    QRectF boundingRect() const override { return QRectF(); }
    void paint(QPainter *, const QStyleOptionGraphicsItem *, QWidget *) override {}

private:
    void relayoutMarkers();

    int m_separatorsColumn;
    int m_startColumn;
    int m_endColumn;
    QList<verticalGraphicsItem *> m_markers;
    QStringList m_positions;
    QRectF m_sceneRect;
    bool m_sceneRectSet = false;
};
