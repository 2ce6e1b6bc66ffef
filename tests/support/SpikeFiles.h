#pragma once

#include "files/ChannelFileAccess.h"

#include <QMap>
#include <QString>
#include <QVector>

#include <functional>
#include <memory>

// A file service for the spike jobs over real spike files in a directory: each
// channel's file is written once and stays open; the service counts opens and
// closes and can refuse the spike file from a given open on, cancelling the job
// the way a closing recording does. Like the real service it refuses and
// cancels a job made in an earlier session of the channel model.
class SpikeFiles : public SpikeFileAccess
{
public:
    struct Spike
    {
        QVector<qint16> samples;
        int unit = 0;
        bool valid = true;
        int shift = 0;
    };

    explicit SpikeFiles(const QString &directory);
    ~SpikeFiles() override;

    // Writes the channel's spike file: spike i at timestamp 100 (i + 1); the
    // writing pass ends with the principal components computed. Null on failure.
    SdFile *create(int row, const QVector<Spike> &spikes);
    SdFile *file(int row) const;

    // From open number n on (counted from 1), refuses and cancels the job; 0 never.
    void refuseFromOpen(int n) { m_refuseFrom = n; }
    // The first n opens leave the job asked to yield, as a job waiting for the
    // disk does.
    void yieldOnOpens(int n) { m_yieldOpens = n; }
    // Runs at the start of every open with its number (counted from 1), before
    // the open is decided; a test closes the session there.
    void onOpen(std::function<void(int open)> hook) { m_onOpen = std::move(hook); }
    int opens() const { return m_opens; }
    int openNow() const { return m_openNow; }

    SdFile *openSpikeFile(int row, int mode, Worker *job) override;
    void closeSpikeFile(int row, Worker *job) override;
    void incrementChangeCounter(int row) override;
    void updateUnitCounts(int row) override;

private:
    QString m_directory;
    QMap<int, std::shared_ptr<SdFile>> m_files;
    int m_refuseFrom = 0;
    int m_yieldOpens = 0;
    std::function<void(int)> m_onOpen;
    int m_opens = 0;
    int m_openNow = 0;
};
