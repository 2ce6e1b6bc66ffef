// The palette's colour values and the dock icons' bundle paths.
#include "app/UiPalette.h"

#include <QImage>
#include <QtTest>

// These tests read constants and load images only; they create no widgets.
class TestUiPalette : public QObject
{
    Q_OBJECT
private slots:
    // Each row pairs a palette colour with the name it must have in lower-case #rrggbb form.
    void colours_data()
    {
        QTest::addColumn<QColor>("colour");
        QTest::addColumn<QString>("expected");
        using namespace UiPalette;
        // QColor::name() writes lower-case hex, so every expected string is lower case.
        QTest::newRow("buttonTopColor") << buttonTopColor << "#e9e9e9";
        QTest::newRow("buttonBottomColor") << buttonBottomColor << "#b7b7b7";
        QTest::newRow("buttonHoverTopColor") << buttonHoverTopColor << "#f5f5f5";
        QTest::newRow("buttonHoverBottomColor") << buttonHoverBottomColor << "#bbbbbb";
        QTest::newRow("buttonCheckedTopColor") << buttonCheckedTopColor << "#00b3f9";
        QTest::newRow("buttonCheckedBottomColor") << buttonCheckedBottomColor << "#008ec6";
        QTest::newRow("buttonCheckedHoverTopColor") << buttonCheckedHoverTopColor << "#00b7ff";
        QTest::newRow("buttonCheckedHoverBottomColor") << buttonCheckedHoverBottomColor << "#0099d0";
        // Qt::gray is slightly blue, unlike a neutral #a0a0a0 or Qt::darkGray.
        QTest::newRow("buttonDisabledColor is Qt::gray") << buttonDisabledColor << "#a0a0a4";
        QTest::newRow("sliderFrameTopColor") << sliderFrameTopColor << "#1da7c2";
        QTest::newRow("sliderFrameBottomColor") << sliderFrameBottomColor << "#0072a3";
        QTest::newRow("titleBarColor") << titleBarColor << "#dbdbdb";
        QTest::newRow("titleBarTextColor") << titleBarTextColor << "#b9b9b9";
        // Qt::darkGray is #808080; halving its value gives #404040.
        QTest::newRow("continuousTraceColor is darkGray halved") << continuousTraceColor << "#404040";
        QTest::newRow("continuousSpikeColor") << continuousSpikeColor << "#c0c0c0";
        QTest::newRow("toolTipColor") << toolTipColor << "#c0c0c0";
        QTest::newRow("markerColor") << markerColor << "#009fe3";
        QTest::newRow("plotLineColor") << plotLineColor << "#009fe3";
        QTest::newRow("highlightColor") << highlightColor << "#009fe3";
        QTest::newRow("sliderLineColor") << sliderLineColor << "#009fe3";
    }
    // Checks validity first, so that an unset colour fails here and not in the name comparison;
    // name() drops alpha, so the alpha check is what proves each colour opaque.
    void colours()
    {
        QFETCH(QColor, colour);
        QFETCH(QString, expected);
        QVERIFY(colour.isValid());
        QCOMPARE(colour.name(), expected);
        QCOMPARE(colour.alpha(), 255);
    }

    void pathConstants()
    {
        // The prefix ends with a slash and the suffix begins with a dot, so an icon name goes
        // between them with no separator added, as the dockIcons rows expect.
        QCOMPARE(UiPalette::imagePathPrefix, QStringLiteral(":/new/Bitmaps/Bitmaps/"));
        QCOMPARE(UiPalette::imageSuffix, QStringLiteral(".png"));
    }

    // Every dock view's icon name leads to a 29 x 23 image of the bundle.
    void dockIcons_data()
    {
        QTest::addColumn<QString>("iconName");
        QTest::addColumn<QString>("path");
        // The expected path is prefix, icon name and suffix, with the name's case kept exactly as
        // given.
        QTest::newRow("capital L of TimeLine") << "TimeLine" << ":/new/Bitmaps/Bitmaps/TimeLine.png";
        QTest::newRow("leading digit") << "2DClusters" << ":/new/Bitmaps/Bitmaps/2DClusters.png";
        // The remaining icon names follow the same pattern, so their paths are built from the name
        // itself.
        for (const char *name : {"Channels", "Frequency", "PeakHeightsHistogram", "3DClusters",
                                 "Units", "Features", "WaveForms", "CrossCorrelograms"})
            QTest::newRow(name) << name << QStringLiteral(":/new/Bitmaps/Bitmaps/%1.png").arg(QLatin1String(name));
    }
    void dockIcons()
    {
        QFETCH(QString, iconName);
        QFETCH(QString, path);
        QCOMPARE(UiPalette::dockIconPath(iconName), path);
        // Loading the path as an image checks that the file is in the resource bundle and decodes,
        // not just that the path string is right.
        const QImage image(UiPalette::dockIconPath(iconName));
        QVERIFY2(!image.isNull(), qPrintable(path));
        QCOMPARE(image.size(), QSize(29, 23));
    }

    // The dock's title "Timeline" is not its icon name: the bundle holds no such file.
    void titleIsNotIconName()
    {
        // The lookup tells "Timeline" from "TimeLine", so the path built from the title finds no
        // file.
        QVERIFY(!QFile::exists(UiPalette::dockIconPath(QStringLiteral("Timeline"))));
    }
};

// No widgets are made, so a non-GUI application object is enough to run these tests.
QTEST_GUILESS_MAIN(TestUiPalette)
#include "tst_uipalette.moc"
