// The multiple-choice sliders: cell geometry, clicks and drags over enabled
// and disabled options, the option texts they exchange, a few painted
// pixels, and a slider without usable cells.
#include "app/UiPalette.h"
#include "panels/ModeSlider.h"
#include "panels/PointSizeSlider.h"

#include <QtTest>

namespace {

// Three options; the tests read these texts back through selectionChanged and currentSelection, so
// they are the texts the slider exchanges.
const QStringList modes{QStringLiteral("Rotate"), QStringLiteral("Edit"), QStringLiteral("Clusters")};
// One image per option; whether these load decides whether the slider has cells at all, as
// sliderWithoutCells shows.
const QStringList modeImages{QStringLiteral(":/new/Bitmaps/Bitmaps/Rotate.png"),
                             QStringLiteral(":/new/Bitmaps/Bitmaps/Select.png"),
                             QStringLiteral(":/new/Bitmaps/Bitmaps/Clusters.png")};

} // namespace

class TestMultipleChoiceSliders : public QObject
{
    Q_OBJECT
private slots:
    void geometryOfImageCells()
    {
        ModeSlider slider;
        slider.setOptions(modes, {}, modeImages);
        // Three cells, each 22 pixels wide, side by side give 66 by 22, and the value runs over
        // the same pixels with one step per cell.
        QCOMPARE(slider.size(), QSize(66, 22));
        QCOMPARE(slider.minimum(), 0);
        QCOMPARE(slider.maximum(), 66);
        QCOMPARE(slider.singleStep(), 22);

        PointSizeSlider points;
        points.loadImages();
        QCOMPARE(points.size(), QSize(72, 24));
    }

    void clickAndSnap_data()
    {
        QTest::addColumn<int>("disabled");
        QTest::addColumn<int>("clickX");
        QTest::addColumn<int>("clicked");
        QTest::addColumn<int>("releasedAt");
        QTest::addColumn<int>("snapped");
        // Cells are 22 wide, so x 50 lies in cell 2 (44 to 65), and a release at 11, exactly
        // halfway into cell 0, still snaps to 0; a disabled index of -1 leaves every option
        // enabled.
        QTest::newRow("all enabled") << -1 << 50 << 2 << 11 << 0;
        QTest::newRow("one pixel past halfway snaps right") << -1 << 10 << 0 << 12 << 1;
        // With the last option disabled, a click on it yields -1, and so does a release at 40,
        // which is nearest option 2, rather than another option.
        QTest::newRow("click on disabled last option") << 2 << 50 << -1 << 40 << -1;
        // A click inside disabled cell 1 (x 30) yields 2, while a release at 30, nearest the
        // disabled option, yields -1.
        QTest::newRow("click on disabled middle option") << 1 << 30 << 2 << 30 << -1;
        // Past the last cell (x 70 of 66), a click hits nothing, but a release there snaps to the
        // last option.
        QTest::newRow("click beyond the cells") << -1 << 70 << -1 << 70 << 2;
    }
    void clickAndSnap()
    {
        QFETCH(int, disabled);
        QFETCH(int, clickX);
        QFETCH(int, clicked);
        QFETCH(int, releasedAt);
        QFETCH(int, snapped);
        ModeSlider slider;
        slider.setOptions(modes, {}, modeImages);
        slider.setOptionEnabled(disabled, false);
        QCOMPARE(slider.clickIndex(clickX), clicked);
        QCOMPARE(slider.snapIndex(releasedAt), snapped);
    }

    void mouseChoosesOptionTexts()
    {
        ModeSlider slider;
        slider.setOptions(modes, {QStringLiteral("Rotate"), QStringLiteral("Edit"), QStringLiteral("Select Clusters")},
                          modeImages);
        slider.show();
        QVERIFY(QTest::qWaitForWindowExposed(&slider));
        QSignalSpy chosen(&slider, &ModeSlider::selectionChanged);
        // x 50 is in cell 2, so the value lands on that cell's start, 2 * 22 = 44, and the signal
        // carries the first list's text rather than the second list's "Select Clusters".
        QTest::mouseClick(&slider, Qt::LeftButton, {}, QPoint(50, 10));
        QCOMPARE(slider.value(), 44);
        QCOMPARE(chosen.last().at(0).toString(), QStringLiteral("Clusters"));

        // Dragging the handle with option 2 disabled stops at option 1.
        slider.setCurrentSelection(QStringLiteral("Rotate"));
        slider.setOptionEnabled(2, false);
        slider.repaint();
        // Pressing at x 5 grabs the handle at option 0; the drag to x 60 would reach option 2 but
        // must stop at or before option 1's value of 22.
        QTest::mousePress(&slider, Qt::LeftButton, {}, QPoint(5, 10));
        QVERIFY(slider.isSliderDown());
        QMouseEvent drag(QEvent::MouseMove, QPoint(60, 10), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&slider, &drag);
        QVERIFY(slider.value() <= 22);
        slider.setCurrentIndex(0); // ignored while held
        QVERIFY(slider.value() > 0);
        QTest::mouseRelease(&slider, Qt::LeftButton, {}, QPoint(60, 10));
        // Releasing snaps to the last enabled option the handle reached, whose text is Edit.
        QCOMPARE(slider.currentSelection(), QStringLiteral("Edit"));

        // A text that is no option (a blank column's empty text) is ignored.
        slider.setCurrentSelection(QString());
        slider.setCurrentSelection(QStringLiteral("Zoom"));
        QCOMPARE(slider.currentSelection(), QStringLiteral("Edit"));
    }

    void paintsCellsHandleAndDisabledOptions()
    {
        ModeSlider slider;
        slider.setOptions(modes, {}, {});
        slider.setOptionEnabled(2, false);
        slider.setCurrentSelection(QStringLiteral("Edit"));
        // With an empty image list the slider still has cells of width cellWidth(), and each is
        // sampled at its horizontal centre.
        const QImage image = slider.grab().toImage();
        const int cw = slider.cellWidth();
        // Bottom rows lie below the texts: the handle (option 1) shows the
        // accent gradient, option 0 the plain one, option 2 flat grey.
        const QColor handle = image.pixelColor(cw + cw / 2, slider.height() - 4);
        const QColor plain = image.pixelColor(cw / 2, slider.height() - 4);
        const QColor disabled = image.pixelColor(2 * cw + cw / 2, slider.height() - 4);
        // The handle must be strongly blue with little red; the plain gradient must be grey, with
        // red and blue within 10 of each other.
        QVERIFY2(handle.blue() > 150 && handle.red() < 40, qPrintable(handle.name()));
        QVERIFY2(plain.red() > 150 && qAbs(plain.red() - plain.blue()) < 10, qPrintable(plain.name()));
        QCOMPARE(disabled, UiPalette::buttonDisabledColor);
    }

    // Images that do not load leave no usable cells; nothing divides by zero.
    void sliderWithoutCells()
    {
        ModeSlider slider;
        // Only two image paths are given for three options, and neither of them loads.
        slider.setOptions(modes, {}, {QStringLiteral(":/missing.png"), QStringLiteral(":/missing.png")});
        QCOMPARE(slider.cellWidth(), 0);
        // Each of these calls runs with a cell width of 0; the test passes if none of them crashes
        // and every index query answers -1.
        QTest::mouseClick(&slider, Qt::LeftButton, {}, QPoint(5, 5));
        slider.grab();
        slider.setCurrentIndex(1);
        slider.slotValueChanged(5);
        QCOMPARE(slider.indexOfValue(5), -1);
        QCOMPARE(slider.clickIndex(5), -1);
        QCOMPARE(slider.snapIndex(5), -1);
        // With no cells, no option is current, so the selection text is empty.
        QCOMPARE(slider.currentSelection(), QString());
    }

    void pointSizeSliderExchangesIndex()
    {
        PointSizeSlider slider;
        slider.loadImages();
        QSignalSpy chosen(&slider, &PointSizeSlider::selectionChanged);
        // Index 7 has no image, so nothing changes and no signal is sent.
        slider.setCurrentSelection(7); // no such image
        QCOMPARE(chosen.count(), 0);
        slider.setCurrentSelection(2);
        // Index 2 puts the value at 36, and the signal carries the index as an int, not as a text.
        QCOMPARE(slider.value(), 36);
        QCOMPARE(chosen.last().at(0).toInt(), 2);
    }
};

QTEST_MAIN(TestMultipleChoiceSliders)
#include "tst_multiplechoicesliders.moc"
