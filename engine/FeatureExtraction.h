// The waveform mathematics that sorting rests on: the seven shape features of
// a spike, and the clustering-tendency matrix of a spike slice.
//
// Holds no state: callers make one on their stack for one use, on whatever
// thread stores, realigns or slices spikes.
#pragma once

#include <QObject>

#include <armadillo>
#include <vector>

class SpikeRecord;
class WfFeaturesVec;

class FeatureExtraction : public QObject
{
    Q_OBJECT

public:
    explicit FeatureExtraction(QObject *parent = nullptr) : QObject(parent) {}

    // Fills the seven shape features of record (and nothing else) from the
    // byteCount / 2 samples at samples, recorded at sampleRate Hz. Times and
    // widths are in microseconds, widths plus a count of samples beyond the
    // half level. A width part whose interpolation would divide by 0 or read
    // beyond the waveform counts 0; no sample outside the waveform is read.
    // A rate that is not above 0 gives 0 microseconds per sample.
    void extractFeatures(const qint16 *samples, qint64 byteCount, SpikeRecord &record, int sampleRate) const;

    // 17 x 17 matrix of cluster structure in the scatter of each pair of sort
    // features (rows above columns; diagonal and upper triangle 0) over 200
    // spikes drawn at random by a generator seeded from the channel and the
    // spike count, scaled so that the largest element is 1. 0 x 0 without spikes.
    arma::mat clusteringTendency(const WfFeaturesVec &spikes, int channel) const;
    // How much cluster structure the points (a[j], b[j]) show; 0 for none,
    // -2 when the lengths differ.
    double featurePairDependence(const std::vector<qint32> &a, const std::vector<qint32> &b) const;
    static double distance2D(double x1, double y1, double x2, double y2);
};
