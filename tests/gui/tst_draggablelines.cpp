// Draggable threshold and slider lines and their labels over a plot view:
// the value a drag writes, with which role and to which channels, what the
// model announces, hiding on a blank selection, label placement and text,
// hover tips; and a screenshot of a trace with its threshold lines.
#include "model/ChannelConfigModel.h"
#include "model/NumericHelpers.h"
#include "tests/gui/support/ChannelModelFixture.h"
#include "tests/gui/support/GuiTestMain.h"
#include "tests/gui/support/PixelProbe.h"
#include "tests/gui/support/Screenshot.h"
#include "tests/gui/support/SliceInstaller.h"
#include "views/AlignedTextSliderItem.h"
#include "views/BaseGraphicsView.h"
#include "views/HorizontalGraphicsItem.h"
#include "views/verticalGraphicsItem.h"

#include <QGraphicsPathItem>
#include <QGraphicsSceneHoverEvent>
#include <QGraphicsSimpleTextItem>
#include <QtTest>

namespace {

const QColor lineBlue(QStringLiteral("#009FE3"));

// A plot of a trace with the two threshold lines, kept as thin as a real view.
class LinesView : public BaseGraphicsView
{
public:
    LinesView()
    {
        setViewportUpdateMode(QGraphicsView::FullViewportUpdate);
        t1 = new HorizontalGraphicsItem;
        t2 = new HorizontalGraphicsItem;
        t2->setLineColor(Qt::yellow);
        scene()->addItem(t1);
        scene()->addItem(t2);
        t1->setSliderType(SliderT1);
        t1->setColumn(ColT1);
        t2->setSliderType(SliderT2);
        t2->setColumn(ColT2);
    }
    void install(const QVector<qint16> &samples)
    {
        QPainterPath path;
        for (int i = 0; i < samples.size(); ++i)
            i ? path.lineTo(i, -samples[i]) : path.moveTo(0, -samples[0]);
        auto *trace = scene()->addPath(path, QPen(Qt::green, 0));
        trace->setZValue(-1);
        const QRectF rect(0, -500, samples.size(), 1000);
        setSceneAndVisibleRect(rect, rect);
        for (HorizontalGraphicsItem *line : {t1, t2}) {
            line->setLimitRect(rect);
            line->setShown(true);
        }
    }
    HorizontalGraphicsItem *t1;
    HorizontalGraphicsItem *t2;

protected:
    void viewRectChanged(const QRectF &visible) override
    {
        for (HorizontalGraphicsItem *line : {t1, t2}) {
            line->setToolTipOffset(tenPixelSize());
            line->setViewRect(visible);
        }
    }
};

// A hover-tip item whose tip is empty over its right half.
class HalfTipItem : public ToolTipGraphicsItem
{
public:
    QRectF boundingRect() const override { return QRectF(0, -100, 400, 200); }
    void paint(QPainter *, const QStyleOptionGraphicsItem *, QWidget *) override {}
    QString toolTipText(const QPointF &pos) const override
    {
        return pos.x() < 200 ? QStringLiteral("x %1").arg(int(pos.x())) : QString();
    }
};

void sendMouse(QWidget *viewport, QEvent::Type type, const QPoint &p, Qt::MouseButtons buttons)
{
    QMouseEvent e(type, p, viewport->mapToGlobal(p), Qt::LeftButton, buttons, Qt::NoModifier);
    QApplication::sendEvent(viewport, &e);
}

// Presses the line at its value, hands the item the scene y a drag reaches
// (the path Qt's drag takes), and releases.
void dragLine(QGraphicsView *view, QGraphicsItem *line, double x, double toY)
{
    QWidget *vp = view->viewport();
    const QPoint from = view->mapFromScene(QPointF(x, line->pos().y()));
    QTest::mouseMove(vp, from);
    sendMouse(vp, QEvent::MouseButtonPress, from, Qt::LeftButton);
    line->setPos(line->pos().x(), toY);
    const QPoint to = view->mapFromScene(QPointF(x, toY));
    sendMouse(vp, QEvent::MouseButtonRelease, to, Qt::NoButton);
}

} // namespace

class TestDraggableLines : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void dragWritesTruncatedValueToEverySelectedChannel();
    void mouseDragFollowsTheCursorAndStopsAtTheLimit();
    void blankSelectionHidesTheLine();
    void releaseWritesOnceOnlyForVerticalLines();
    void verticalLogPositions_data();
    void verticalLogPositions();
    void labelText_data();
    void labelText();
    void labelPlacement();
    void labelDragStopsAtItsSpan();
    void hoverTips();
    void screenshot();

private:
    LinesView *m_view = nullptr;
};

void TestDraggableLines::init()
{
    ChannelConfigModel *model = ChannelModelFixture::reset(2);
    model->setData(model->index(0, ColT1), 100, Qt::UserRole);
    model->setData(model->index(1, ColT1), 100, Qt::UserRole);
    model->setData(model->index(0, ColT2), -150, Qt::UserRole);
    model->setData(model->index(1, ColT2), -150, Qt::UserRole);
    ChannelModelFixture::select({0, 1});
    m_view = new LinesView;
    m_view->setFixedSize(600, 300);
    m_view->install(SliceInstaller::traceWithSpikes(3000, {500, 1500, 2500}, 300));
    m_view->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_view));
}

void TestDraggableLines::cleanup()
{
    delete m_view;
    m_view = nullptr;
}

void TestDraggableLines::dragWritesTruncatedValueToEverySelectedChannel()
{
    ChannelConfigModel *model = ChannelConfigModel::instance();
    QCOMPARE(m_view->t1->pos().y(), -100.0);
    QSignalSpy data(model, &ChannelConfigModel::dataChanged);
    QSignalSpy slider(model, &ChannelConfigModel::sliderChanged);

    dragLine(m_view, m_view->t1, 1000, -80.6);

    // 80, not 81: minus y truncated towards zero, in both selected channels.
    QCOMPARE(ChannelModelFixture::raw(0, ColT1).toInt(), 80);
    QCOMPARE(ChannelModelFixture::raw(1, ColT1).toInt(), 80);
    QCOMPARE(m_view->t1->label()->value(), 80);
    QCOMPARE(m_view->t1->pos().y(), -80.6);
    // One write: one dataChanged over every row of column 20, one sliderChanged
    // for the current channel.
    QCOMPARE(data.count(), 1);
    QCOMPARE(data.at(0).at(0).toModelIndex(), model->index(0, ColT1));
    QCOMPARE(data.at(0).at(1).toModelIndex(), model->index(1, ColT1));
    QCOMPARE(slider.count(), 1);
    QCOMPARE(slider.at(0).at(0).toInt(), 0);
    QCOMPARE(slider.at(0).at(1).value<SliderType>(), SliderT1);
    // The other line and the view ranges were not touched.
    QCOMPARE(ChannelModelFixture::raw(0, ColT2).toInt(), -150);

    // After the drag the line follows the model again.
    model->setData(model->index(0, ColT1), 250, Qt::UserRole);
    QCOMPARE(m_view->t1->pos().y(), -250.0);
    QCOMPARE(m_view->t1->label()->text(), QString::fromUtf8("250 \u03bcV"));
}

void TestDraggableLines::mouseDragFollowsTheCursorAndStopsAtTheLimit()
{
    QWidget *vp = m_view->viewport();
    const QPoint from = m_view->mapFromScene(QPointF(1000, -100));
    QTest::mouseMove(vp, from);
    sendMouse(vp, QEvent::MouseButtonPress, from, Qt::LeftButton);
    QVERIFY(m_view->t1->isDragging());
    const QPoint mid = m_view->mapFromScene(QPointF(1000, -300));
    sendMouse(vp, QEvent::MouseMove, mid, Qt::LeftButton);
    const int midValue = ChannelModelFixture::raw(1, ColT1).toInt();
    QVERIFY2(qAbs(midValue - 300) <= 10, qPrintable(QString::number(midValue)));
    // Past the top of the limit rectangle the line stops at its edge.
    sendMouse(vp, QEvent::MouseMove, QPoint(from.x(), -40), Qt::LeftButton);
    sendMouse(vp, QEvent::MouseButtonRelease, QPoint(from.x(), -40), Qt::NoButton);
    QVERIFY(!m_view->t1->isDragging());
    QCOMPARE(m_view->t1->pos().y(), -500.0);
    QCOMPARE(ChannelModelFixture::raw(0, ColT1).toInt(), 500);
    QCOMPARE(ChannelModelFixture::raw(1, ColT1).toInt(), 500);
}

void TestDraggableLines::blankSelectionHidesTheLine()
{
    ChannelConfigModel *model = ChannelConfigModel::instance();
    model->setData(model->index(1, ColT1), 40, Qt::UserRole);
    QVERIFY(m_view->t1->columnIsBlank());
    QVERIFY(!m_view->t1->isVisible());
    QVERIFY(m_view->t2->isVisible());
    // Selecting one channel shows the line again at that channel's value.
    ChannelModelFixture::select({0});
    model->setData(model->index(0, ColName), QStringLiteral("poke"), Qt::DisplayRole);
    ChannelModelFixture::makeCurrent(0);
    QTRY_VERIFY(m_view->t1->isVisible());
    QCOMPARE(m_view->t1->pos().y(), -100.0);
}

void TestDraggableLines::releaseWritesOnceOnlyForVerticalLines()
{
    ChannelConfigModel *model = ChannelConfigModel::instance();
    // A horizontal line pressed and released in place writes nothing.
    QSignalSpy data(model, &ChannelConfigModel::dataChanged);
    dragLine(m_view, m_view->t1, 1000, -100);
    QCOMPARE(data.count(), 0);

    // A vertical line bound to the cutoff writes its value once on release.
    model->setData(model->index(0, ColCutoffFreq), 200, Qt::UserRole);
    model->setData(model->index(1, ColCutoffFreq), 200, Qt::UserRole);
    auto *cutoff = new verticalGraphicsItem;
    m_view->scene()->addItem(cutoff);
    cutoff->bindColumn(ColCutoffFreq, false);
    cutoff->setToolTipOffset(m_view->tenPixelSize());
    cutoff->setRange(QRectF(0, -500, 3000, 1000), 0, 3000, 50);
    cutoff->refreshFromModel();
    cutoff->setShown(true);
    // The model holds the cutoff within its own limits; the line shows what it holds.
    const int held = ChannelModelFixture::raw(0, ColCutoffFreq).toInt();
    QVERIFY(held > 0);
    QCOMPARE(cutoff->pos().x(), double(held));
    data.clear();
    QSignalSpy slider(model, &ChannelConfigModel::sliderChanged);
    QWidget *vp = m_view->viewport();
    const QPoint at = m_view->mapFromScene(QPointF(held, 200));
    QTest::mouseMove(vp, at);
    sendMouse(vp, QEvent::MouseButtonPress, at, Qt::LeftButton);
    QVERIFY(cutoff->isDragging());
    sendMouse(vp, QEvent::MouseButtonRelease, at, Qt::NoButton);
    // The unchanged value went out once, with the display role: the model
    // keeps it, so nothing changed and no signal followed; the write itself
    // reached the model, as a changed value shows.
    QCOMPARE(data.count(), 0);
    cutoff->label()->setValue(150);
    sendMouse(vp, QEvent::MouseButtonPress, at, Qt::LeftButton);
    sendMouse(vp, QEvent::MouseButtonRelease, at, Qt::NoButton);
    QCOMPARE(data.count(), 1);
    QCOMPARE(ChannelModelFixture::raw(0, ColCutoffFreq).toInt(), 150);
    QCOMPARE(ChannelModelFixture::raw(1, ColCutoffFreq).toInt(), 150);
    QCOMPARE(slider.count(), 0);
}

void TestDraggableLines::verticalLogPositions_data()
{
    QTest::addColumn<int>("tEnergy");
    QTest::addColumn<int>("x");
    const double lo = signedLogScale(1.0);
    const double hi = signedLogScale(1e6);
    QTest::newRow("1000 at the formula's x") << 1000 << int(100 + (signedLogScale(1000) - lo) / (hi - lo) * 800);
    // The model keeps T Energy at 1 or more; 0 itself is covered by the geometry tests.
    QTest::newRow("smallest T Energy on the left edge") << 1 << 100;
}

void TestDraggableLines::verticalLogPositions()
{
    QFETCH(int, tEnergy);
    QFETCH(int, x);
    ChannelConfigModel *model = ChannelConfigModel::instance();
    model->setData(model->index(0, ColTEnergy), tEnergy, Qt::UserRole);
    auto *line = new verticalGraphicsItem;
    m_view->scene()->addItem(line);
    line->bindColumn(ColTEnergy, true);
    line->setSliderType(SliderTEnergy);
    line->setRange(QRectF(100, -500, 800, 1000), signedLogScale(1.0), signedLogScale(1e6), 20);
    line->refreshFromModel();
    QCOMPARE(int(line->pos().x()), x);
    QCOMPARE(line->label()->value(), tEnergy);
    QCOMPARE(line->toolTipText(QPointF()), QString::number(tEnergy));
}

void TestDraggableLines::labelText_data()
{
    QTest::addColumn<int>("value");
    QTest::addColumn<double>("scale");
    QTest::addColumn<QString>("text");
    QTest::newRow("plain value") << 12345 << 1.0 << QString::fromUtf8("12345 \u03bcV");
    QTest::newRow("six significant digits") << 1234567 << 1.0 << QString::fromUtf8("1.23457e+06 \u03bcV");
    QTest::newRow("counts shown as microvolts") << 100 << 0.25 << QString::fromUtf8("25 \u03bcV");
}

void TestDraggableLines::labelText()
{
    QFETCH(int, value);
    QFETCH(double, scale);
    QFETCH(QString, text);
    AlignedTextSliderItem label;
    label.setScale(scale);
    label.setValue(value);
    QCOMPARE(label.text(), text);
    label.setText(QStringLiteral("file 2"));
    QCOMPARE(label.value(), 0);
    QCOMPARE(label.text(), QStringLiteral("file 2"));
}

void TestDraggableLines::labelPlacement()
{
    AlignedTextSliderItem label;
    label.placeAlongX(0, 1000, 10);
    QCOMPARE(label.pos(), QPointF(128, 0));
    label.placeAlongX(200, 1200, 10);
    QCOMPARE(label.pos().x(), 240.0);

    // A line near the bottom of the scene keeps its label halfHeight inside.
    ChannelConfigModel *model = ChannelConfigModel::instance();
    model->setData(model->index(0, ColT2), -498, Qt::UserRole);
    const double half = m_view->tenPixelSize().height();
    QCOMPARE(m_view->t2->pos().y(), 498.0);
    QVERIFY2(qAbs(m_view->t2->label()->pos().y() - (500 - 498 - half)) < 1e-9,
             qPrintable(QStringLiteral("%1 %2").arg(m_view->t2->label()->pos().y()).arg(half)));
    // A line in the middle has its label on it.
    QCOMPARE(m_view->t1->label()->pos().y(), 0.0);
}

void TestDraggableLines::labelDragStopsAtItsSpan()
{
    auto *line = new verticalGraphicsItem;
    m_view->scene()->addItem(line);
    line->setMarker(1500, QStringLiteral("file 2"));
    line->setRange(QRectF(0, -500, 3000, 1000), 0, 3000, 10);
    AlignedTextSliderItem *label = line->label();
    const QPointF span = label->ySpan();
    QCOMPARE(span, QPointF(-460, 420));
    QCOMPARE(label->pos().y(), -460 + 880 * 0.1);
    QWidget *vp = m_view->viewport();
    const QPoint grab = m_view->mapFromScene(line->mapToScene(label->pos()) + QPointF(0, 1));
    QTest::mouseMove(vp, grab);
    sendMouse(vp, QEvent::MouseButtonPress, grab, Qt::LeftButton);
    QVERIFY(label->isDragging());
    sendMouse(vp, QEvent::MouseMove, QPoint(grab.x(), vp->height() - 2), Qt::LeftButton);
    sendMouse(vp, QEvent::MouseButtonRelease, QPoint(grab.x(), vp->height() - 2), Qt::NoButton);
    QCOMPARE(label->pos().y(), 420.0);
    QCOMPARE(label->pos().x(), 0.0);
    QVERIFY(label->wasMoved());
    // Once moved by the user, the program's placement leaves it.
    line->setRange(QRectF(0, -500, 3000, 1000), 0, 3000, 50);
    QCOMPARE(label->pos().y(), 420.0);
}

void TestDraggableLines::hoverTips()
{
    auto *item = new HalfTipItem;
    m_view->scene()->addItem(item);
    item->setPos(1000, 0);
    QWidget *vp = m_view->viewport();
    // Tips off: hovering is recorded, no tip shows.
    QTest::mouseMove(vp, m_view->mapFromScene(QPointF(1100, 0)));
    QTRY_VERIFY(item->isHovered());
    QVERIFY(!item->tipItem()->isVisible());

    item->setTipEnabled(true);
    QTest::mouseMove(vp, m_view->mapFromScene(QPointF(3000, 400)));
    QTRY_VERIFY(!item->isHovered());
    QTest::mouseMove(vp, m_view->mapFromScene(QPointF(1100, 0)));
    QTRY_VERIFY(item->tipItem()->isVisible());
    QTRY_VERIFY(item->tipItem()->text().startsWith(QStringLiteral("x ")));
    const QString text = item->tipItem()->text();
    const QPointF tipPos = item->tipItem()->pos();
    // Over the right half the text is empty: the old tip stays where it was.
    QGraphicsSceneHoverEvent move(QEvent::GraphicsSceneHoverMove);
    move.setPos(QPointF(300, 0));
    move.setScenePos(QPointF(1300, 0));
    m_view->scene()->sendEvent(item, &move);
    QVERIFY(!move.isAccepted());
    QCOMPARE(item->tipItem()->text(), text);
    QCOMPARE(item->tipItem()->pos(), tipPos);
    // Leaving hides the tip.
    QTest::mouseMove(vp, m_view->mapFromScene(QPointF(2900, 400)));
    QTRY_VERIFY(!item->tipItem()->isVisible());
}

void TestDraggableLines::screenshot()
{
    PixelProbe probe(m_view);
    // The T 1 line in the line colour, left of its label; the trace in green.
    QVERIFY(probe.hasColorNear(QPointF(100, -100), lineBlue));
    QVERIFY(probe.hasColorNear(QPointF(2000, 150), QColor(Qt::yellow)));
    QVERIFY(probe.hasColorNear(QPointF(508, -300), QColor(Qt::green), 3));
    QVERIFY(PixelProbe::similar(probe.at(QPointF(1000, 300)), Qt::black, 10));
    QVERIFY(!GuiTest::saveScreenshot(m_view, QStringLiteral("draggable-lines")).isEmpty());
}

KIVO_GUI_TEST_MAIN(TestDraggableLines)
#include "tst_draggablelines.moc"
