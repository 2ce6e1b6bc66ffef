/*
 * Collects the timestamps of sorted spikes in memory, one list per (channel, unit) key, and writes
 * them all through matio only when finish() runs. writePacket only appends to the lists and
 * ignores the waveform. writeMat groups the ordered map into one structure element per channel,
 * each holding a nested structure array with one element per unit. It writes that tree as a single
 * variable, closes the file and reports any failure through setErrorText.
 */
#include "files/MatOutputFile.h"

#include <matio.h>

#include <limits>
#include <memory>

namespace {

// Deleter for the unique_ptr, so that every early return in writeMat closes the file handle.
struct MatCloser
{
    void operator()(mat_t *mat) const { Mat_Close(mat); }
};
// Freeing the top structure also frees every field already set into it, so only the top variable
// needs an owner.
struct VarFreer
{
    void operator()(matvar_t *var) const { Mat_VarFree(var); }
};
using MatPtr = std::unique_ptr<mat_t, MatCloser>;
using VarPtr = std::unique_ptr<matvar_t, VarFreer>;

// A copy of the values as a (count × 1) array; matio copies the data.
template <typename T>
matvar_t *column(const char *name, matio_classes cls, matio_types type, const T *values, size_t count)
{
    size_t dims[2] = {count, 1};
    return Mat_VarCreate(name, cls, type, 2, dims, const_cast<T *>(values), 0);
}

matvar_t *scalarU32(const char *name, quint32 value)
{
    return column(name, MAT_C_UINT32, MAT_T_UINT32, &value, 1);
}

} // namespace

MatOutputFile::MatOutputFile(const QString &path)
    : OutputFile(OutputMat, path)
{
}

bool MatOutputFile::writePacket(const SavedSpike &spike, const QVector<qint16> &)
{
    // A timestamp above 32 bits cannot be stored in the uint32 column, so the spike is refused
    // through timestampOutOfRange.
    if (spike.timestamp > std::numeric_limits<quint32>::max())
        return timestampOutOfRange(spike);
    // operator[] creates the list on the key's first spike, and timestamps are appended in the
    // order writePacket receives them.
    m_lists[{spike.channel, spike.unit}].append(quint32(spike.timestamp));
    return true;
}

bool MatOutputFile::finish()
{
    const bool ok = writeMat();
    // The lists are dropped whether the write succeeded or not.
    m_lists.clear();
    return ok;
}

bool MatOutputFile::writeMat()
{
    const QString error = QStringLiteral("Error writing ") + targetName();
    MatPtr mat(Mat_CreateVer(fileName().toLocal8Bit().constData(), nullptr, MAT_FT_MAT73));
    if (!mat) {
        setErrorText(QStringLiteral("Error opening ") + targetName());
        return false;
    }

    // Group the (channel, unit) lists by channel; the map is already ordered.
    QVector<QVector<decltype(m_lists)::const_iterator>> channels;
    // The map sorts by channel and then by unit, so the entries of one channel are adjacent. For
    // example, the keys (3,0), (3,1), (5,0) become the groups [(3,0),(3,1)] and [(5,0)].
    for (auto it = m_lists.cbegin(); it != m_lists.cend(); ++it) {
        if (channels.isEmpty() || channels.last().first()->first.first != it->first.first)
            channels.append(QVector<decltype(m_lists)::const_iterator>());
        channels.last().append(it);
    }

    const char *channelFields[] = {"channel", "nUnits", "data"};
    const char *unitFields[] = {"label", "timestamps"};
    size_t dims[2] = {size_t(channels.size()), 1};
    VarPtr top(Mat_VarCreateStruct("channels", 2, dims, channelFields, 3));
    if (!top) {
        setErrorText(error);
        return false;
    }
    for (int i = 0; i < channels.size(); ++i) {
        const auto &units = channels.at(i);
        size_t unitDims[2] = {size_t(units.size()), 1};
        // Each created field is set into its struct before the null check. A failure then leaves
        // nothing unowned, because top frees whatever was attached.
        matvar_t *data = Mat_VarCreateStruct("data", 2, unitDims, unitFields, 2);
        matvar_t *channel = scalarU32("channel", quint32(units.first()->first.first));
        matvar_t *count = scalarU32("nUnits", quint32(units.size()));
        // The struct owns a field once it is set and frees it with itself.
        if (channel)
            Mat_VarSetStructFieldByName(top.get(), "channel", size_t(i), channel);
        if (count)
            Mat_VarSetStructFieldByName(top.get(), "nUnits", size_t(i), count);
        if (data)
            Mat_VarSetStructFieldByName(top.get(), "data", size_t(i), data);
        if (!channel || !count || !data) {
            setErrorText(error);
            return false;
        }
        for (int j = 0; j < units.size(); ++j) {
            const qint32 unit = units.at(j)->first.second;
            const QVector<quint32> &ts = units.at(j)->second;
            // The unit number is a 1×1 int32 column built from the address of the local copy.
            matvar_t *label = column("label", MAT_C_INT32, MAT_T_INT32, &unit, 1);
            matvar_t *stamps = column("timestamps", MAT_C_UINT32, MAT_T_UINT32, ts.constData(), size_t(ts.size()));
            if (label)
                Mat_VarSetStructFieldByName(data, "label", size_t(j), label);
            if (stamps)
                Mat_VarSetStructFieldByName(data, "timestamps", size_t(j), stamps);
            if (!label || !stamps) {
                setErrorText(error);
                return false;
            }
        }
    }
    if (Mat_VarWrite(mat.get(), top.get(), MAT_COMPRESSION_NONE) != 0) {
        setErrorText(error);
        return false;
    }
    // release() takes the handle out of the unique_ptr, so that the result of Mat_Close can be
    // checked without the deleter closing the file a second time.
    if (Mat_Close(mat.release()) != 0) {
        setErrorText(error);
        return false;
    }
    return true;
}
