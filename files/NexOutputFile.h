#pragma once

#include "files/OutputFile.h"

#include <QByteArray>
#include <QHash>

#include <array>
#include <vector>

// Writer of sorted spikes as a NEX file: a 544-byte file header, one 208-byte
// header per (channel, unit) variable, then the int32 timestamps of each
// variable in turn. Timestamps are kept in memory until finish() writes the
// variable headers and the timestamps behind the file header.
class NexOutputFile : public OutputFile
{
public:
    static constexpr int FileHeaderSize = 544;
    static constexpr int VariableHeaderSize = 208;

    explicit NexOutputFile(const QString &path);

    void prepareHeader(const QVector<qint32> &channels, qint32 sampleRate, quint32 timestampResolution,
                       qint32 packetSize) override;
    void setChannels(const QVector<qint32> &channels) override;
    bool writeMainHeader() override;
    using OutputFile::writePacket; // events are ignored
    bool writePacket(const SavedSpike &spike, const QVector<qint16> &waveform) override;
    bool finish() override;

    // The variable of a (channel, unit) pair, -1 when there is none.
    int variableIndex(int channel, int unit) const;
    void addVariable(int channel, int unit, double sampleRate);

private:
    struct Variable
    {
        qint32 channel;
        qint32 unit;
        double sampleRate;
        QVector<qint32> timestamps;
    };

    std::array<char, FileHeaderSize> m_header{};
    QVector<Variable> m_variables;
    QHash<int, int> m_firstVariable; // channel row -> its first variable
};
