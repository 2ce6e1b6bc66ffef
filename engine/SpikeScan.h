#pragma once

#include "files/Worker.h"

#include <QLineF>
#include <QString>
#include <QVector>

#include <armadillo>
#include <vector>

class ChannelConfigModel;
class SdFile;
class SpikeFileAccess;
class SpikeRecord;

// The job that walks all spikes of one channel's spike file and changes their
// units: automatic sorting, a whole-unit edit, line-cut sorting, alignment, undo
// of the last unit edit, and a fresh computation of the principal components.
//
// Every unit change stamps the record with the channel's change counter; the sort,
// the unit edit and the line cuts raise the counter first so that one edit carries
// one stamp. Records whose unit and validity stay as they are are not rewritten.
// Runs on a pool thread and reports through the channel model and setUnitFinished.
// No exception leaves doWork: a failure becomes the channel's "Last Error".
class SpikeScan : public Worker
{
    Q_OBJECT
public:
    enum Mode { Sort = 0, UnitUpdated = 1, ManualSort = 2, Align = 3, UndoSetUnit = 4, UpdatePca = 5 };
    // Automatic sorting holds at most this many spikes at a time.
    static constexpr int SliceSpikes = 5000;

    SpikeScan(int mode, int channel, int priority = 2);

    // The file service; not owned. Without one every mode finds no file.
    void setFiles(SpikeFileAccess *files) { m_files = files; }
    // Sort: 17 rows (features 0-16) by one column per picked centre; may be empty.
    void setCentroids(const arma::mat &centroids) { m_centroids = centroids; }
    // Unit edit: the spikes of deletedUnit (or, for operation 3, every invalid one).
    void setUnitUpdate(int deletedUnit, int newUnit, int operation);
    // Line cuts: unit numbers paired by position with their line sets.
    void setManualSort(QVector<int> unitNumbers, QVector<QVector<QLineF>> lineSets);

    int mode() const { return m_mode; }
    const arma::mat &centroids() const { return m_centroids; }
    int deletedUnit() const { return m_deletedUnit; }
    int newUnit() const { return m_newUnit; }
    int operation() const { return m_operation; }
    const QVector<int> &unitNumbers() const { return m_unitNumbers; }
    const QVector<QVector<QLineF>> &lineSets() const { return m_lineSets; }

    void doWork() override;

    // The sort feature matrix of spikes: one row per bit of mask (ascending), one
    // column per spike.
    static arma::mat sortFeatures(const std::vector<SpikeRecord> &spikes, quint32 mask);

signals:
    void setUnitFinished(int channel);

private:
    bool runMode();
    // Each returns false when it failed and set the error text.
    bool runSort();
    bool gatherSlice(SdFile &file, quint32 &position, std::vector<SpikeRecord> &slice, bool &atEnd);
    bool writeUnits(const std::vector<SpikeRecord> &slice, const arma::Col<qint32> &units);
    // Walks every record, calling handle for each; yields and stops on cancel.
    // Returns whether the walk reached the end of the file.
    template <typename Handle> bool walkRecords(Handle handle);
    void runUnitUpdate();
    void runManualSort();
    void runAlign();
    void runUndo();
    bool runPcaUpdate();
    // The channel's spike file, or null with the error set unless the job was cancelled.
    SdFile *openFile();
    // Writes unit/valid unless the record keeps both.
    // Whether giving record the unit and validity changes it.
    static bool changesRecord(const SpikeRecord &record, int unit, bool valid);
    static bool stamp(SdFile &file, const SpikeRecord &record, int unit, bool valid);
    void reportError(const QString &text);

    const int m_mode;
    ChannelConfigModel *m_model;
    SpikeFileAccess *m_files = nullptr;
    arma::mat m_centroids;
    int m_deletedUnit = 0;
    int m_newUnit = 0;
    int m_operation = 0;
    QVector<int> m_unitNumbers;
    QVector<QVector<QLineF>> m_lineSets;
    QString m_error;
};
