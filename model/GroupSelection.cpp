/*
 * Holds the channel table value. The constructor calls stateImages, so the first construction in
 * the program loads the shared image list and every later call only returns it.
 */
#include "model/GroupSelection.h"

GroupSelection::GroupSelection()
{
    stateImages();
}

const QVector<QImage> &GroupSelection::stateImages()
{
    // A function-local static: loaded once, thread-safe on first use.
    static const QVector<QImage> images = [] {
        QVector<QImage> list;
        for (const char *name : {"ChannelBlank", "ChannelView", "ChannelViewSort", "ChannelViewDetect",
                                 "ChannelViewAlign", "ChannelSelect", "ChannelDetect", "ChannelSort",
                                 "ChannelAlign"})
            list.append(QImage(QStringLiteral(":/new/Bitmaps/Bitmaps/%1.png").arg(QLatin1String(name))));
        return list;
    }();
    return images;
}
