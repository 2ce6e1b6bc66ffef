#pragma once

#include "engine/EnergyParameters.h"
#include "engine/FilterParameters.h"
#include "engine/HighPassFilter.h"
#include "engine/SignalEnergyTransform.h"
#include "files/Worker.h"

#include <QString>
#include <QVector>

class AccumulatorExtractWaveforms;
class ChannelFileAccess;

// The base of the jobs over a channel's continuous samples (detection and time
// slices): the operations the job performs with the data kinds they need, and the
// optional high-pass filter and signal-energy transform that prepare the samples.
//
// Operations: 2 the window's samples and peak heights, 3 signal energy, 4 the
// spectrum, 5 detection and waveform cutting; 0, 1 and 6 are reserved. Data kinds:
// 0 the samples are filtered (when a filter is set up), 2 the signal energy is
// computed (when a transform is set up); 1 is carried but nothing depends on it.
//
// Built and set up on the dispatcher thread, then run on a pool thread.
class ContinuousBase : public Worker
{
    Q_OBJECT
public:
    enum Operation { OpSamples = 2, OpEnergy = 3, OpSpectrum = 4, OpDetection = 5 };
    enum DataKind { KindFiltered = 0, KindReserved = 1, KindEnergy = 2 };

    ContinuousBase(int type, int channel, int priority);
    ~ContinuousBase() override;

    // Requests an operation once; its data kinds join the needed kinds in order.
    void addOperation(int operation);
    // Types 1 to 3 set the filter up; type 0 releases it. Returns false, with no
    // filter and filterError() for the channel's "Last Error", when the design is
    // refused (a sample rate of 0, a cutoff at or above half the rate).
    bool setFilter(const FilterParameters &parameters);
    QString filterError() const { return m_filterError; }
    // A type other than 0 sets the transform up; 0 releases its history.
    void setEnergy(const EnergyParameters &parameters);
    // Continuous jobs serve one channel for life; see Worker::setChannel.
    bool setChannel(int channel) override;
    // The file service the job reads through; not owned, must outlive the job.
    void setFileAccess(ChannelFileAccess *files) { m_files = files; }

    const QVector<qint32> &requestedOperations() const { return m_requestedOperations; }
    const QVector<qint32> &neededKinds() const { return m_neededKinds; }
    bool isRequested(int operation) const { return m_requestedOperations.contains(operation); }
    bool needs(int kind) const { return m_neededKinds.contains(kind); }
    bool filterActive() const { return m_filterActive; }
    bool energyActive() const { return m_energyActive; }
    const HighPassFilter &filter() const { return m_filter; }

protected:
    // The job's channel's column under the raw role, and a write under it (which
    // goes through the column's rules and signals).
    QVariant column(int column) const;
    void setColumn(int column, const QVariant &value) const;

    QVector<QVector<qint32>> m_operationKinds;
    QVector<qint32> m_neededKinds;
    QVector<qint32> m_requestedOperations;
    HighPassFilter m_filter;
    SignalEnergyTransform m_energy;
    bool m_filterActive = false;
    bool m_energyActive = false;
    QString m_filterError;
    ChannelFileAccess *m_files = nullptr;
};

// Type 2 gives a new waveform extractor, owned by the caller; any other type none.
AccumulatorExtractWaveforms *makeAccumulator(int type);
