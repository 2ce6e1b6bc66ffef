// Stand-in for the preferences model: the two display sizes that the channel
// model reads, with their change signals. The full preferences (file, colours,
// the other keys) replace it.
//
// Lives on the GUI thread. The two sizes are also kept in atomics so that any
// thread can read them without touching the item model.
#pragma once

#include <QStandardItemModel>

#include <atomic>

class ConfigModel : public QStandardItemModel
{
    Q_OBJECT
public:
    enum { NumberSamplesColumn = 4, NumberSpikesColumn = 5, ColumnCount = 12 };

    static ConfigModel *instance();
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;

    // "Number Samples to Display" and "Number Spikes to Display"; callable on any thread.
    static quint64 numberSamplesToDisplay() { return s_samples.load(); }
    static quint64 numberSpikesToDisplay() { return s_spikes.load(); }

signals:
    void numDisplayedSamplesChanged();
    void numDisplayedWaveformsChanged();

private:
    ConfigModel();
    static std::atomic<quint64> s_samples;
    static std::atomic<quint64> s_spikes;
};
