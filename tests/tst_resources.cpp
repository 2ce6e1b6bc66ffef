// The resource bundle holds every image the program shows, at the size its
// users lay out for, under ":/new/Bitmaps/Bitmaps/".
#include <QImage>
#include <QtTest>

namespace {

// Groups images that must share one pixel size. A name is the file's base name: load() adds the
// bundle prefix and the .png suffix.
struct ImageGroup
{
    QSize size;
    QStringList names;
};

// The table is built once, on the first call. Both data functions walk it: images_data takes every
// name, and labelsAreWhiteText_data takes only the 128x64 and 192x64 groups.
const QList<ImageGroup> &imageGroups()
{
    static const QList<ImageGroup> groups = {
        {{29, 23},
         {"Channels", "TimeLine", "Frequency", "PeakHeightsHistogram", "2DClusters", "3DClusters", "Units",
          "Features", "WaveForms", "CrossCorrelograms", "pca_PB"}},
        {{16, 16}, {"float_16x16"}},
        {{24, 24}, {"Plus", "Minus"}},
        {{64, 64},
         {"documents7", "backward18", "open131", "save31", "folder265", "forward18", "information15",
          "settings13", "update6"}},
        {{77, 77}, {"KIVO"}},
        {{59, 163}, {"options_PB", "options_PB_hovered", "options_PB_pushed"}},
        {{18, 18},
         {"ChannelBlank", "ChannelSelect", "ChannelDetect", "ChannelSort", "ChannelAlign", "ChannelView",
          "ChannelViewDetect", "ChannelViewSort", "ChannelViewAlign"}},
        {{14, 14}, {"Cancel", "CancelHover"}},
        {{18, 24}, {"Point0", "Point1", "Point2", "Point3"}},
        {{22, 22}, {"Clusters", "Reset", "Rotate", "Select", "Edit", "Lines"}},
        {{128, 64}, {"PCA1", "PCA2", "PCA3", "PCA4", "PCA5", "PCA6", "PCA7", "PCA8", "PCA9", "PCA10", "Time", "Area"}},
        {{192, 64}, {"PeakValue", "ValleyValue", "TimeToMax", "TimeToMin", "PeakFWHM", "ValleyFWHM"}},
    };
    return groups;
}

// A missing resource gives a null image, which each test checks before it reads pixels. Converting
// to ARGB32 lets qAlpha and the colour channels read straight from every pixel, whatever format
// the PNG was stored in.
QImage load(const QString &name)
{
    return QImage(QStringLiteral(":/new/Bitmaps/Bitmaps/%1.png").arg(name))
        .convertToFormat(QImage::Format_ARGB32);
}

// Counts the pixels whose alpha is above 0, so even a faint, partly transparent stroke counts as
// visible.
int visiblePixels(const QImage &image)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            count += qAlpha(image.pixel(x, y)) > 0;
    return count;
}

} // namespace

class TestResources : public QObject
{
    Q_OBJECT
private slots:
    // Adds one row per image, tagged with its name, so a failing image is named in the test
    // output.
    void images_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QSize>("size");
        for (const ImageGroup &group : imageGroups())
            for (const QString &name : group.names)
                QTest::newRow(qPrintable(name)) << name << group.size;
    }
    // Each image loads at its size, on a transparent background, and shows
    // something, except the blank channel state, which shows nothing.
    void images()
    {
        QFETCH(QString, name);
        QFETCH(QSize, size);
        const QImage image = load(name);
        QVERIFY2(!image.isNull(), qPrintable(name));
        QCOMPARE(image.size(), size);
        // A transparent top-left corner is the check that the background is not filled in.
        QCOMPARE(qAlpha(image.pixel(0, 0)), 0);
        const int visible = visiblePixels(image);
        // ChannelBlank is the one image that must have no visible pixel at all.
        if (name == QLatin1String("ChannelBlank"))
            QCOMPARE(visible, 0);
        else
            QVERIFY2(visible > 0, qPrintable(name));
    }

    // The axis labels lie on the black 3-D view: white text, nothing else.
    void labelsAreWhiteText_data()
    {
        QTest::addColumn<QString>("name");
        // Only groups 64 pixels high and at least 128 wide pass, which are the PCA, Time, Area and
        // shape-feature labels.
        for (const ImageGroup &group : imageGroups())
            if (group.size.height() == 64 && group.size.width() >= 128)
                for (const QString &name : group.names)
                    QTest::newRow(qPrintable(name)) << name;
    }
    void labelsAreWhiteText()
    {
        QFETCH(QString, name);
        const QImage image = load(name);
        QVERIFY(!image.isNull());
        int opaque = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                const QRgb px = image.pixel(x, y);
                if (qAlpha(px) == 0)
                    continue;
                // Every pixel that is not fully transparent must be pure white, including the
                // partly transparent pixels at a glyph's edge.
                QVERIFY2(qRed(px) == 255 && qGreen(px) == 255 && qBlue(px) == 255,
                         qPrintable(QStringLiteral("%1 at %2,%3").arg(name).arg(x).arg(y)));
                // Only fully opaque pixels count toward the limit of 100 below; edge pixels do
                // not.
                opaque += qAlpha(px) == 255;
            }
        // Enough fully drawn pixels to be legible text, not a stray mark.
        QVERIFY2(opaque > 100, qPrintable(name));
        // The borders stay free, so the text is not cut.
        for (int x = 0; x < image.width(); ++x) {
            // Checks the top and bottom rows.
            QCOMPARE(qAlpha(image.pixel(x, 0)), 0);
            QCOMPARE(qAlpha(image.pixel(x, image.height() - 1)), 0);
        }
        for (int y = 0; y < image.height(); ++y) {
            // Checks the left and right columns.
            QCOMPARE(qAlpha(image.pixel(0, y)), 0);
            QCOMPARE(qAlpha(image.pixel(image.width() - 1, y)), 0);
        }
    }
};

QTEST_GUILESS_MAIN(TestResources)
#include "tst_resources.moc"
