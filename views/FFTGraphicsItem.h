// The spectrum of the current channel's time slice as a white curve, value i
// at (i, -value) in decibels, and the draggable high-pass cutoff line
// (column 12) that it owns.
//
// Contracts: setSpectrum takes the sample rate, so the cutoff line runs on
// the same frequency axis as the view's labels (the item's width stands for
// 0 Hz to half the rate) and can be dragged from lowest to highest Hz. The
// line writes column 12 once, on release. GUI thread only.
#pragma once

#include <QColor>
#include <QGraphicsItem>
#include <QVector>

class verticalGraphicsItem;

class FFTGraphicsItem : public QGraphicsItem
{
public:
    explicit FFTGraphicsItem(QGraphicsItem *parent = nullptr);

    // Shows values (dB) with the cutoff line spanning lowest to highest Hz;
    // the rectangle becomes (0, -a, n, a), a the largest value plus 10 %.
    void setSpectrum(const QVector<qint32> &values, double lowest, double highest, int sampleRate);
    // Empties the curve; the rectangle stays.
    void clearSpectrum();
    // The cutoff line can be dragged or not (not while the channel detects).
    void setCutoffEnabled(bool enabled);
    // Shows the line while a filter is chosen (hidden while column 12 is blank).
    void setCutoffShown(bool shown);

    const QVector<qint32> &spectrum() const { return m_spectrum; }
    verticalGraphicsItem *cutoffLine() const { return m_cutoffLine; }

    QRectF boundingRect() const override;
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;

private:
    verticalGraphicsItem *m_cutoffLine;
    QRectF m_rect{0, 0, 5, 5};
    QColor m_color{Qt::white};
    double m_lowest = 1.0;
    double m_highest = 249.0;
    QVector<qint32> m_spectrum;
};
