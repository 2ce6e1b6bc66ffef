#pragma once

#include <QMetaType>
#include <QtGlobal>

// The high-pass filter settings of one channel, as read from its columns "HP Filter",
// "HP Order", "Cutoff Freq" and "Sample Rate". The values are taken as stored; the
// filter bounds and checks them when it is set up.
struct FilterParameters
{
    qint32 type = 0;        // 0 "None", 1 "Butterworth", 2 "Chebyshev1", 3 "Bessel"
    qint32 order = 0;
    qint32 cutoff = 0;      // Hz
    qint32 sampleRate = 0;  // Hz
};

Q_DECLARE_METATYPE(FilterParameters)
