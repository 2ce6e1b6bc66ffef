/*
 * Keeps every channel of the open recording as one row of a flat Qt item model, with one
 * ChannelColumn per column, and is reached through the single instance(). All channel state sits
 * under m_lock; changes made under it collect events, queued requests and calls in m_ctx.effects,
 * which takeEffects pairs with the session generation and run() plays back once the lock is
 * released. Each session replacement bumps m_generation, so indexes, effects, queued cell ranges
 * and job results carrying an older number are dropped. Cell changes from other threads are
 * gathered and flushed on the model's thread. Detection and sorting of selected channels go
 * through BatchQ, and per-channel requests are announced by startRequest and ended by
 * requestFinished.
 */
#include "model/ChannelConfigModel.h"

#include "files/BatchQ.h"
#include "model/ChannelData.h"
#include "model/ChannelXml.h"
#include "model/ClusteringTendencyAccum.h"
#include "model/ConfigModel.h"
#include "model/EditAction.h"
#include "model/EditLinesData.h"
#include "model/FeaturesAccum.h"
#include "model/GroupSelection.h"
#include "model/SessionXml.h"
#include "model/SortAccum.h"
#include "model/UnitSet.h"
#include "model/WfFeaturesVec.h"

#include <QThread>

namespace {

// Role under which ChannelData gives and takes a column's stored value; the other roles take the
// selection merging in data() and setData().
constexpr int UserRole = Qt::UserRole;

// Called once, from the constructor of the single model instance.
void registerMetaTypes()
{
    // Registered by name, in this order, so that the values travel in queued
    // signals and QVariants. Registering the two vector types also makes them
    // convertible to a sequential iterable.
    qRegisterMetaType<EditLinesData>("EditLinesData");
    qRegisterMetaType<FeaturesAccum>("FeaturesAccum");
    qRegisterMetaType<SortAccum>("SortAccum");
    qRegisterMetaType<UnitAccum>("UnitAccum");
    qRegisterMetaType<ClusteringTendencyAccum>("ClusteringTendencyAccum");
    qRegisterMetaType<SortMethod>("SortMethod");
    qRegisterMetaType<QVector<quint32>>("QVector<quint32>");
    qRegisterMetaType<QVector<int>>("QVector<int>");
    qRegisterMetaType<ClusterDataPtr>("ClusterDataPtr");
    qRegisterMetaType<RawDataAccum>("RawDataAccum");
    qRegisterMetaType<HistogramDataAccum>("HistogramDataAccum");
    // The same histogram type is registered again under the name EnergyDataAccum, so signals whose
    // signatures spell that name can also be queued.
    qRegisterMetaType<HistogramDataAccum>("EnergyDataAccum");
    qRegisterMetaType<FftDataAccum>("FftDataAccum");
    qRegisterMetaType<DisplayDataType>("DisplayDataType");
    qRegisterMetaType<SliderType>("SliderType");
    qRegisterMetaType<UnitOperation>("UnitOperation");
    qRegisterMetaType<ChannelState>("ChannelState");
    qRegisterMetaType<WizardPage>("WizardPage");
    qRegisterMetaType<ChannelColumn>("ChannelColumn");
    qRegisterMetaType<FeatureID>("FeatureID");
    qRegisterMetaType<GLWidgetState>("GLWidgetState");
    qRegisterMetaType<SpikeMoveReference>("SpikeMoveReference");
    qRegisterMetaType<GroupSelection>("GroupSelection");
}

} // namespace

// Function-local static, so it is built on the first call, with initialisation the language makes
// thread-safe; the pointer is never deleted here.
ChannelConfigModel *ChannelConfigModel::instance()
{
    static ChannelConfigModel *model = new ChannelConfigModel;
    return model;
}

// Wires the shared channel context back to this model: channels start requests, refresh the
// current row and mark cells through these callbacks, and BatchQ starts each entry through
// startOperation.
ChannelConfigModel::ChannelConfigModel()
    : QAbstractItemModel(nullptr)
    , m_batchQ(new BatchQ)
{
    registerMetaTypes();
    m_version = QStringLiteral("2.0");
    GroupSelection::stateImages();
    // startRequest returns false when it refuses a request, so the calling queue learns that
    // nothing was announced.
    m_ctx.starter = [this](const ProcessQ &queue, quint32 channel, const ProcessRequest &request) {
        return startRequest(queue, channel, request);
    };
    m_ctx.refreshCurrentRow = [this] { refreshCurrentRow(); };
    m_ctx.cellChanged = [this](int row, int column) { recordDataChanged(row, column, row, column); };
    m_batchQ->setStarter(
        [this](const BatchQ::Entry &e) { return startOperation(e.channel, e.operation, e.session); });
}

ChannelConfigModel::~ChannelConfigModel() = default;

// ---- locked helpers ---------------------------------------------------------

ChannelData *ChannelConfigModel::channelAt(int row) const
{
    // Caller holds m_lock, like every helper in this section; with no root there are no channels
    // at all.
    if (!m_root)
        return nullptr;
    return static_cast<ChannelData *>(m_root->child(row));
}

int ChannelConfigModel::channelCountLocked() const
{
    return m_root ? m_root->childCount() : 0;
}

// An index counts only if it was made by this model under the current generation (index() stores
// the generation as the internal id) and its row still exists, so an index kept across a reset or
// a reload reads and writes nothing.
bool ChannelConfigModel::isLive(const QModelIndex &index) const
{
    return index.isValid() && index.model() == this && index.internalId() == m_generation.load()
        && channelAt(index.row()) != nullptr;
}

// Copies the display limits into the shared context before channel code runs, so channels work
// with the current preference values.
void ChannelConfigModel::refreshPreferences()
{
    m_ctx.samplesToDisplay = ConfigModel::numberSamplesToDisplay();
    m_ctx.spikesToDisplay = ConfigModel::numberSpikesToDisplay();
}

// Emits nothing yet: the change is queued as an effect carrying the generation of this moment,
// emitted when run() plays the effects, and dropped by emitRange if the session has been replaced
// by then.
void ChannelConfigModel::recordDataChanged(int firstRow, int firstColumn, int lastRow, int lastColumn)
{
    const quint64 generation = m_generation;
    m_ctx.effects.call([=] { emitDataChanged(firstRow, firstColumn, lastRow, lastColumn, generation); });
}

// Taken under the lock, so the effects and the generation they belong to match.
ChannelConfigModel::Pending ChannelConfigModel::takeEffects()
{
    return Pending{m_ctx.effects.take(), m_generation.load()};
}

// Called after m_lock is released, so receivers of the signals run without the lock held.
void ChannelConfigModel::run(const Pending &pending)
{
    // Effects of a session that has been replaced meanwhile reach nobody.
    if (pending.generation != m_generation.load())
        return;
    for (const ChannelEffects::Effect &e : pending.effects) {
        switch (e.kind) {
        case ChannelEffects::Effect::Event:
            emitChannelEvent(e.row, e.code, e.values[0], e.values[1], e.values[2]);
            break;
        case ChannelEffects::Effect::Request:
            // A queued request goes into the channel's own ProcessQ with its type, value and
            // argument.
            e.queue->enqueue(e.request.type, e.request.value, e.request.argument);
            break;
        case ChannelEffects::Effect::Call:
            e.call();
            break;
        }
    }
}

// On the model's thread the range is emitted at once; other threads go through the pending list
// below.
void ChannelConfigModel::emitDataChanged(int firstRow, int firstColumn, int lastRow, int lastColumn,
                                         quint64 generation)
{
    const CellRange range{firstRow, firstColumn, lastRow, lastColumn, generation};
    if (QThread::currentThread() == thread()) {
        emitRange(range);
        return;
    }
    // From another thread: gathered, without repeats, until the GUI thread
    // runs one flush, so that a busy job cannot flood its event queue.
    bool post = false;
    {
        std::lock_guard<std::mutex> lock(m_pendingLock);
        // Equal ranges are kept once: two jobs marking the same cells before the flush give one
        // dataChanged.
        if (!m_pendingRanges.contains(range))
            m_pendingRanges.append(range);
        // Only the first range since the last flush posts a flush; later ones just join the list
        // until flushPendingRanges clears the flag.
        post = !m_flushQueued;
        m_flushQueued = true;
    }
    if (post)
        QMetaObject::invokeMethod(this, [this] { flushPendingRanges(); }, Qt::QueuedConnection);
}

void ChannelConfigModel::flushPendingRanges()
{
    QVector<CellRange> ranges;
    {
        std::lock_guard<std::mutex> lock(m_pendingLock);
        // The list is swapped out under the lock and emitted after it, so ranges that arrive
        // during emission wait for the next flush.
        ranges.swap(m_pendingRanges);
        m_flushQueued = false;
    }
    for (const CellRange &range : qAsConst(ranges))
        emitRange(range);
}

void ChannelConfigModel::emitRange(const CellRange &r)
{
    // A range from an old session, or one whose rows no longer exist after the table shrank, is
    // dropped.
    if (r.generation != m_generation.load() || r.firstRow < 0 || r.lastRow >= rowCount())
        return;
    emit dataChanged(index(r.firstRow, r.firstColumn), index(r.lastRow, r.lastColumn), {Qt::DisplayRole});
}

// True only while the channel is still the current one of the same session; job results for any
// other channel reach no view.
bool ChannelConfigModel::isCurrentLive(int channel, quint64 generation) const
{
    Lock lock(m_lock);
    return isLiveGeneration(generation) && channel == m_current.load() && channelAt(channel) != nullptr;
}

// Runs apply on the current channel under the lock with fresh preferences, then plays its effects;
// with no current channel, apply is not called and only already queued effects run.
template <typename F>
void ChannelConfigModel::withCurrentChannel(F apply)
{
    Pending effects;
    {
        Lock lock(m_lock);
        refreshPreferences();
        if (ChannelData *c = channelAt(m_current))
            apply(c);
        effects = takeEffects();
    }
    run(effects);
}

// ---- item model -------------------------------------------------------------

QModelIndex ChannelConfigModel::index(int row, int column, const QModelIndex &parent) const
{
    // The table is flat: a valid parent, a negative row or column, a column past the last one, or
    // a missing row gives an invalid index.
    if (parent.isValid() || row < 0 || column < 0 || column >= ChannelColumnCount)
        return QModelIndex();
    Lock lock(m_lock);
    if (!channelAt(row))
        return QModelIndex();
    return createIndex(row, column, quintptr(m_generation.load()));
}

QModelIndex ChannelConfigModel::parent(const QModelIndex &) const
{
    return QModelIndex();
}

int ChannelConfigModel::rowCount(const QModelIndex &parent) const
{
    if (parent.isValid())
        return 0; // a channel has no rows below it
    Lock lock(m_lock);
    return channelCountLocked();
}

int ChannelConfigModel::columnCount(const QModelIndex &) const
{
    return ChannelColumnCount;
}

// Under the lock; a stale or foreign index gives an empty QVariant.
QVariant ChannelConfigModel::data(const QModelIndex &index, int role) const
{
    Lock lock(m_lock);
    if (!isLive(index))
        return QVariant();
    const int row = index.row();
    const int column = index.column();
    ChannelData *channel = channelAt(row);

    // The state column under the group role builds the channel's group selection; the group size
    // from the root is at least 1 and the label is the 1-based group number, so with groups of 4,
    // row 9 is labelled "3".
    if (column == ColState && role == GroupSelectionRole) {
        const int groupSize = qMax(1, int(m_root->data(RootData::KeyGroupSize, UserRole).toUInt()));
        return QVariant::fromValue(channel->groupSelection(groupSize, QString::number(row / groupSize + 1)));
    }
    // Only display-side roles merge over the selection; UserRole always reads the row's own value.
    if (role != UserRole && role != GroupSelectionRole) {
        // Sort features show as [bits common to every selected channel, bits of any selected
        // channel]: masks 0110 and 0011 give [0010, 0111]; with no selected channel the result is
        // [0, 0].
        if (column == ColSortFeatures) {
            quint32 all = 0xffffffffu, any = 0;
            bool found = false;
            for (int r = 0; r < channelCountLocked(); ++r) {
                const ChannelData *c = channelAt(r);
                if (c->state() != StateSelected)
                    continue;
                const quint32 mask = c->data(ColSortFeatures, UserRole).toUInt();
                all &= mask;
                any |= mask;
                found = true;
            }
            return QVariantList{found ? all : 0u, any};
        }
        // A selection-wide column of a selected row shows the value merged over every selected
        // channel.
        if (selectionWideColumns.contains(column) && channel->state() == StateSelected)
            return mergedValue(row, column, role);
    }
    // Under the group role, columns other than the state column read as display text.
    return channel->data(column, role == GroupSelectionRole ? int(Qt::DisplayRole) : role);
}

namespace {
// An atomic function pointer, stored with release and read with acquire, so a hook set on one
// thread is seen whole by readers on others; afterRead calls it after the lock is released.
std::atomic<ChannelConfigModel::ReadHook> readHook{nullptr};

void afterRead()
{
    if (const ChannelConfigModel::ReadHook hook = readHook.load(std::memory_order_acquire))
        hook();
}
} // namespace

void ChannelConfigModel::setReadHook(ReadHook hook)
{
    readHook.store(hook, std::memory_order_release);
}

// Reads a stored value by row and column; an unknown row or a column outside 0-79 gives an empty
// QVariant.
QVariant ChannelConfigModel::value(int row, int column) const
{
    QVariant result;
    {
        Lock lock(m_lock);
        ChannelData *channel = channelAt(row);
        if (channel && column >= 0 && column < ChannelColumnCount)
            result = channel->data(column, UserRole);
    }
    afterRead();
    return result;
}

// An empty vector when the row is missing; otherwise one entry per requested column, empty for a
// column outside 0-79.
QVector<QVariant> ChannelConfigModel::values(int row, std::initializer_list<int> columns) const
{
    QVector<QVariant> result;
    {
        Lock lock(m_lock);
        if (ChannelData *channel = channelAt(row)) {
            result.reserve(int(columns.size()));
            for (int column : columns)
                result.append(column >= 0 && column < ChannelColumnCount ? channel->data(column, UserRole)
                                                                         : QVariant());
        }
    }
    afterRead();
    return result;
}

// Caller holds the lock; the row argument is not used. Starts from the first selected channel's
// value; on the first disagreement display and edit roles give an empty string, the check role
// PartiallyChecked and any other role that first value. With no selected channel the result is an
// empty QVariant.
QVariant ChannelConfigModel::mergedValue(int, int column, int role) const
{
    QVariant first;
    bool haveFirst = false;
    for (int r = 0; r < channelCountLocked(); ++r) {
        const ChannelData *c = channelAt(r);
        if (c->state() != StateSelected)
            continue;
        const QVariant v = c->data(column, role);
        if (!haveFirst) {
            first = v;
            haveFirst = true;
        } else if (v != first) {
            if (role == Qt::DisplayRole || role == Qt::EditRole)
                return QString();
            if (role == Qt::CheckStateRole)
                return int(Qt::PartiallyChecked);
            return first;
        }
    }
    return first;
}

// Refuses channels that are not selected and the two mixed placeholders mergedValue produces,
// empty text and PartiallyChecked, so a merged cell written back unchanged does not overwrite the
// channels' differing values.
bool ChannelConfigModel::setSelectedChannelValue(ChannelData *channel, int column, const QVariant &value, int role)
{
    if (channel->state() != StateSelected)
        return false;
    if ((role == Qt::DisplayRole || role == Qt::EditRole) && value.toString().isEmpty())
        return false;
    if (role == Qt::CheckStateRole && value.toInt() == Qt::PartiallyChecked)
        return false;
    return channel->setData(column, value, role);
}

// Under the lock, applies the write to the index row or to the whole selection, then plays the
// effects after unlocking.
bool ChannelConfigModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    Pending effects;
    {
        Lock lock(m_lock);
        // A stale index is refused; any live one returns true, even when no channel changed.
        if (!isLive(index))
            return false;
        refreshPreferences();
        const int column = index.column();
        const int count = channelCountLocked();
        const int current = m_current.load();
        bool changed = false;

        // The group selection is stored on the index row's channel alone, and the call returns
        // without recording a dataChanged.
        if (column == ColState && role == GroupSelectionRole) {
            channelAt(index.row())->setGroupSelection(qvariant_cast<GroupSelection>(value));
            return true;
        }
        // Offers a value to every selected channel, the current one last.
        auto offerToSelection = [&](auto valueFor) {
            for (int r = 0; r < count; ++r)
                if (r != current)
                    changed |= setSelectedChannelValue(channelAt(r), column, valueFor(channelAt(r), false), role);
            if (ChannelData *c = channelAt(current))
                changed |= setSelectedChannelValue(c, column, valueFor(c, true), role);
        };
        // Example with a = 0100 and b = 1101: a selected channel holding 0011 gets (0011 | 0100) &
        // 1101 = 0101, while the current channel gets 0100.
        if (column == ColSortFeatures && role != UserRole && value.canConvert<QVariantList>()
            && value.toList().size() == 2) {
            // [a, b]: set the bits of a, keep only the bits of b; the current channel takes a itself.
            const quint32 a = value.toList().at(0).toUInt();
            const quint32 b = value.toList().at(1).toUInt();
            offerToSelection([&](ChannelData *c, bool isCurrent) {
                return isCurrent ? a : (c->data(ColSortFeatures, UserRole).toUInt() | a) & b;
            });
        }
        // Display-side writes of a selection-wide column go to every selected channel; UserRole
        // writes and other columns change only the index row.
        if (selectionWideColumns.contains(column) && role != UserRole)
            offerToSelection([&](ChannelData *, bool) { return value; });
        else
            changed |= channelAt(index.row())->setData(column, value, role);

        // The whole column is marked, every row, because merged cells of other selected rows may
        // show a new value too.
        if (column != ColState && changed)
            recordDataChanged(0, column, count - 1, column);
        effects = takeEffects();
    }
    run(effects);
    return true;
}

// Vertical headers are two spaces; horizontal headers are the column titles, empty outside 0-79 or
// for other roles.
QVariant ChannelConfigModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return QVariant();
    if (orientation == Qt::Vertical)
        return QStringLiteral("  ");
    if (section < 0 || section >= ChannelColumnCount)
        return QVariant();
    return columnTitles.at(section);
}

// Only the state cell of a usable channel is selectable, editable and enabled; every other cell
// has no flags.
Qt::ItemFlags ChannelConfigModel::flags(const QModelIndex &index) const
{
    Lock lock(m_lock);
    if (!isLive(index) || index.column() != ColState || !channelAt(index.row())->isUsable())
        return Qt::NoItemFlags;
    return Qt::ItemIsSelectable | Qt::ItemIsEditable | Qt::ItemIsEnabled;
}

// ---- channels and session ---------------------------------------------------

void ChannelConfigModel::resetTree(bool bumpGeneration)
{
    if (bumpGeneration)
        ++m_generation;
    m_current = 0;
    m_ctx.currentChannel = 0;
}

void ChannelConfigModel::createChannels(int count, quint32 rate)
{
    // Runs on the model's thread, blocking the caller until it is done, so the reset signals come
    // from the thread the model lives on.
    if (QThread::currentThread() != thread()) {
        QMetaObject::invokeMethod(this, [=] { createChannels(count, rate); }, Qt::BlockingQueuedConnection);
        return;
    }
    beginResetModel();
    int present = 0;
    {
        Lock lock(m_lock);
        if (!m_root)
            m_root.reset(new RootData);
        // Only missing channels are added: with 4 present and count 6, Channel5 and Channel6 are
        // created; a count at or below the present number adds none and removes none. Only a tree
        // that was empty gets a new generation and a reset batch queue.
        present = m_root->childCount();
        resetTree(present == 0);
        m_gapMapStale = true;
        // The timestamp resolution is overwritten on every call, even when no channel is added.
        m_root->setData(RootData::KeyTimeStampResolution, rate, UserRole);
        for (int i = present; i < count; ++i) {
            auto *channel = new ChannelData(QStringLiteral("Channel%1").arg(i + 1), m_root.get());
            channel->setContext(&m_ctx);
            m_root->appendChild(channel);
            channel->initChannel(rate);
        }
        // Creating channels announces nothing but the reset.
        m_ctx.effects.clear();
    }
    endResetModel();
    if (present == 0)
        m_batchQ->reset();
}

// Replaces the tree with an empty root, not a null one, in a new generation, on the model's
// thread.
void ChannelConfigModel::clear()
{
    if (QThread::currentThread() != thread()) {
        QMetaObject::invokeMethod(this, [=] { clear(); }, Qt::BlockingQueuedConnection);
        return;
    }
    beginResetModel();
    std::unique_ptr<RootData> old;
    {
        Lock lock(m_lock);
        old = std::move(m_root);
        m_root.reset(new RootData);
        resetTree(true);
        m_gapMapStale = true;
        m_ctx.effects.clear();
    }
    old.reset(); // the channels are QObjects: destroy them outside the lock
    // The running batch entry's request will never be ended now.
    m_batchQ->reset();
    endResetModel();
}

// Builds the document under the lock and writes it outside it; the error text of the save is
// stored afterwards, under the lock again, for xmlError().
bool ChannelConfigModel::saveXml(const QString &path, bool parametersOnly)
{
    QByteArray document;
    {
        // Serialised under the lock, written after it: jobs never wait for the disk.
        Lock lock(m_lock);
        if (!m_root) {
            m_xmlError = QStringLiteral("No recording is open.");
            return false;
        }
        document = SessionXml::document(*m_root, m_version, parametersOnly);
    }
    SessionXml xml;
    const bool ok = xml.save(path, document);
    Lock lock(m_lock);
    m_xmlError = xml.errorString();
    return ok;
}

// The file is read before the model resets, so a file that fails to load leaves the open session
// untouched and changes only the error text.
bool ChannelConfigModel::loadSession(const QString &path)
{
    if (QThread::currentThread() != thread()) {
        bool ok = false;
        QMetaObject::invokeMethod(this, [&] { ok = loadSession(path); }, Qt::BlockingQueuedConnection);
        return ok;
    }
    SessionXml xml;
    std::unique_ptr<RootData> root = xml.readSession(path);
    if (!root) {
        Lock lock(m_lock);
        m_xmlError = xml.errorString();
        return false;
    }
    beginResetModel();
    {
        Lock lock(m_lock);
        // The channels read from the file get this model's context here; until then they have
        // none.
        std::swap(m_root, root);
        for (int r = 0; r < channelCountLocked(); ++r)
            channelAt(r)->setContext(&m_ctx);
        resetTree(true);
        m_gapMapStale = true;
        m_xmlError.clear();
        m_ctx.effects.clear();
    }
    root.reset(); // the old channels are QObjects: destroyed outside the lock
    // The running batch entry's request will never be ended now.
    m_batchQ->reset();
    endResetModel();
    return true;
}

// Reads the file outside the lock; channels holds 1-based channel numbers, and an empty list means
// every channel in the file.
bool ChannelConfigModel::loadParameters(const QString &path, const QList<int> &channels)
{
    {
        Lock lock(m_lock);
        if (!m_root) {
            m_xmlError = QStringLiteral("No recording is open.");
            return false;
        }
    }
    SessionXml xml;
    std::vector<SessionXml::ParameterChannel> read;
    const bool ok = xml.readParameters(path, m_version, &read);
    Pending effects;
    int currentChanged = -1;
    {
        Lock lock(m_lock);
        m_xmlError = xml.errorString();
        if (!ok)
            return false;
        for (const SessionXml::ParameterChannel &p : read) {
            ChannelData *target = channelAt(p.number - 1);
            // Skipped: numbers below 1, numbers past the last channel and numbers not in a
            // non-empty channels list.
            if (p.number < 1 || !target || (!channels.isEmpty() && !channels.contains(p.number)))
                continue;
            // The dataChanged below covers columns 10 to 39, ColHpFilter to ColPenaltyFactor, of
            // that row.
            ChannelXml::copyParameters(*target, *p.channel);
            // The channel table shows the new settings of every changed row.
            recordDataChanged(p.number - 1, ColHpFilter, p.number - 1, ColPenaltyFactor);
            if (p.number - 1 == m_current)
                currentChanged = m_current;
        }
        effects = takeEffects();
    }
    run(effects);
    // The current channel's views and panels take the new settings.
    if (currentChanged >= 0)
        slotRowChanged(currentChanged);
    return true;
}

QString ChannelConfigModel::xmlError() const
{
    Lock lock(m_lock);
    return m_xmlError;
}

// Sets the start columns to start and caps the visible end at start plus the samples to display:
// start 1000 with 30000 samples gives 31000 when end is 50000, and 20000 when end is 20000.
// Nothing is announced.
void ChannelConfigModel::initTimeWindow(int channel, qint64 start, qint64 end)
{
    Lock lock(m_lock);
    ChannelData *c = channelAt(channel);
    if (!c)
        return;
    const quint64 n4 = ConfigModel::numberSamplesToDisplay();
    const quint64 visibleEnd = qMin(quint64(end), quint64(start) + n4);
    c->setData(ColStart, start, UserRole);
    c->setData(ColTimespikeStart, start, UserRole);
    c->setData(ColVisibleStart, start, UserRole);
    c->setData(ColVisibleSpikeStart, start, UserRole);
    c->setData(ColEnd, end, UserRole);
    c->setData(ColTimelineEnd, visibleEnd, UserRole);
    c->setData(ColVisibleEnd, visibleEnd, UserRole);
    m_ctx.effects.clear(); // plain columns: nothing to announce
}

// Goes through setData, so the change is recorded like a user edit; a result from an old
// generation, or for a missing row, is dropped.
void ChannelConfigModel::setTimelineRange(int channel, quint64 start, quint64 end, quint64 generation)
{
    const QModelIndex first = index(channel, ColTimelineStart);
    if (!first.isValid() || !isLiveGeneration(generation))
        return;
    setData(first, start, UserRole);
    setData(index(channel, ColTimelineEnd), end, UserRole);
    if (isCurrentLive(channel, generation))
        emit sliderChanged(channel, SliderWindows);
}

// Writes the visible range through setData and tells the views only when the channel is current.
void ChannelConfigModel::setVisibleRange(int channel, quint64 start, quint64 end)
{
    const QModelIndex first = index(channel, ColVisibleStart);
    if (!first.isValid())
        return;
    setData(first, start, UserRole);
    setData(index(channel, ColVisibleEnd), end, UserRole);
    if (isCurrentLive(channel, 0))
        emit timeRangeChanged(channel, start, end);
}

void ChannelConfigModel::setVisibleSpikeRange(int channel, quint64 start, quint64 end)
{
    const QModelIndex first = index(channel, ColVisibleSpikeStart);
    if (!first.isValid())
        return;
    setData(first, start, UserRole);
    setData(index(channel, ColVisibleSpikeEnd), end, UserRole);
    if (isCurrentLive(channel, 0))
        emit spikeTimeRangeChanged(channel, start, end);
}

void ChannelConfigModel::setSpikeTimeline(int channel, quint64 tsStart, quint64 tsEnd, quint64 first, quint64 last,
                                          quint64 generation)
{
    // Read and written under one lock: an edit of the visible window between
    // the reads and the writes would otherwise be lost or mixed in.
    Pending effects;
    bool current = false;
    {
        Lock lock(m_lock);
        ChannelData *c = channelAt(channel);
        if (!isLiveGeneration(generation) || !c)
            return;
        refreshPreferences();
        const int count = channelCountLocked();
        // A column is marked changed, over every row, only when the channel reports that the value
        // differs.
        auto store = [&](int column, quint64 value) {
            if (c->setData(column, value, UserRole))
                recordDataChanged(0, column, count - 1, column);
        };
        // An end before the start is an empty window, never a wrapped one.
        tsEnd = qMax(tsStart, tsEnd);
        const quint64 oldSpikeEnd = c->data(ColVisibleSpikeEnd, UserRole).toULongLong();
        const quint64 oldSpikeStart = c->data(ColVisibleSpikeStart, UserRole).toULongLong();
        // The visible spike range is kept within 0 to tsEnd - tsStart: with tsStart 100 and tsEnd
        // 600 the length is 500, an old end of 800 becomes 500 and an old start of 550 goes back
        // to 0.
        const quint64 newSpikeEnd = qMin(oldSpikeEnd, tsEnd - tsStart);
        store(ColTimespikeStart, tsStart);
        store(ColTimespikeEnd, tsEnd);
        store(ColVisibleSpikeEnd, newSpikeEnd);
        if (oldSpikeStart > newSpikeEnd)
            store(ColVisibleSpikeStart, 0);
        store(ColSpikeStart, first);
        store(ColSpikeEnd, last);
        current = channel == m_current.load();
        effects = takeEffects();
    }
    run(effects);
    if (current)
        emit sliderChanged(channel, SliderWindows);
}

// kind is a WindowPlacement; the channel places the window against position.
void ChannelConfigModel::moveCurrentSlice(quint64 position, int kind)
{
    withCurrentChannel([=](ChannelData *c) { c->moveSlice(position, kind); });
}

void ChannelConfigModel::setFilePauses(const PauseMap &pauses)
{
    // One map per continuous file, empty ones included: the gap map moves each
    // file's pauses by that file's own start, so a file without pauses must
    // still hold its place in the list.
    Lock lock(m_lock);
    // Creates the root if none exists, so pauses can arrive before the channels; createChannels
    // keeps an existing root and its pauses.
    if (!m_root)
        m_root.reset(new RootData);
    m_gapMapStale = true;
    m_root->addFilePauses(pauses);
}

bool ChannelConfigModel::isGapMapStale() const
{
    Lock lock(m_lock);
    return m_gapMapStale;
}

// Rebuilt only when marked stale; the caller gets a copy.
GapMap ChannelConfigModel::gapMap()
{
    Lock lock(m_lock);
    if (m_gapMapStale)
        buildGapMap();
    return m_gapMap;
}

// Caller holds the lock. Only channel 0's separators, stored as decimal text, give the file
// offsets; text that is not a number reads as 0.
void ChannelConfigModel::buildGapMap()
{
    m_gapMap.reset();
    m_gapMap.setFilePauses(m_root ? m_root->filePauses().toVector() : QVector<PauseMap>());
    QVector<quint64> offsets;
    if (ChannelData *first = channelAt(0)) {
        for (const QString &separator : first->data(ColSeparators, UserRole).toStringList())
            offsets << separator.toULongLong();
    }
    m_gapMap.buildCombined(offsets);
    m_gapMapStale = false;
}

// Appends the position as decimal text at the end of the list, without sorting it or removing
// repeats.
void ChannelConfigModel::addSeparator(int channel, quint64 position)
{
    Lock lock(m_lock);
    ChannelData *c = channelAt(channel);
    if (!c)
        return;
    QStringList list = c->data(ColSeparators, UserRole).toStringList();
    list.append(QString::number(position));
    c->setData(ColSeparators, list, UserRole);
}

// Root values by key; with no root, reading gives an empty QVariant and writing gives false.
QVariant ChannelConfigModel::rootValue(int key, int role) const
{
    Lock lock(m_lock);
    return m_root ? m_root->data(key, role) : QVariant();
}

bool ChannelConfigModel::setRootValue(int key, const QVariant &value, int role)
{
    Lock lock(m_lock);
    return m_root ? m_root->setData(key, value, role) : false;
}

// ---- results from jobs ------------------------------------------------------

void ChannelConfigModel::deliverTimeseries(int channel, const RawDataAccum &accum, quint64 generation)
{
    if (isCurrentLive(channel, generation))
        emit timeseriesReady(uint(channel), accum);
}

void ChannelConfigModel::deliverEnergy(int channel, const EnergyDataAccum &accum, quint64 generation)
{
    if (isCurrentLive(channel, generation))
        emit energyReady(uint(channel), accum);
}

void ChannelConfigModel::deliverFft(int channel, const FftDataAccum &accum, quint64 generation)
{
    if (isCurrentLive(channel, generation))
        emit fftReady(uint(channel), accum);
}

void ChannelConfigModel::deliverHistogram(DisplayDataType type, int channel, const HistogramDataAccum &accum,
                                          quint64 generation)
{
    if (isCurrentLive(channel, generation))
        emit histogramReady(type, uint(channel), accum);
}

void ChannelConfigModel::deliverTimestamps(int channel, const QVector<quint32> &timestamps, quint64 generation)
{
    if (isCurrentLive(channel, generation))
        emit timestampsReady(uint(channel), timestamps);
}

// Progress goes out for any live channel, not just the current one, and is emitted after the lock
// is released.
void ChannelConfigModel::reportProgress(int channel, int column, int percent, quint64 generation)
{
    {
        Lock lock(m_lock);
        if (!isLiveGeneration(generation) || !channelAt(channel))
            return;
    }
    emit channelProgressChanged(channel, column, percent);
}

// ---- other operations -------------------------------------------------------

bool ChannelConfigModel::isTableColumn(int column)
{
    return !tableHiddenColumns.contains(column);
}

// False for a missing channel or one without units.
bool ChannelConfigModel::isUnitVisible(int channel, int unit) const
{
    Lock lock(m_lock);
    const ChannelData *c = channelAt(channel);
    if (!c)
        return false;
    const UnitAccum units = c->sortData()->units();
    return units && units->isVisible(unit);
}

// Appends the channel's edit lines to the given unit; nothing happens without a channel or units.
void ChannelConfigModel::storeEditLines(int channel, int unit)
{
    Lock lock(m_lock);
    ChannelData *c = channelAt(channel);
    if (!c)
        return;
    const UnitAccum units = c->data(ColUnits, UserRole).value<UnitAccum>();
    EditLinesData lines = c->data(ColEditLines, UserRole).value<EditLinesData>();
    if (!units)
        return;
    units->appendLines(unit, lines.lines());
    lines.clear();
}

// Ignored for a missing channel, an old generation or a channel without sort data.
void ChannelConfigModel::setWaveformLength(int channel, int length, int count, quint64 generation)
{
    Lock lock(m_lock);
    ChannelData *c = channelAt(channel);
    if (!c || !isLiveGeneration(generation) || !c->sortData())
        return;
    c->sortData()->prepareUnits(length, count);
}

void ChannelConfigModel::requestGrouping()
{
    emit groupChannels();
}

// Reached through the context callback; marks the whole current row and goes through
// emitDataChanged, so calls from other threads are coalesced.
void ChannelConfigModel::refreshCurrentRow()
{
    emitDataChanged(m_current, 0, m_current, ChannelColumnCount - 1, m_generation);
}

// The queue's shared pointer is copied under the lock, so the queue stays alive while it is read
// outside it; a missing channel gives an empty list.
QVector<ProcessRequest> ChannelConfigModel::waitingRequests(int channel) const
{
    std::shared_ptr<ProcessQ> queue;
    {
        Lock lock(m_lock);
        if (const ChannelData *c = channelAt(channel))
            queue = c->processQueue();
    }
    return queue ? queue->waiting() : QVector<ProcessRequest>();
}

// The first group of events goes out for any channel; every other event only for the current
// channel. The third value is not used.
void ChannelConfigModel::emitChannelEvent(int channel, int code, const QVariant &v1, const QVariant &v2,
                                          const QVariant &v3)
{
    Q_UNUSED(v3)
    switch (code) {
    case EventDetectWaveforms: emit detectWaveforms(channel); return;
    case EventSortWaveforms: emit sortWaveforms(channel); return;
    case EventChannelState: emit channelStateChanged(channel, ChannelState(v1.toInt())); return;
    case EventClearSelection: emit clearSelection(); return;
    case EventChannelSelection: emit channelSelectionChanged(); return;
    default: break;
    }
    if (channel != m_current.load())
        return;
    switch (code) {
    case EventWizardPage: emit wizardPageChanged(channel, WizardPage(v1.toUInt())); break;
    case EventSignalEnergyType: emit signalEnergyTypeChanged(channel); break;
    case EventSortFeatures: emit sortFeaturesChanged(channel); break;
    case EventViewFeatures: emit viewFeaturesChanged(channel); break;
    case EventVisibleUnits: emit visibleUnitsChanged(channel, v1.toStringList()); break;
    case EventThreeDAxis: emit threeDAxisChanged(channel, ChannelColumn(v1.toUInt()), FeatureID(v2.toUInt())); break;
    case EventTwoDAxis: emit twoDAxisChanged(channel, ChannelColumn(v1.toUInt()), FeatureID(v2.toUInt())); break;
    case EventGlEditState: emit glEditStateChanged(channel, GLWidgetState(v1.toInt())); break;
    case EventFiltering: emit filteringChanged(channel); break;
    case EventThresholdType: emit thresholdTypeChanged(channel); break;
    case EventSlider: emit sliderChanged(channel, SliderType(v1.toInt())); break;
    // Marks one cell of the channel, through the coalescing path.
    case EventCellChanged: {
        const int column = v1.toInt();
        emitDataChanged(channel, column, channel, column, m_generation);
        break;
    }
    case EventTimeRange: emit timeRangeChanged(channel, v1.toULongLong(), v2.toULongLong()); break;
    case EventSpikeTimeRange: emit spikeTimeRangeChanged(channel, v1.toULongLong(), v2.toULongLong()); break;
    case EventVerticalRange: emit verticalRangeChanged(channel); break;
    case EventSpikeSlice:
        emit spikeSliceChanged(channel, v1.toULongLong(), SpikeMoveReference(v2.toInt()));
        break;
    case EventTimeSlice: emit timeSliceChanged(channel, v1.toULongLong()); break;
    case EventSpikeSliceTimestamps: emit spikeSliceTimestamps(channel); break;
    case EventSpikesInitialized: emit spikesInitialized(channel); break;
    case EventFeatures: emit featuresChanged(channel); break;
    case EventUnits: emit unitsChanged(channel); break;
    case EventCorrelograms: emit correlogramsChanged(channel); break;
    case EventClusteringTendency: emit clusteringTendencyChanged(channel); break;
    case EventWaveformSelection: emit waveformSelectionChanged(channel); break;
    case EventWaveformEditMode: emit waveformEditModeChanged(channel); break;
    case EventError: emit errorFound(channel, v1.toString()); break;
    case EventUpdatePca: emit updatePCARequested(channel); break;
    default: break; // 11 and unknown codes emit nothing
    }
}

// ---- slots ------------------------------------------------------------------

void ChannelConfigModel::slotRowChanged(int row)
{
    Pending effects;
    {
        Lock lock(m_lock);
        ChannelData *channel = channelAt(row);
        if (!channel || !channel->isUsable())
            return;
        refreshPreferences();
        const int previous = m_current;
        for (int r = 0; r < channelCountLocked(); ++r) {
            ChannelData *c = channelAt(r);
            // Every channel still marked as displayed loses the mark, so only the new row carries
            // it.
            if (c->isDisplayed()) {
                c->setData(ColDisplayed, false, UserRole);
                recordDataChanged(previous, ColDisplayed, previous, ColDisplayed);
            }
        }
        m_current = row;
        m_ctx.currentChannel = row;
        const WizardPage page = WizardPage(channel->data(ColPage, UserRole).toInt());
        // Queued in this order, so currentChannelChanged reaches receivers before
        // wizardPageChanged, both after the lock is released.
        m_ctx.effects.call([=] {
            emit currentChannelChanged(row);
            emit wizardPageChanged(row, page);
        });
        channel->setData(ColDisplayed, true, UserRole);
        // The new current channel is always selected as well.
        channel->setData(ColState, StateSelected, UserRole);
        channel->refreshSlice();
        recordDataChanged(row, 0, row, ChannelColumnCount - 1);
        // Read from this channel's own history, so the undo and redo buttons follow the channel.
        const bool canUndo = channel->editHistory().canUndo();
        const bool canRedo = channel->editHistory().canRedo();
        m_ctx.effects.call([=] {
            emit setUndoEnabled(canUndo);
            emit setRedoEnabled(canRedo);
        });
        effects = takeEffects();
    }
    run(effects);
}

// Rows only in the new list become selected, rows only in the old one idle, rows in both keep
// their state; rows with no channel are ignored.
void ChannelConfigModel::slotSelectionChanged(QList<int> &newSelection, QList<int> &oldSelection)
{
    Pending effects;
    {
        Lock lock(m_lock);
        for (int row : qAsConst(newSelection))
            if (!oldSelection.contains(row))
                if (ChannelData *c = channelAt(row))
                    c->setData(ColState, StateSelected, UserRole);
        for (int row : qAsConst(oldSelection))
            if (!newSelection.contains(row))
                if (ChannelData *c = channelAt(row))
                    c->setData(ColState, StateIdle, UserRole);
        // Only the current row is marked changed.
        recordDataChanged(m_current, 0, m_current, ChannelColumnCount - 1);
        effects = takeEffects();
    }
    run(effects);
}

// Ignored unless the channel is the current one.
void ChannelConfigModel::slotUpdateChannel(int channel)
{
    Pending effects;
    {
        Lock lock(m_lock);
        if (channel != m_current)
            return;
        if (ChannelData *c = channelAt(channel))
            c->refreshSlice();
        effects = takeEffects();
    }
    run(effects);
}

void ChannelConfigModel::slotUpdatePCA()
{
    withCurrentChannel([](ChannelData *c) { c->requestPcaUpdate(); });
}

void ChannelConfigModel::slotMaxDisplayedSamplesChanged()
{
    withCurrentChannel([](ChannelData *c) { c->onDisplayedSamplesChanged(); });
}

void ChannelConfigModel::slotMaxDisplayedWaveformsChanged()
{
    withCurrentChannel([](ChannelData *c) { c->onDisplayedWaveformsChanged(); });
}

// ---- requests, batches, undo ------------------------------------------------

bool ChannelConfigModel::currentRequest(int channel, ProcessRequest *request) const
{
    std::shared_ptr<ProcessQ> queue;
    {
        Lock lock(m_lock);
        if (const ChannelData *c = channelAt(channel))
            queue = c->processQueue();
    }
    return queue && queue->current(request);
}

// Called through the context when a channel's queue starts a request. It is refused when the queue
// is no longer that channel's, as after a reload, or when a request other than detection or
// sorting comes for a channel that is not current. True means announced, and requestFinished must
// end it later.
bool ChannelConfigModel::startRequest(const ProcessQ &queue, quint32 channel, const ProcessRequest &r)
{
    const int row = int(channel);
    {
        Lock lock(m_lock);
        const ChannelData *c = channelAt(row);
        if (!c || c->processQueue().get() != &queue)
            return false;
        // Detection and sorting run for any channel, as batches need.
        const bool anyChannel = r.type == ProcessQ::Detection || r.type == ProcessQ::Sorting;
        if (!anyChannel && row != m_current.load())
            return false;
    }
    // Emitted directly, not through emitChannelEvent: a request announced
    // here must reach its dispatcher even if the current channel changes in
    // between, or nobody would end it.
    switch (r.type) {
    case ProcessQ::TimeSliceFiltering:
    case ProcessQ::TimeSliceMove:
    case ProcessQ::TimeSliceRefresh: emit timeSliceChanged(row, r.value); break;
    case ProcessQ::SpikeSliceMove:
    case ProcessQ::SpikeSliceRefresh: emit spikeSliceChanged(row, r.value, SpikeMoveReference(r.argument)); break;
    case ProcessQ::SpikeTimestamps: emit spikeSliceTimestamps(row); break;
    case ProcessQ::Detection: emit detectWaveforms(row); break;
    case ProcessQ::Sorting: emit sortWaveforms(row); break;
    case ProcessQ::PcaUpdate: emit updatePCARequested(row); break;
    // An unknown request type is refused and nothing is emitted.
    default: return false;
    }
    return true;
}

// Ends the channel's running request; a result from an old generation or for a missing channel is
// dropped.
void ChannelConfigModel::requestFinished(int channel, bool success, quint64 generation)
{
    std::shared_ptr<ProcessQ> queue;
    {
        Lock lock(m_lock);
        if (!isLiveGeneration(generation))
            return;
        if (ChannelData *c = channelAt(channel))
            queue = c->processQueue();
    }
    if (!queue)
        return;
    bool ended = false;
    const int type = queue->finish(&ended);
    // When the queue reports that no request ended, there is nothing more to do.
    if (!ended)
        return;
    Pending effects;
    bool live = false;
    {
        Lock lock(m_lock);
        ChannelData *c = channelAt(channel);
        // The session may have closed while the queue was finished.
        live = c && c->processQueue() == queue;
        if (live)
            c->finishRequest(type, success);
        effects = takeEffects();
    }
    run(effects);
    // The end of a detection or sorting frees the batch and starts its next entry, which chains
    // the batch through each channel.
    if (live && (type == ProcessQ::Detection || type == ProcessQ::Sorting)) {
        m_batchQ->releaseBusy();
        m_batchQ->startNext();
    }
}

// Only detection and sorting can run as batches; anything else returns false.
bool ChannelConfigModel::startBatch(int operation)
{
    if (operation != ProcessQ::Detection && operation != ProcessQ::Sorting)
        return false;
    const int busyState = operation == ProcessQ::Detection ? StateDetecting : StateSorting;
    QVector<int> rows;
    quint64 generation;
    {
        Lock lock(m_lock);
        generation = m_generation;
        for (int r = 0; r < channelCountLocked(); ++r) {
            const ChannelData *c = channelAt(r);
            if (c->state() != StateSelected)
                continue;
            // Sorting skips channels that have no waveforms.
            if (operation == ProcessQ::Sorting && c->data(ColWaveforms, UserRole).toULongLong() == 0)
                continue;
            rows.append(r);
        }
    }
    // A channel that already waits keeps its place and its entry.
    QVector<int> queued;
    for (int r : qAsConst(rows))
        if (m_batchQ->enqueue(r, operation, generation))
            queued.append(r);
    Pending effects;
    {
        Lock lock(m_lock);
        // If the session was replaced while entries were queued, nothing is marked busy and false
        // is returned; startOperation rejects the stale entries by their generation.
        if (generation != m_generation)
            return false;
        for (int r : qAsConst(queued))
            if (ChannelData *c = channelAt(r))
                c->setData(ColState, busyState, UserRole);
        m_ctx.effects.call([this] { emit clearSelection(); });
        effects = takeEffects();
    }
    run(effects);
    // The result is whether BatchQ started an entry.
    return m_batchQ->startNext();
}

// BatchQ's starter: false for a missing channel, an old generation or any operation other than
// detection or sorting.
bool ChannelConfigModel::startOperation(int channel, int operation, quint64 generation)
{
    Pending effects;
    {
        Lock lock(m_lock);
        ChannelData *c = channelAt(channel);
        if (!c || !isLiveGeneration(generation))
            return false;
        if (operation == ProcessQ::Detection)
            c->startDetection();
        else if (operation == ProcessQ::Sorting)
            c->startSorting();
        else
            return false;
        effects = takeEffects();
    }
    run(effects);
    return true;
}

// Caller holds the lock. Only a detecting channel changes: it becomes selected if it is current,
// otherwise idle.
void ChannelConfigModel::returnFromDetection(ChannelData *c)
{
    if (c->state() == StateDetecting)
        c->setData(ColState, c->row() == m_current.load() ? StateSelected : StateIdle, UserRole);
}

void ChannelConfigModel::cancelChannel(int channel)
{
    std::function<void(int)> cancelRunning;
    {
        Lock lock(m_lock);
        if (!channelAt(channel))
            return;
        // The hook is copied under the lock and called outside it.
        cancelRunning = m_cancelChannelDetection;
    }
    // A count of 1 means the waiting entry was removed before it started, so only the state needs
    // restoring; otherwise the running detection of that channel is cancelled through the hook.
    if (m_batchQ->remove(channel, ProcessQ::Detection) == 1) {
        Pending effects;
        {
            Lock lock(m_lock);
            if (ChannelData *c = channelAt(channel))
                returnFromDetection(c);
            effects = takeEffects();
        }
        run(effects);
    } else if (cancelRunning) {
        cancelRunning(channel);
    }
}

// Drops every waiting detection entry and returns every detecting channel to selected or idle.
void ChannelConfigModel::cancelAllDetection()
{
    m_batchQ->removeOperation(ProcessQ::Detection);
    Pending effects;
    std::function<void()> cancelRunning;
    {
        Lock lock(m_lock);
        for (int r = 0; r < channelCountLocked(); ++r)
            returnFromDetection(channelAt(r));
        cancelRunning = m_cancelDetection;
        effects = takeEffects();
    }
    run(effects);
    // The cancelled jobs still end their requests, which starts the next entry.
    if (cancelRunning)
        cancelRunning();
}

int ChannelConfigModel::batchQueueSize() const
{
    return m_batchQ->size();
}

void ChannelConfigModel::clearBatchQueue()
{
    m_batchQ->clear();
}

// True when any channel is in the detecting state.
bool ChannelConfigModel::isDetecting() const
{
    Lock lock(m_lock);
    for (int r = 0; r < channelCountLocked(); ++r)
        if (channelAt(r)->state() == StateDetecting)
            return true;
    return false;
}

// Stored under the lock; the cancel methods take copies of them.
void ChannelConfigModel::setDetectionCancelHooks(std::function<void(int)> cancelChannelDetection,
                                                 std::function<void()> cancelDetection)
{
    Lock lock(m_lock);
    m_cancelChannelDetection = std::move(cancelChannelDetection);
    m_cancelDetection = std::move(cancelDetection);
}

// The action is owned from the start, so it is deleted when the channel is missing; a null action
// does nothing.
void ChannelConfigModel::pushEditAction(int channel, EditAction *action)
{
    std::unique_ptr<EditAction> owned(action);
    Pending effects;
    {
        Lock lock(m_lock);
        ChannelData *c = channelAt(channel);
        if (!c || !owned)
            return;
        c->editHistory().push(owned.release());
        // After the push, undo is announced as available and redo as unavailable.
        m_ctx.effects.call([this] {
            emit setUndoEnabled(true);
            emit setRedoEnabled(false);
        });
        effects = takeEffects();
    }
    run(effects);
}

void ChannelConfigModel::undo(int channel)
{
    stepHistory(channel, true);
}

void ChannelConfigModel::redo(int channel)
{
    stepHistory(channel, false);
}

// The history hands out a shared pointer, so the action stays alive after the lock is released;
// the enabled flags are read before the step runs. With nothing to step, the flags are still
// emitted.
void ChannelConfigModel::stepHistory(int channel, bool undoing)
{
    std::shared_ptr<EditAction> action;
    bool canUndo, canRedo;
    {
        Lock lock(m_lock);
        ChannelData *c = channelAt(channel);
        if (!c)
            return;
        EditHistory &history = c->editHistory();
        action = undoing ? history.undo() : history.redo();
        canUndo = history.canUndo();
        canRedo = history.canRedo();
    }
    // The step calls the spike dispatcher: outside the lock.
    if (action) {
        if (undoing)
            action->undo();
        else
            action->redo();
    }
    if (undoing) {
        emit setRedoEnabled(canRedo);
        emit setUndoEnabled(canUndo);
    } else {
        emit setUndoEnabled(canUndo);
        emit setRedoEnabled(canRedo);
    }
}
