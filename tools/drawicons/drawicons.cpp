// Draws every image of the program's resource bundle into a folder (default:
// Bitmaps/ of the source tree). The images are committed; run this again after
// changing a drawing, and list any new image in Bitmaps/resources.qrc:
//   g++ -std=c++17 -fPIC *.cpp $(pkg-config --cflags --libs Qt5Gui) -o drawicons
//   QT_QPA_PLATFORM=offscreen ./drawicons ../../Bitmaps
// The texts need the DejaVu Sans font (Debian: fonts-dejavu-core).
#include "Drawing.h"

#include <QDir>
#include <QFontDatabase>
#include <QFontInfo>
#include <QGuiApplication>
#include <QImage>
#include <cstdio>

namespace {

bool save(const QString &folder, const Image &item)
{
    QImage image(item.size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    item.draw(p);
    p.end();
    const QString path = QDir(folder).filePath(item.name);
    if (!image.save(path, "PNG")) {
        std::fprintf(stderr, "drawicons: cannot write %s\n", qPrintable(path));
        return false;
    }
    return true;
}

// A missing face would be replaced silently by whatever the system offers,
// and the labels would change look from one machine to the next.
bool fontAvailable()
{
    const QFontInfo info(boldFont(20));
    if (QFontDatabase().families().contains(kFontFamily) && info.family() == kFontFamily)
        return true;
    std::fprintf(stderr, "drawicons: font \"%s\" not found (got \"%s\"); install fonts-dejavu-core\n",
                 qPrintable(kFontFamily), qPrintable(info.family()));
    return false;
}

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    if (!fontAvailable())
        return 2;
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("Bitmaps");
    if (!QDir().mkpath(folder)) {
        std::fprintf(stderr, "drawicons: cannot create %s\n", qPrintable(folder));
        return 1;
    }
    QVector<Image> all;
    for (const auto &family : {channelStateImages(), dockImages(), actionImages(), toolImages(), labelImages()})
        all += family;
    bool ok = true;
    for (const Image &item : all)
        ok = save(folder, item) && ok;
    return ok ? 0 : 1;
}
