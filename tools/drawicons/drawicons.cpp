// Draws the program's images into a folder (default: Bitmaps/ of the source
// tree). The images are committed; run this again after changing a drawing:
//   g++ -std=c++17 -fPIC drawicons.cpp $(pkg-config --cflags --libs Qt5Gui) -o drawicons
//   QT_QPA_PLATFORM=offscreen ./drawicons ../../Bitmaps
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <functional>

namespace {

const QColor kAccent("#009FE3");
const QColor kInk("#2B2B2B");

using Drawing = std::function<void(QPainter &)>;

bool save(const QString &folder, const QString &name, QSize size, const Drawing &draw)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    draw(p);
    p.end();
    return image.save(QDir(folder).filePath(name), "PNG");
}

// Channel-state glyphs on an 18 x 18 grid.
void eye(QPainter &p)
{
    QPainterPath lid;
    lid.moveTo(1.5, 9);
    lid.quadTo(9, 1.5, 16.5, 9);
    lid.quadTo(9, 16.5, 1.5, 9);
    p.setPen(QPen(kInk, 1.3));
    p.setBrush(Qt::white);
    p.drawPath(lid);
    p.setPen(Qt::NoPen);
    p.setBrush(kAccent);
    p.drawEllipse(QPointF(9, 9), 3.2, 3.2);
    p.setBrush(kInk);
    p.drawEllipse(QPointF(9, 9), 1.3, 1.3);
}

void spike(QPainter &p, QColor colour, qreal scale = 1.0, QPointF at = QPointF(0, 0))
{
    p.save();
    p.translate(at);
    p.scale(scale, scale);
    QPainterPath w;
    w.moveTo(1, 11);
    w.lineTo(5, 11);
    w.lineTo(7.5, 2);
    w.lineTo(10.5, 16);
    w.lineTo(12.5, 9);
    w.lineTo(17, 11);
    p.setPen(QPen(colour, 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    p.drawPath(w);
    p.restore();
}

void clusters(QPainter &p, qreal scale = 1.0, QPointF at = QPointF(0, 0))
{
    p.save();
    p.translate(at);
    p.scale(scale, scale);
    p.setPen(QPen(kInk, 0.8));
    p.setBrush(QColor("#E53935"));
    p.drawEllipse(QPointF(5, 5.5), 3.4, 3.4);
    p.setBrush(QColor("#43A047"));
    p.drawEllipse(QPointF(13, 6.5), 3.4, 3.4);
    p.setBrush(kAccent);
    p.drawEllipse(QPointF(8.5, 13), 3.4, 3.4);
    p.restore();
}

void aligned(QPainter &p, qreal scale = 1.0, QPointF at = QPointF(0, 0))
{
    p.save();
    p.translate(at);
    p.scale(scale, scale);
    p.setPen(QPen(kInk, 1.6, Qt::SolidLine, Qt::RoundCap));
    for (int i = 0; i < 3; ++i) {
        const qreal y = 4 + 5 * i;
        p.drawLine(QPointF(2, y), QPointF(16, y));
    }
    p.setPen(QPen(kAccent, 2.0, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(9, 1.5), QPointF(9, 16.5));
    p.restore();
}

void tick(QPainter &p)
{
    p.setPen(Qt::NoPen);
    p.setBrush(kAccent);
    p.drawRoundedRect(QRectF(1.5, 1.5, 15, 15), 3, 3);
    QPainterPath t;
    t.moveTo(4.5, 9.5);
    t.lineTo(7.5, 12.5);
    t.lineTo(13.5, 5.5);
    p.setPen(QPen(Qt::white, 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    p.drawPath(t);
}

// An eye with a small badge in the lower right corner for the running task.
Drawing viewWith(const std::function<void(QPainter &)> &badge)
{
    return [badge](QPainter &p) {
        p.save();
        p.scale(0.8, 0.8);
        eye(p);
        p.restore();
        p.setPen(QPen(kInk, 0.8));
        p.setBrush(Qt::white);
        p.drawRoundedRect(QRectF(8.5, 8.5, 9, 9), 2, 2);
        badge(p);
    };
}

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("Bitmaps");
    QDir().mkpath(folder);
    const QSize state(18, 18);
    struct Item { const char *name; Drawing draw; };
    const Item items[] = {
        {"ChannelBlank.png", [](QPainter &) {}},
        {"ChannelView.png", eye},
        {"ChannelViewSort.png", viewWith([](QPainter &p) { clusters(p, 0.45, QPointF(9, 9)); })},
        {"ChannelViewDetect.png", viewWith([](QPainter &p) { spike(p, kAccent, 0.45, QPointF(9, 9)); })},
        {"ChannelViewAlign.png", viewWith([](QPainter &p) { aligned(p, 0.45, QPointF(9, 9)); })},
        {"ChannelSelect.png", tick},
        {"ChannelDetect.png", [](QPainter &p) { spike(p, kAccent); }},
        {"ChannelSort.png", [](QPainter &p) { clusters(p); }},
        {"ChannelAlign.png", [](QPainter &p) { aligned(p); }},
    };
    bool ok = true;
    for (const Item &item : items)
        ok = save(folder, QString::fromLatin1(item.name), state, item.draw) && ok;
    return ok ? 0 : 1;
}
