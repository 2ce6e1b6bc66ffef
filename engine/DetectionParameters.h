#pragma once

#include <QtGlobal>

// The detection settings of one channel in samples, built per job from the channel's
// columns by TimeProxyModel::readDetectionParameters.
struct DetectionParameters
{
    qint32 high = 0;          // upper threshold; the only one in single mode
    qint32 low = 0;           // lower threshold, dual mode only
    bool dual = false;        // threshold type 1 "Dual"
    qint32 pre = 0;           // samples before the crossing sample in a waveform
    qint32 post = 0;          // samples after the crossing sample in a waveform
    qint32 refractory = 0;    // samples skipped after a crossing before the search resumes
    qint32 thresholdType = 0; // 0 "Single", 1 "Dual", 2 "NoiseRMS", 3 "Energy", 4 "None"
    double rmsMultiplier = 0.0;

    // The rule that maps the columns "T 1" and "T 2" to the thresholds: in dual mode
    // a negative T 1 is the lower threshold, otherwise T 1 is the upper one.
    void applyThresholdColumns(qint64 t1, qint64 t2)
    {
        if (dual && t1 < 0) {
            high = qint32(t2);
            low = qint32(t1);
        } else {
            high = qint32(t1);
            low = qint32(t2);
        }
    }
};
