#include "model/ConfigModel.h"

#include "model/ChannelConfigModel.h"

std::atomic<quint64> ConfigModel::s_samples{3600000};
std::atomic<quint64> ConfigModel::s_spikes{10000};

ConfigModel *ConfigModel::instance()
{
    static ConfigModel *model = new ConfigModel;
    return model;
}

ConfigModel::ConfigModel()
    : QStandardItemModel(1, ColumnCount)
{
    setData(index(0, NumberSamplesColumn), QStringLiteral("3600000"), Qt::EditRole);
    setData(index(0, NumberSpikesColumn), QStringLiteral("10000"), Qt::EditRole);
    connect(this, &ConfigModel::numDisplayedSamplesChanged, ChannelConfigModel::instance(),
            &ChannelConfigModel::slotMaxDisplayedSamplesChanged);
    connect(this, &ConfigModel::numDisplayedWaveformsChanged, ChannelConfigModel::instance(),
            &ChannelConfigModel::slotMaxDisplayedWaveformsChanged);
}

bool ConfigModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    QStandardItemModel::setData(index, value, role);
    if (index.column() == NumberSamplesColumn) {
        s_samples = value.toULongLong();
        emit numDisplayedSamplesChanged();
    } else if (index.column() == NumberSpikesColumn) {
        s_spikes = value.toULongLong();
        emit numDisplayedWaveformsChanged();
    }
    return true;
}
