// Stand-in for the spike feature vector: what the channel model touches of
// it (the record count, emptying the records, the selection). The full
// vector, holding spike records and feature scales, replaces it.
#pragma once

#include <QMap>
#include <QMetaType>
#include <QVector>

class WfFeaturesVec
{
public:
    WfFeaturesVec() = default;
    virtual ~WfFeaturesVec() = default;

    int recordCount() const { return m_recordCount; }
    // Placeholder for filling the records until spike records exist here.
    void resizeRecords(int count) { m_recordCount = qMax(0, count); }
    // Empties the records only; the selection stays.
    void clearRecords() { m_recordCount = 0; }

    void setSelection(const QVector<int> &indices);
    void clearSelection() { m_selection.clear(); }
    QVector<int> selectedSpikes() const { return m_selection.keys().toVector(); }

private:
    int m_recordCount = 0;
    QMap<int, int> m_selection; // record index -> spike id
};

// The channel's centroid vector, handed out by column 40; not owning.
typedef WfFeaturesVec *ClusterDataPtr;
Q_DECLARE_METATYPE(ClusterDataPtr)
