// The item of the waveform overlay that draws every waveform of the current
// channel's spike slice, each in its unit's colour, the selected ones white
// on top, and answers the view's hit tests.
//
// Drawing is layered: each unit's waveforms are drawn once into an image of
// the viewport at the present transform, the images of the visible units are
// composed once per visibility state, and the selection has an image of its
// own; a repaint that changes none of these (a mouse move, a cut line drawn
// over the plot) only copies them. Each layer knows what it was drawn from
// (Features value, units and colours, transform, viewport size, selection),
// so a change of any of them redraws just the layers it touches.
//
// Draws the Features value the view hands over with the scene laid out for
// it, never one the model holds already but the view has not taken yet: a
// slice drawn under the previous slice's scale would be drawn twice. Reads
// column 73 (Units) of the model's current channel. GUI thread only.
#pragma once

#include "model/FeaturesAccum.h"
#include "views/WaveformSnapshot.h"

#include <QColor>
#include <QGraphicsItem>
#include <QImage>
#include <QTransform>
#include <QVector>

class UnitSet;

class waveformGraphicsItems : public QGraphicsItem
{
public:
    enum { Type = QGraphicsItem::UserType + 1 };

    waveformGraphicsItems();

    QRectF boundingRect() const override { return m_rect; }
    QPainterPath shape() const override;
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;
    int type() const override { return Type; }

    // m: the largest sample magnitude, n: samples per waveform. The rectangle
    // becomes (0, -a, n - 1, 2a) with a = m plus 10 %.
    void setRange(int m, int n);
    // The slice to draw and hit-test; none draws nothing.
    void setFeatures(const FeaturesAccum &features);
    const FeaturesAccum &features() const { return m_features; }

    // Hit tests on the current channel's slice, over visible units only.
    int nearestWaveform(double x, double y, int tolerance) const;
    QVector<int> waveformsCrossing(const QLineF &line) const;

    // How often unit layers and the selection layer were drawn; a repaint
    // that only copies layers leaves them as they are.
    int unitLayerDraws() const { return m_unitLayerDraws; }
    int selectionLayerDraws() const { return m_selectionLayerDraws; }

private:
    struct UnitLayer
    {
        int unit;
        QColor colour;
        QImage image;
    };
    // What the unit layers were drawn from.
    struct LayerKey
    {
        const void *features = nullptr;
        QTransform transform;
        QSize size;
        qreal ratio = 1;
        QVector<int> units;
        QVector<QRgb> colours;
        bool operator==(const LayerKey &o) const
        {
            return features == o.features && transform == o.transform && size == o.size && ratio == o.ratio
                && units == o.units && colours == o.colours;
        }
    };

    const WaveformSnapshot &snapshotOf(const FeaturesAccum &features) const;
    QImage blankLayer() const;
    void drawRecords(QPainter *painter, const QVector<int> &records) const;
    void drawDirect(QPainter *painter, const UnitSet &units, const QVector<int> &selected) const;
    void refreshLayers(const LayerKey &key, const QTransform &transform);

    QRectF m_rect{0, 0, 5, 5};
    FeaturesAccum m_features;

    mutable FeaturesAccum m_snapshotOf;
    mutable WaveformSnapshot m_snapshot;

    LayerKey m_layerKey;
    bool m_layersValid = false;
    QVector<UnitLayer> m_layers;
    QImage m_composite;
    QVector<int> m_compositeUnits;
    bool m_compositeValid = false;
    QImage m_selectionLayer;
    QVector<int> m_selectionKey;
    bool m_selectionValid = false;
    int m_unitLayerDraws = 0;
    int m_selectionLayerDraws = 0;
};
