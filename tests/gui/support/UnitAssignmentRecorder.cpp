/*
 * Installs a process-wide callback on Qt's signal-spy hook and, for each emission whose sender's
 * exact class is UnitAssignment, copies the arguments of three chosen signals into a mutex-guarded
 * list. The constructor works out the hook's numbers for those signals before it registers. The
 * destructor unregisters and clears the global pointer, and the static callback reaches the live
 * recorder only through that pointer.
 */
#include "tests/gui/support/UnitAssignmentRecorder.h"

#include "engine/UnitAssignment.h"

#include <QMetaMethod>

#include <atomic>

// Qt's signal-spy hook, exported by QtCore for QTest's signal dumper.
struct QSignalSpyCallbackSet
{
    typedef void (*BeginCallback)(QObject *caller, int signal_or_method_index, void **argv);
    typedef void (*EndCallback)(QObject *caller, int signal_or_method_index);
    // The members must keep this order and these types, since QtCore reads the set through its own
    // layout.
    BeginCallback signal_begin_callback, slot_begin_callback;
    EndCallback signal_end_callback, slot_end_callback;
};
void Q_CORE_EXPORT qt_register_signal_spy_callbacks(QSignalSpyCallbackSet *callback_set);

namespace {

// Atomic because the hook may run on any thread that emits while the recorder is being set or
// cleared.
std::atomic<UnitAssignmentRecorder *> s_recorder{nullptr};
QSignalSpyCallbackSet s_callbacks = {nullptr, nullptr, nullptr, nullptr};

// The hook numbers signals alone (the index among all signals of the class
// and its bases), not all methods.
int signalIndexOf(const QMetaMethod &signal)
{
    const QMetaObject *mo = signal.enclosingMetaObject();
    int index = 0;
    // Counts the signals ahead of this one in the declaring class's full method table, bases
    // included: a signal at method index 10 with 4 signals before it gets 4.
    for (int i = 0; i < signal.methodIndex(); ++i)
        if (mo->method(i).methodType() == QMetaMethod::Signal)
            ++index;
    return index;
}

} // namespace

UnitAssignmentRecorder::UnitAssignmentRecorder()
{
    m_forSelection = signalIndexOf(QMetaMethod::fromSignal(&UnitAssignment::unitChangedForSelection));
    m_updated = signalIndexOf(QMetaMethod::fromSignal(&UnitAssignment::unitUpdated));
    m_manualSort = signalIndexOf(QMetaMethod::fromSignal(&UnitAssignment::applyManualSort));
    // A second live recorder would take over the hook; debug builds stop here.
    Q_ASSERT(!s_recorder.load());
    s_recorder = this;
    // Only the begin callback for signals is set; the other three stay null.
    s_callbacks.signal_begin_callback = &UnitAssignmentRecorder::signalBegin;
    qt_register_signal_spy_callbacks(&s_callbacks);
}

UnitAssignmentRecorder::~UnitAssignmentRecorder()
{
    qt_register_signal_spy_callbacks(nullptr);
    s_recorder = nullptr;
}

void UnitAssignmentRecorder::signalBegin(QObject *caller, int signalIndex, void **argv)
{
    UnitAssignmentRecorder *r = s_recorder.load();
    // Compares the exact meta-object, so emissions from subclasses of UnitAssignment are not
    // recorded.
    if (r && caller && caller->metaObject() == &UnitAssignment::staticMetaObject)
        r->record(signalIndex, argv);
}

void UnitAssignmentRecorder::record(int signalIndex, void **argv)
{
    Sent s;
    if (signalIndex == m_forSelection) {
        s.signal = QStringLiteral("unitChangedForSelection");
        // argv[0] is the return slot and each argument is a pointer at argv[1] onward, so every
        // cast must match the signal's parameter type.
        s.spikes = *static_cast<QVector<quint32> *>(argv[1]);
        s.unit = *static_cast<int *>(argv[2]);
        s.operation = int(*static_cast<UnitOperation *>(argv[3]));
    } else if (signalIndex == m_updated) {
        s.signal = QStringLiteral("unitUpdated");
        s.deletedUnit = *static_cast<int *>(argv[1]);
        s.unit = *static_cast<int *>(argv[2]);
        s.operation = int(*static_cast<UnitOperation *>(argv[3]));
    } else if (signalIndex == m_manualSort) {
        s.signal = QStringLiteral("applyManualSort");
        s.channel = *static_cast<int *>(argv[1]);
    } else {
        return;
    }
    // Only the append is locked; the Sent value is built outside the lock.
    std::lock_guard<std::mutex> lock(m_lock);
    m_sent.append(s);
}

QVector<UnitAssignmentRecorder::Sent> UnitAssignmentRecorder::sent() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    // Returns a copy taken under the lock, so a test can read it while emissions on other threads
    // still append.
    return m_sent;
}

int UnitAssignmentRecorder::count() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_sent.size();
}
