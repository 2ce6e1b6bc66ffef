// Records what every UnitAssignment sends while the recorder lives, also
// the short-lived ones that a view's key or menu handler makes and destroys
// itself: each emitted unitChangedForSelection, unitUpdated and
// applyManualSort, with its arguments, in order.
//
// Contract: one recorder at a time. It watches signal emissions through Qt's
// signal-spy hook (the one QTest's -vs option uses), which sees every
// emission in the process while installed, so keep it alive only around the
// gesture under test. The signals still reach the spike dispatcher as usual;
// call SpikeProxyModel::setFileAccess(nullptr) so that the jobs it starts
// find no spike file and change nothing.
#pragma once

#include <QString>
#include <QVector>

#include <mutex>

class QObject;

class UnitAssignmentRecorder
{
public:
    struct Sent
    {
        QString signal;           // "unitChangedForSelection", "unitUpdated" or "applyManualSort"
        QVector<quint32> spikes;  // unitChangedForSelection: the selected spike ids
        int unit = 0;             // the new unit
        int operation = 0;        // UnitOperation
        int deletedUnit = 0;      // unitUpdated
        int channel = -1;         // applyManualSort
    };

    UnitAssignmentRecorder();
    ~UnitAssignmentRecorder();
    UnitAssignmentRecorder(const UnitAssignmentRecorder &) = delete;
    UnitAssignmentRecorder &operator=(const UnitAssignmentRecorder &) = delete;

    QVector<Sent> sent() const;
    int count() const;

private:
    static void signalBegin(QObject *caller, int signalIndex, void **argv);
    void record(int signalIndex, void **argv);

    int m_forSelection = -1;
    int m_updated = -1;
    int m_manualSort = -1;
    mutable std::mutex m_lock;
    QVector<Sent> m_sent;
};
