#include "support/SessionFileFixture.h"

#include "model/ChannelConfigModel.h"

#include <QFile>

namespace SessionFileFixture {

void prepareModel(int channels)
{
    ChannelConfigModel *model = ChannelConfigModel::instance();
    model->clear();
    model->createChannels(channels, 30000);
}

QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace SessionFileFixture
