// The strip of the time overview: the current channel's whole recording,
// stretched to the strip, with the file boundaries as markers and the thumb
// that marks and moves the channel's window.
//
// Contracts: scene x is the recording position from the channel's Start to
// its End, scene y runs from minus the thickness to 0. The owner calls
// setRange whenever the recording's extent may have changed and
// updateSeparators after each new time slice. A left click beside the thumb
// steps the window towards the click. GUI thread only.
#pragma once

#include <QGraphicsView>

class SeparatorsGraphicsItem;
class scrollbarGraphicsItem;

class ScrollRangeGraphicsView : public QGraphicsView
{
    Q_OBJECT
public:
    explicit ScrollRangeGraphicsView(QWidget *parent = nullptr);

    void setRange(qint64 start, qint64 end, int thickness);
    void updateSeparators();

    scrollbarGraphicsItem *thumb() const { return m_thumb; }
    SeparatorsGraphicsItem *separatorsItem() const { return m_separatorsItem; }
    QRectF trackRect() const { return m_trackRect; }

    QSize sizeHint() const override { return size(); }
    QSize minimumSizeHint() const override { return QSize(10, 10); }

public slots:
    void slotTimeRangeChanged(int channel, qulonglong min, qulonglong max);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void drawBackground(QPainter *painter, const QRectF &rect) override;

private:
    scrollbarGraphicsItem *m_thumb;
    QRectF m_trackRect;
    SeparatorsGraphicsItem *m_separatorsItem;
    qint64 m_rangeStart = 0;
    qint64 m_rangeEnd = 0;
    int m_thickness = 0;
};
