// The branded push button, the arrow button, the expand check box and the
// recent-file menu entry: painting checked on rendered pixels, size hints and
// signals.
#include "panels/ArrowButton.h"
#include "panels/ExpandButton.h"
#include "panels/QuarnvaleButton.h"
#include "panels/RecentFileItem.h"

#include <QCursor>
#include <QImage>
#include <QPainterPath>
#include <QScreen>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// The colour that a vertical two-stop gradient from y = 0 to y = span gives the
// centre of pixel row y, clamped to the stops.
QColor gradientAt(const QColor &top, const QColor &bottom, int y, double span)
{
    // Samples at the pixel centre, y + 0.5. For the normal button with span 40, row 20 gives t =
    // 0.5125 and red 233 + 0.5125 × (183 - 233) = 207.4, which rounds to 207.
    const double t = qBound(0.0, (y + 0.5) / span, 1.0);
    return QColor(qRound(top.red() + t * (bottom.red() - top.red())),
                  qRound(top.green() + t * (bottom.green() - top.green())),
                  qRound(top.blue() + t * (bottom.blue() - top.blue())));
}

bool near(const QColor &actual, const QColor &expected, int tolerance = 3)
{
    // Red, green and blue may each differ by the tolerance, and alpha is not compared. The default
    // of 3 absorbs gradient rounding.
    return qAbs(actual.red() - expected.red()) <= tolerance
        && qAbs(actual.green() - expected.green()) <= tolerance
        && qAbs(actual.blue() - expected.blue()) <= tolerance;
}

QString describe(const QColor &actual, const QColor &expected)
{
    // The failure text for a pixel check, giving both colours as hex names.
    return QStringLiteral("pixel %1, expected about %2").arg(actual.name(), expected.name());
}

// The subpaths of a path as polygons without their repeated closing point.
QVector<QPolygonF> subpaths(const QPainterPath &path)
{
    QVector<QPolygonF> result;
    for (QPolygonF polygon : path.toSubpathPolygons()) {
        // toSubpathPolygons repeats the first point to close each polygon. Dropping the repeat
        // lets the expectations list each vertex once, and a one-point polygon is kept as it is.
        if (polygon.size() > 1 && polygon.first() == polygon.last())
            polygon.removeLast();
        result.append(polygon);
    }
    return result;
}

QPolygonF poly(std::initializer_list<QPointF> points)
{
    return QPolygonF(QVector<QPointF>(points));
}

void parkCursor()
{
    // Five pixels in from the bottom-right corner of the primary screen, away from the window that
    // quarnvaleGradient moves to (100, 100).
    QCursor::setPos(QGuiApplication::primaryScreen()->geometry().bottomRight() - QPoint(5, 5));
}

QColor pixel(const QImage &image, int x, int y)
{
    return image.pixelColor(x, y);
}

} // namespace

class TestCustomButtons : public QObject
{
    Q_OBJECT
private slots:
    // The cursor rests far from every test window: only the hover rows bring
    // it in, and take it out again.
    void init() { parkCursor(); }
    void cleanup() { parkCursor(); }

    void quarnvaleGradient_data()
    {
        QTest::addColumn<bool>("checkable");
        QTest::addColumn<bool>("checked");
        QTest::addColumn<bool>("down");
        QTest::addColumn<bool>("hovered");
        QTest::addColumn<bool>("accentLook");
        QTest::addColumn<QColor>("top");
        QTest::addColumn<QColor>("bottom");
        // The plain button uses the grey pair, and the lighter grey pair when hovered. Checked or
        // accent-look buttons use the accent pair, and the brighter accent pair when hovered.
        const QColor normalTop("#e9e9e9"), normalBottom("#b7b7b7");
        const QColor hoverTop("#f5f5f5"), hoverBottom("#bbbbbb");
        const QColor accentTop("#00b3f9"), accentBottom("#008ec6");
        const QColor accentHoverTop("#00b7ff"), accentHoverBottom("#0099d0");
        QTest::newRow("normal") << false << false << false << false << false << normalTop << normalBottom;
        // Pressing swaps the two stops rather than choosing other colours.
        QTest::newRow("pressed is reversed") << false << false << true << false << false << normalBottom << normalTop;
        QTest::newRow("hovered") << false << false << false << true << false << hoverTop << hoverBottom;
        // Down wins over hover: a button both hovered and pressed shows the plain stops reversed,
        // not the hover ones.
        QTest::newRow("pressed wins over hovered") << false << false << true << true << false << normalBottom << normalTop;
        // Being checkable alone changes nothing.
        QTest::newRow("checkable unchecked") << true << false << false << false << false << normalTop << normalBottom;
        QTest::newRow("checked") << true << true << false << false << false << accentTop << accentBottom;
        QTest::newRow("checked hovered") << true << true << false << true << false << accentHoverTop << accentHoverBottom;
        // Checked, pressed and hovered gives the plain accent stops reversed; the hover accent is
        // not used while the button is down.
        QTest::newRow("checked pressed is reversed") << true << true << true << true << false << accentBottom << accentTop;
        // useCheckedColors gives the accent look without the button being checkable.
        QTest::newRow("accent look") << false << false << false << false << true << accentTop << accentBottom;
        QTest::newRow("accent look hovered") << false << false << false << true << true << accentHoverTop << accentHoverBottom;
        QTest::newRow("accent look pressed") << false << false << true << false << true << accentBottom << accentTop;
    }
    void quarnvaleGradient()
    {
        QFETCH(bool, checkable);
        QFETCH(bool, checked);
        QFETCH(bool, down);
        QFETCH(bool, hovered);
        QFETCH(bool, accentLook);
        QFETCH(QColor, top);
        QFETCH(QColor, bottom);

        QWidget window;
        // The button sits in a shown window so that the real cursor can hover it. Placing the
        // window at (100, 100) keeps it clear of the parked cursor.
        window.move(100, 100);
        QuarnvaleButton button(&window);
        // The button is 60 × 40 at (10, 10), so the gradient spans the 40 rows passed to
        // gradientAt.
        button.setGeometry(10, 10, 60, 40);
        button.setCheckable(checkable);
        button.setChecked(checked);
        button.setDown(down);
        if (accentLook)
            button.useCheckedColors();
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        if (hovered)
            QCursor::setPos(button.mapToGlobal(QPoint(30, 20)));

        const QImage image = button.grab().toImage();
        // Column 30 stays clear of the rounded ends. Each sampled row, from near the top to near
        // the bottom, must lie within 3 of the interpolated colour.
        for (int y : {3, 10, 20, 30, 36}) {
            const QColor expected = gradientAt(top, bottom, y, 40);
            QVERIFY2(near(pixel(image, 30, y), expected),
                     qPrintable(QStringLiteral("row %1: ").arg(y) + describe(pixel(image, 30, y), expected)));
        }
        // The black outline (half a pixel of it covers row 0), rounded at the
        // corners so that the window shows through there.
        QVERIFY(pixel(image, 30, 0).lightness() < pixel(image, 30, 3).lightness() - 40);
        QVERIFY(pixel(image, 0, 0).lightness() > pixel(image, 30, 0).lightness() + 40);
    }

    void quarnvaleDisabledIsFlatGrey_data()
    {
        QTest::addColumn<bool>("checked");
        QTest::newRow("unchecked") << false;
        QTest::newRow("checked") << true;
    }
    void quarnvaleDisabledIsFlatGrey()
    {
        QFETCH(bool, checked);
        // The button is never shown, yet grab still paints it.
        QuarnvaleButton button(nullptr, QString());
        button.resize(60, 40);
        button.setCheckable(true);
        button.setChecked(checked);
        button.setEnabled(false);
        const QImage image = button.grab().toImage();
        // The top, middle and bottom rows all have the same colour whether or not the button is
        // checked, so a disabled button draws no gradient.
        for (int y : {2, 20, 37})
            QCOMPARE(pixel(image, 30, y).name(), QStringLiteral("#a0a0a4"));
    }

    void quarnvaleSizeHint_data()
    {
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QSize>("imageSize");
        QTest::addColumn<bool>("update");
        QTest::addColumn<QSize>("hint");
        // With an image and updateImageSize, the hint is the image width plus 4 at the image's
        // height, caption or not: 16 × 16 gives 20 × 16. Otherwise the hint keeps the current
        // width, 77, at height 22.
        QTest::newRow("no image keeps the width, height 22") << "Detect" << QSize() << true << QSize(77, 22);
        QTest::newRow("16 x 16 with caption") << "Detect" << QSize(16, 16) << true << QSize(20, 16);
        QTest::newRow("16 x 16 without caption") << "" << QSize(16, 16) << true << QSize(20, 16);
        QTest::newRow("29 x 23") << "" << QSize(29, 23) << true << QSize(33, 23);
        // setImage on its own leaves the hint as if there were no image.
        QTest::newRow("image without update") << "" << QSize(16, 16) << false << QSize(77, 22);
    }
    void quarnvaleSizeHint()
    {
        QFETCH(QString, caption);
        QFETCH(QSize, imageSize);
        QFETCH(bool, update);
        QFETCH(QSize, hint);
        // setImage takes a path, so the image is written into a temporary directory that is
        // removed when the test ends. dir is declared first, so it is destroyed after the button.
        QTemporaryDir dir;
        QuarnvaleButton button(nullptr, caption);
        // The no-image hint takes this width, 77, but not this height.
        button.resize(77, 30);
        if (imageSize.isValid()) {
            const QString path = dir.filePath(QStringLiteral("image.png"));
            QImage image(imageSize, QImage::Format_ARGB32);
            image.fill(Qt::red);
            QVERIFY(image.save(path));
            button.setImage(path);
        }
        if (update)
            button.updateImageSize();
        QCOMPARE(button.sizeHint(), hint);
    }

    // The image fills the button's height: at the right end under a caption,
    // centred without one.
    void quarnvaleImagePlacement_data()
    {
        QTest::addColumn<QString>("caption");
        QTest::addColumn<int>("firstColumn");
        QTest::addColumn<int>("lastColumn");
        // The image is 16 pixels wide and ends at the last column: 100 - 16 = 84 to 99.
        QTest::newRow("with caption at the right end") << "Ab" << 84 << 99;
        // (100 - 16) / 2 = 42: columns 42 to 100 - 1 - 42 = 57.
        QTest::newRow("without caption centred") << "" << 42 << 57;
    }
    void quarnvaleImagePlacement()
    {
        QFETCH(QString, caption);
        QFETCH(int, firstColumn);
        QFETCH(int, lastColumn);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("red.png"));
        QImage red(16, 16, QImage::Format_ARGB32);
        // Pure red is easy to tell apart from the button's grey gradient.
        red.fill(Qt::red);
        QVERIFY(red.save(path));

        QuarnvaleButton button(nullptr, caption);
        button.setImage(path);
        // The button is 24 rows high, and red rows at 1, 12 and 22 show that the image covers that
        // height.
        button.resize(100, 24);
        const QImage image = button.grab().toImage();
        const QColor pure(Qt::red);
        for (int y : {1, 12, 22}) {
            // Columns just inside each edge must be red within 3. The column two to the left of
            // the start must be off by more than 40, which pins where the image begins.
            QVERIFY2(near(pixel(image, firstColumn + 1, y), pure), qPrintable(QString::number(y)));
            QVERIFY2(near(pixel(image, lastColumn - 1, y), pure), qPrintable(QString::number(y)));
            QVERIFY(!near(pixel(image, firstColumn - 2, y), pure, 40));
        }
        // Only the centred image has room to its right, at column 57 + 2 = 59. With a caption the
        // image reaches column 99, and column 101 would lie outside the button.
        if (lastColumn < 98)
            QVERIFY(!near(pixel(image, lastColumn + 2, 12), pure, 40));
    }

    void quarnvaleCaptionCentred()
    {
        QuarnvaleButton button(nullptr, QStringLiteral("IIIIII"));
        button.resize(200, 30);
        const QImage image = button.grab().toImage();
        int left = -1, right = -1;
        // The scan skips two columns and three rows at each edge, which keeps the dark outline out
        // of it.
        for (int x = 2; x < 198; ++x) {
            for (int y = 3; y < 27; ++y) {
                if (pixel(image, x, y).lightness() < 100) {
                    // Columns are scanned left to right, so the first dark pixel fixes left and
                    // the last one seen fixes right.
                    if (left < 0)
                        left = x;
                    right = x;
                }
            }
        }
        QVERIFY(left > 0);
        // The midpoint of the ink must be within 3 pixels of the button's centre, x = 100.
        QVERIFY2(qAbs((left + right) / 2 - 100) <= 3, qPrintable(QStringLiteral("%1-%2").arg(left).arg(right)));
    }

    // The triangle's tip of the left arrow in a 16 x 16 button is at (6, 9),
    // its base at x = 10; the other shapes follow the same integer rules.
    void arrowShapes_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QVector<QPolygonF>>("expected");
        QTest::newRow("0 left") << 0 << QVector<QPolygonF>{poly({{6, 9}, {10, 6}, {10, 13}})};
        // Type 1 mirrors type 0: its tip is at x = 9 and its base at x = 5.
        QTest::newRow("1 right") << 1 << QVector<QPolygonF>{poly({{9, 9}, {5, 6}, {5, 13}})};
        // Types 2 to 6 draw double arrows: two opposed triangles and a small rectangle between
        // their bases, in this subpath order.
        QTest::newRow("2 large vertical")
            << 2 << QVector<QPolygonF>{poly({{7, 0}, {2, 6}, {13, 6}}), poly({{7, 15}, {2, 9}, {13, 9}}),
                                       poly({{6, 6}, {6, 9}, {8, 9}, {8, 6}})};
        QTest::newRow("3 small vertical")
            << 3 << QVector<QPolygonF>{poly({{7, 3}, {4, 7}, {11, 7}}), poly({{7, 12}, {4, 8}, {11, 8}}),
                                       poly({{6, 7}, {6, 8}, {8, 8}, {8, 7}})};
        QTest::newRow("4 large horizontal")
            << 4 << QVector<QPolygonF>{poly({{1, 7}, {6, 3}, {6, 12}}), poly({{14, 7}, {9, 3}, {9, 12}}),
                                       poly({{6, 6}, {9, 6}, {9, 8}, {6, 8}})};
        QTest::newRow("5 small horizontal")
            << 5 << QVector<QPolygonF>{poly({{3, 7}, {7, 4}, {7, 11}}), poly({{12, 7}, {8, 4}, {8, 11}}),
                                       poly({{7, 6}, {8, 6}, {8, 8}, {7, 8}})};
        // In type 6 the triangles' bases cross: the upper one's base at y = 8 lies below the lower
        // one's at y = 7, and the rectangle sits between them.
        QTest::newRow("6 inset vertical")
            << 6 << QVector<QPolygonF>{poly({{7, 3}, {3, 8}, {12, 8}}), poly({{7, 12}, {3, 7}, {12, 7}}),
                                       poly({{6, 8}, {6, 7}, {8, 7}, {8, 8}})};
        // Type 7 is outside 0 to 6 and gives an empty path.
        QTest::newRow("unknown type draws nothing") << 7 << QVector<QPolygonF>{};
    }
    void arrowShapes()
    {
        QFETCH(int, type);
        QFETCH(QVector<QPolygonF>, expected);
        const QPainterPath path = ArrowButton::arrowPath(type, QSize(16, 16));
        // Subpaths are compared in order, points and their order included.
        QCOMPARE(subpaths(path), expected);
        // Winding fill keeps overlapping subpaths, such as the crossing type 6 triangles and their
        // rectangle, filled where odd-even filling would leave holes.
        QCOMPARE(path.fillRule(), Qt::WindingFill);
    }

    void arrowPainting_data()
    {
        QTest::addColumn<bool>("down");
        QTest::addColumn<bool>("underMouse");
        QTest::addColumn<QColor>("top");
        QTest::addColumn<QColor>("bottom");
        // These are the same accent stops as the checked QuarnvaleButton. Pressing swaps them, and
        // under the mouse gives the brighter pair.
        QTest::newRow("normal") << false << false << QColor("#00b3f9") << QColor("#008ec6");
        QTest::newRow("pressed is reversed") << true << false << QColor("#008ec6") << QColor("#00b3f9");
        QTest::newRow("under the mouse") << false << true << QColor("#00b7ff") << QColor("#0099d0");
    }
    void arrowPainting()
    {
        QFETCH(bool, down);
        QFETCH(bool, underMouse);
        QFETCH(QColor, top);
        QFETCH(QColor, bottom);
        // Type 0 is the single left-pointing triangle.
        ArrowButton button(nullptr, 0);
        button.resize(16, 16);
        button.setDown(down);
        // Sets the under-mouse attribute directly, without moving the real cursor.
        button.setAttribute(Qt::WA_UnderMouse, underMouse);
        const QImage image = button.grab().toImage();

        // Both corners show light grey outside the drawn gradient.
        QCOMPARE(pixel(image, 0, 0).name(), QColor(Qt::lightGray).name());
        QCOMPARE(pixel(image, 15, 15).name(), QColor(Qt::lightGray).name());
        // The gradient runs over 14 pixels, from y = 0 to y = height - 2.
        for (int y : {1, 4, 12}) {
            const QColor expected = gradientAt(top, bottom, y, 14);
            QVERIFY2(near(pixel(image, 3, y), expected), qPrintable(describe(pixel(image, 3, y), expected)));
        }
        // Inside the triangle and beside its base.
        QCOMPARE(pixel(image, 9, 9).name(), QStringLiteral("#000000"));
        // (12, 9) lies past the base at x = 10, so it shows the gradient colour of row 9.
        QVERIFY(near(pixel(image, 12, 9), gradientAt(top, bottom, 9, 14)));
    }

    // Checked: a triangle pointing right; unchecked: a right-angled corner at
    // the lower right of the square of the button's height. The text starts
    // one height to the right.
    void expandButton_data()
    {
        QTest::addColumn<bool>("checked");
        QTest::addColumn<bool>("blackAt2x7");
        QTest::addColumn<bool>("blackAt7x12");
        QTest::newRow("checked") << true << true << false;
        QTest::newRow("unchecked") << false << false << true;
    }
    void expandButton()
    {
        QFETCH(bool, checked);
        QFETCH(bool, blackAt2x7);
        QFETCH(bool, blackAt7x12);
        QWidget window;
        // A white background lets the lightness thresholds tell ink from the ground.
        window.setStyleSheet(QStringLiteral("background: white;"));
        ExpandButton button(&window);
        button.setText(QStringLiteral("Filters"));
        // At 120 × 20 the mark fills the 20-pixel square at the left, so the text may start at x =
        // 20.
        button.setGeometry(0, 0, 120, 20);
        button.setChecked(checked);
        window.resize(120, 20);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const QImage image = button.grab().toImage();

        // (2, 7) is dark only for the right-pointing triangle, and (7, 12) only for the bottom
        // edge of the corner.
        QCOMPARE(pixel(image, 2, 7).lightness() < 60, blackAt2x7);
        QCOMPARE(pixel(image, 7, 12).lightness() < 60, blackAt7x12);
        bool textBeforeItsPlace = false;
        bool textFound = false;
        // Columns 11 to 19 must stay free of dark pixels, so the text does not start inside the
        // square. Any dark pixel from column 20 on shows that the caption is drawn.
        for (int y = 0; y < 20; ++y) {
            for (int x = 11; x < 20; ++x)
                textBeforeItsPlace |= pixel(image, x, y).lightness() < 128;
            for (int x = 20; x < 120; ++x)
                textFound |= pixel(image, x, y).lightness() < 128;
        }
        QVERIFY(!textBeforeItsPlace);
        QVERIFY(textFound);
    }

    void expandButtonIsACheckBox()
    {
        ExpandButton button(nullptr);
        button.setText(QStringLiteral("Sort"));
        button.resize(80, 20);
        QSignalSpy toggled(&button, &QCheckBox::toggled);
        // The click lands on the caption at (30, 10), outside the square, and still toggles the
        // button exactly once, to checked.
        QTest::mouseClick(&button, Qt::LeftButton, {}, QPoint(30, 10));
        QCOMPARE(toggled.count(), 1);
        QCOMPARE(toggled.at(0).at(0).toBool(), true);
        QVERIFY(button.isChecked());
    }

    void recentFileItemEmitsItsCurrentText()
    {
        QObject owner;
        // The item is parented to owner, which deletes it at the end. The path holds a space and
        // an ampersand, and both must come back unchanged.
        auto *item = new RecentFileItem(QStringLiteral("/data/a b&c.nev"), &owner);
        QSignalSpy spy(item, &RecentFileItem::triggered);
        // Triggering before and after setText shows that each emission carries the text current at
        // trigger time, not the constructor's text.
        item->trigger();
        item->setText(QStringLiteral("/data/second.ns5"));
        item->trigger();
        QCOMPARE(spy.count(), 2);
        QCOMPARE(spy.at(0).at(0).toString(), QStringLiteral("/data/a b&c.nev"));
        QCOMPARE(spy.at(1).at(0).toString(), QStringLiteral("/data/second.ns5"));
    }
};

QTEST_MAIN(TestCustomButtons)
#include "tst_custombuttons.moc"
