// The main window's action icons (64 x 64), the application logo (77 x 77)
// and the vertical tab of the Options dock (59 x 163, three looks).
#include "Drawing.h"

#include <QLinearGradient>

namespace {

const qreal kStroke = 4.0;

// A sheet with its top right corner folded.
QPainterPath sheet(const QRectF &r, qreal fold)
{
    // With fold f, the top edge stops f short of the right side and a diagonal drops to f below
    // the top. The front sheet (22,16,32,43) with f 10 runs through (22,16), (44,16), (54,26),
    // (54,59) and (22,59).
    const QPainterPath path = polyline({{r.left(), r.top()}, {r.right() - fold, r.top()},
        {r.right(), r.top() + fold}, {r.right(), r.bottom()}, {r.left(), r.bottom()}}, true);
    return path;
}

void documents(QPainter &p)
{
    p.setPen(roundPen(kGrey, 3.5));
    p.setBrush(Qt::white);
    // The back sheet goes first, in grey. The front sheet keeps the white brush, so it paints over
    // the part of the back sheet it overlaps.
    p.drawPath(sheet(QRectF(10, 5, 30, 40), 9));
    const QRectF front(22, 16, 32, 43);
    p.setPen(roundPen(kInk, kStroke));
    p.drawPath(sheet(front, 10));
    // The brush is cleared before the fold mark. Otherwise the open three-point corner path would
    // be filled as a triangle.
    p.setBrush(Qt::NoBrush);
    const QPainterPath corner = polyline({{front.right() - 10, front.top()},
        {front.right() - 10, front.top() + 10}, {front.right(), front.top() + 10}});
    p.drawPath(corner);
    p.setPen(roundPen(kAccent, 3.5));
    // There are three text lines at y 36, 44 and 52; the last stops at 39 to read as the end of a
    // paragraph.
    for (int i = 0; i < 3; ++i)
        p.drawLine(QPointF(29, 36 + 8 * i), QPointF(i == 2 ? 39 : 47, 36 + 8 * i));
}

// The back of a folder: body with its tab.
QPainterPath folderBack()
{
    const QPainterPath path = polyline({{6, 50}, {6, 13}, {24, 13}, {30, 19}, {54, 19}, {54, 50}}, true);
    return path;
}

void openFolder(QPainter &p)
{
    p.setPen(roundPen(kInk, kStroke));
    p.setBrush(Qt::NoBrush);
    p.drawPath(folderBack());
    // The flap is filled in the accent colour and drawn after the back, so it covers the lower
    // part of the outline. Its top edge reaches x 62, past the back's right side, so the flap
    // looks tilted open.
    const QPainterPath flap = polyline({{16, 29}, {62, 29}, {54, 53}, {6, 53}}, true);
    p.setPen(roundPen(kAccent, kStroke));
    p.setBrush(kAccent);
    p.drawPath(flap);
}

void closeFolder(QPainter &p)
{
    p.setPen(roundPen(kInk, kStroke));
    // Unlike the open folder, the back itself is filled here and the dividing line at y 26 marks
    // the lid.
    p.setBrush(kAccent);
    p.drawPath(folderBack());
    p.setPen(roundPen(kInk, kStroke));
    p.drawLine(QPointF(6, 26), QPointF(54, 26));
    const QPointF c(48, 47);
    // The white 3-wide ring separates the close badge from the folder beneath it. The badge's
    // radius of 12 around (48,47) reaches x 60 and y 59, inside the 64 canvas.
    p.setPen(QPen(Qt::white, 3));
    p.setBrush(kInk);
    p.drawEllipse(c, 12, 12);
    p.setPen(roundPen(Qt::white, 3.5));
    p.drawLine(c + QPointF(-4.5, -4.5), c + QPointF(4.5, 4.5));
    p.drawLine(c + QPointF(-4.5, 4.5), c + QPointF(4.5, -4.5));
}

void save(QPainter &p)
{
    const QPainterPath body = polyline({{8, 8}, {46, 8}, {56, 18}, {56, 56}, {8, 56}}, true);
    p.setPen(roundPen(kInk, kStroke));
    p.setBrush(Qt::white);
    p.drawPath(body);
    p.setBrush(kInk);
    // The ink shutter spans x 19 to 41 from the top edge; the white rectangle drawn on it
    // afterwards is its slot.
    p.drawRect(QRectF(19, 8, 22, 13));
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawRect(QRectF(33, 11.5, 4, 6));
    p.setPen(roundPen(kAccent, 3));
    p.setBrush(kAccent);
    p.drawRoundedRect(QRectF(16, 33, 32, 19.5), 2, 2);
    p.setPen(roundPen(Qt::white, 2.5));
    p.drawLine(QPointF(21, 40), QPointF(43, 40));
    p.drawLine(QPointF(21, 46), QPointF(36, 46));
}

// A bold arrow that turns back to the left (undo); mirrored for redo.
void turnArrow(QPainter &p, bool forward)
{
    // For redo the painter mirrors x to 64 - x, so the same coordinates give the arrow turned the
    // other way. The transform is not undone here.
    if (forward) {
        p.translate(64, 0);
        p.scale(-1, 1);
    }
    // The shaft runs right from (22,24), bends down and back through two cubics and ends at
    // (30,56). Its start sits under the head's base at x 25, so the 9-wide stroke joins the head
    // without a gap.
    QPainterPath arc = polyline({{22, 24}, {36, 24}});
    arc.cubicTo(48, 24, 56, 32, 56, 41);
    arc.cubicTo(56, 50, 48, 56, 38, 56);
    arc.lineTo(30, 56);
    p.setPen(QPen(kAccent, 9, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    p.drawPath(arc);
    p.setPen(roundPen(kAccent, 3));
    p.setBrush(kAccent);
    p.drawPolygon(QPolygonF({QPointF(6, 24), QPointF(25, 9), QPointF(25, 39)}));
}

void information(QPainter &p)
{
    p.setPen(Qt::NoPen);
    p.setBrush(kAccent);
    p.drawEllipse(QPointF(32, 32), 27, 27);
    p.setBrush(Qt::white);
    p.drawEllipse(QPointF(32, 18.5), 4.8, 4.8);
    p.drawRoundedRect(QRectF(27.5, 27, 9, 23), 2.5, 2.5);
}

void gear(QPainter &p)
{
    QPainterPath teeth;
    // The body disc has radius 20 and each tooth spans 14 to 28 from the centre, so a tooth
    // overlaps the disc by 6. The union turns disc and teeth into one outline.
    teeth.addEllipse(QPointF(32, 32), 20, 20);
    for (int i = 0; i < 8; ++i) {
        QPainterPath tooth;
        tooth.addRoundedRect(QRectF(-5.5, -28, 11, 14), 2.5, 2.5);
        QTransform t;
        t.translate(32, 32);
        // Eight teeth at 45 degrees each go once around the gear.
        t.rotate(45 * i);
        teeth = teeth.united(t.map(tooth));
    }
    QPainterPath hole;
    hole.addEllipse(QPointF(32, 32), 10, 10);
    p.setPen(Qt::NoPen);
    p.setBrush(kInk);
    // Cutting the radius-10 hole and then placing a radius-6 accent dot leaves a transparent ring
    // 4 wide around the hub.
    p.drawPath(teeth.subtracted(hole));
    p.setBrush(kAccent);
    p.drawEllipse(QPointF(32, 32), 6, 6);
}

void update(QPainter &p)
{
    // The two arcs run from 20 to 155 degrees and from 200 to 335 degrees, leaving two 45-degree
    // gaps where the arrow heads sit.
    arcArrow(p, QPointF(32, 32), 21, 20, 135, kAccent, 7, 9);
    arcArrow(p, QPointF(32, 32), 21, 200, 135, kInk, 7, 9);
}

void logo(QPainter &p)
{
    // The 72-pixel tile from 2.5 to 74.5 sits centred in the 77 x 77 image.
    const QRectF tile(2.5, 2.5, 72, 72);
    QLinearGradient g(0, tile.top(), 0, tile.bottom());
    g.setColorAt(0, QColor("#00b3f9"));
    g.setColorAt(1, QColor("#0078b0"));
    p.setPen(Qt::NoPen);
    p.setBrush(g);
    p.drawRoundedRect(tile, 17, 17);
    const QPainterPath trace = polyline({{10, 44}, {21, 44}, {25, 40}, {29, 47}, {35, 15}, {43, 62}, {48, 38},
        {52, 46}, {56, 44}, {67, 44}});
    p.setPen(roundPen(Qt::white, 5));
    p.setBrush(Qt::NoBrush);
    p.drawPath(trace);
    p.setPen(Qt::NoPen);
    // These four dots are white at alpha 210, so the tile colour shows through them slightly.
    p.setBrush(QColor(255, 255, 255, 210));
    for (const QPointF &d : {QPointF(55, 16), QPointF(61.5, 20), QPointF(56.5, 24.5), QPointF(63, 13)})
        p.drawEllipse(d, 2.6, 2.6);
}

// The vertical tab that opens the Options dock: the button gradients of the
// palette (app/UiPalette.cpp holds the same values), and the caption reading
// upwards.
Drawing optionsTab(QColor top, QColor bottom, QColor frame, QColor text)
{
    // The returned drawing copies the four colours, so each of the three tab looks keeps its own
    // set.
    return [=](QPainter &p) {
        // The 1.5 inset, with a 1.5-wide frame pen, keeps the whole frame stroke inside the 59 x
        // 163 image.
        const QRectF r(1.5, 1.5, 56, 160);
        QLinearGradient g(0, r.top(), 0, r.bottom());
        g.setColorAt(0, top);
        g.setColorAt(1, bottom);
        p.setPen(QPen(frame, 1.5));
        p.setBrush(g);
        p.drawRoundedRect(r, 11, 11);
        p.setPen(roundPen(text, 4));
        p.setBrush(Qt::NoBrush);
        const QPainterPath chevron = polyline({{24.5, 17}, {33.5, 26}, {24.5, 35}});
        p.drawPath(chevron);
        // Save and restore keep the rotation from affecting any drawing made after the caption.
        p.save();
        p.translate(29.5, 98);
        // After turning by -90 degrees the caption reads from bottom to top. The 120 x 40 text box
        // centred on (29.5,98) then covers y 38 to 158 and x 9.5 to 49.5 of the tab.
        p.rotate(-90);
        p.setFont(boldFont(23));
        p.setPen(text);
        p.drawText(QRectF(-60, -20, 120, 40), Qt::AlignCenter, QStringLiteral("Options"));
        p.restore();
    };
}

} // namespace

QVector<Image> actionImages()
{
    const QSize s(64, 64);
    const QSize tab(59, 163);
    // Each entry gives the file name, the pixel size and the drawing. The three tab looks differ
    // only in their gradient, frame and text colours.
    return {
        {"documents7.png", s, documents},
        {"open131.png", s, openFolder},
        {"folder265.png", s, closeFolder},
        {"save31.png", s, save},
        {"backward18.png", s, [](QPainter &p) { turnArrow(p, false); }},
        {"forward18.png", s, [](QPainter &p) { turnArrow(p, true); }},
        {"information15.png", s, information},
        {"settings13.png", s, gear},
        {"update6.png", s, update},
        {"KIVO.png", QSize(77, 77), logo},
        {"options_PB.png", tab, optionsTab(QColor("#e9e9e9"), QColor("#b7b7b7"), QColor("#9a9a9a"), kInk)},
        {"options_PB_hovered.png", tab, optionsTab(QColor("#f5f5f5"), QColor("#bbbbbb"), kAccent, kInk)},
        {"options_PB_pushed.png", tab, optionsTab(QColor("#00b3f9"), QColor("#008ec6"), QColor("#0072a3"), Qt::white)},
    };
}
