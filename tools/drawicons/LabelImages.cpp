// The axis labels of the 3-D cluster view: each feature's name in white on a
// transparent background, in one text size for all labels.
#include "Drawing.h"

#include <QFontMetricsF>

namespace {

struct Label
{
    const char *file;
    const char *text;
    int width;
};

const Label kLabels[] = {
    {"PCA1.png", "PCA 1", 128},           {"PCA2.png", "PCA 2", 128},
    {"PCA3.png", "PCA 3", 128},           {"PCA4.png", "PCA 4", 128},
    {"PCA5.png", "PCA 5", 128},           {"PCA6.png", "PCA 6", 128},
    {"PCA7.png", "PCA 7", 128},           {"PCA8.png", "PCA 8", 128},
    {"PCA9.png", "PCA 9", 128},           {"PCA10.png", "PCA 10", 128},
    {"Time.png", "Time", 128},            {"Area.png", "Area", 128},
    {"PeakValue.png", "PeakValue", 192},  {"ValleyValue.png", "ValleyValue", 192},
    {"TimeToMax.png", "TimeToMax", 192},  {"TimeToMin.png", "TimeToMin", 192},
    {"PeakFWHM.png", "PeakFWHM", 192},    {"ValleyFWHM.png", "ValleyFWHM", 192},
};

const int kHeight = 64;
// Free space left and right of the widest text.
const int kMargin = 6;

// The largest size at which every label fits its image.
int commonPixelSize()
{
    for (int size = 36; size > 8; --size) {
        const QFontMetricsF metrics(boldFont(size));
        bool fits = true;
        for (const Label &l : kLabels)
            fits = fits && metrics.horizontalAdvance(QString::fromLatin1(l.text)) <= l.width - 2 * kMargin;
        if (fits)
            return size;
    }
    return 8;
}

} // namespace

QVector<Image> labelImages()
{
    const int size = commonPixelSize();
    QVector<Image> images;
    for (const Label &l : kLabels) {
        const QString text = QString::fromLatin1(l.text);
        images.append({QString::fromLatin1(l.file), QSize(l.width, kHeight), [text, size](QPainter &p) {
                           p.setFont(boldFont(size));
                           p.setPen(Qt::white);
                           p.drawText(QRectF(0, 0, p.device()->width(), kHeight), Qt::AlignCenter, text);
                       }});
    }
    return images;
}
