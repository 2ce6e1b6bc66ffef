/*
 * Draws one channel's job progress on a push button in one of two looks chosen at construction. A
 * plain button fills white and paints a proportional bar under its centred caption. A cancellable
 * button draws a framed bar, or a white area with an elided caption while waiting, and puts a
 * cancel icon at its right end. Clicks reach slotCancel, which emits cancelProgress only when the
 * cursor is over that icon.
 */
#include "panels/ProgressButton.h"

#include "app/UiPalette.h"

#include <QCursor>
#include <QPainter>

namespace {

const QColor importBarColor("#E8F5FF");

} // namespace

ProgressButton::ProgressButton(QWidget *parent, int channel, const QString &text, bool cancellable)
    : QPushButton(text, parent),
      m_barColor(UiPalette::highlightColor),
      m_channel(channel),
      m_cancellable(cancellable),
      m_cancelImage(UiPalette::imagePathPrefix + QStringLiteral("Cancel") + UiPalette::imageSuffix),
      m_cancelHoverImage(UiPalette::imagePathPrefix + QStringLiteral("CancelHover") + UiPalette::imageSuffix),
      m_caption(text)
{
    if (m_cancellable) {
        // Hover and mouse tracking deliver cursor moves without a pressed button, so the icon can
        // swap to its hover image.
        setAttribute(Qt::WA_Hover);
        setMouseTracking(true);
        setAutoFillBackground(true);
        connect(this, &QPushButton::clicked, this, &ProgressButton::slotCancel);
    } else {
        setAutoFillBackground(false);
    }
}

void ProgressButton::setProgress(int percent)
{
    // Values outside the range are clamped, so 150 gives 100 and -5 gives 0.
    m_percent = qBound(0, percent, 100);
    m_waiting = false;
    update();
}

void ProgressButton::setWaiting(bool waiting)
{
    m_waiting = waiting;
    update();
}

// m = H / 3.5 is the margin above the bar and the icon; the icon is a square
// of the bar's height, 2 pixels from the right edge.
QRectF ProgressButton::cancelIconRect(const QSizeF &size)
{
    const double h = size.height();
    const double m = h / 3.5;
    // For a 100x35 button: m = 10 and h1 = 25 - 25/3.5, about 17.86, so the icon sits at x about
    // 80.14 and y = 10.
    const double h1 = (h - m) - (h - m) / 3.5;
    return QRectF(size.width() - 2 - h1, m, h1, h1);
}

QRectF ProgressButton::barRect(const QSizeF &size)
{
    const QRectF icon = cancelIconRect(size);
    // The bar starts at x = 2 and ends 4 pixels short of the icon; in the 100x35 example its width
    // is about 74.14. qMax keeps the width at 0 on very narrow buttons.
    return QRectF(2, icon.top(), qMax(0.0, size.width() - 8 - icon.width()), icon.height());
}

QSize ProgressButton::sizeHint() const
{
    return QPushButton::sizeHint();
}

bool ProgressButton::cursorOnIcon() const
{
    // The live cursor position is used, so both painting and clicks test the icon against the same
    // rectangle.
    return cancelIconRect(QSizeF(size())).contains(QPointF(mapFromGlobal(QCursor::pos())));
}

void ProgressButton::slotCancel(bool)
{
    if (m_cancellable && cursorOnIcon())
        emit cancelProgress(m_channel);
}

void ProgressButton::mouseMoveEvent(QMouseEvent *event)
{
    // This repaints on every move so the icon's hover image follows the cursor.
    update();
    QPushButton::mouseMoveEvent(event);
}

void ProgressButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBackgroundMode(Qt::TransparentMode);
    const double w = width();
    const double h = height();

    if (!m_cancellable) {
        painter.fillRect(QRectF(0, 0, w, h), Qt::white);
        // The bar spans the whole button: at 40 % of 200 pixels it is 80 pixels wide.
        painter.fillRect(QRectF(0, 0, m_percent * w / 100.0, h), importBarColor);
        painter.setPen(Qt::black);
        painter.drawText(QRectF(0, 0, w, h), Qt::AlignHCenter | Qt::AlignVCenter, m_caption);
        return;
    }

    const QSizeF s(w, h);
    if (m_waiting) {
        const QRectF area(2, 0, w - 4, h);
        painter.fillRect(area, Qt::white);
        painter.setPen(Qt::black);
        // The caption ends where the bar would, short of the cancel icon.
        const QRectF textArea(2, 0, barRect(s).width(), h);
        const QString caption = fontMetrics().elidedText(m_caption, Qt::ElideRight, int(textArea.width()));
        painter.drawText(textArea, Qt::AlignLeft | Qt::AlignVCenter, caption);
    } else {
        const QRectF bar = barRect(s);
        painter.setPen(Qt::darkGray);
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(bar);
        painter.fillRect(QRectF(bar.left(), bar.top(), m_percent * bar.width() / 100.0, bar.height()), m_barColor);
    }
    // A null image, one that did not load, draws no icon, but its area still accepts cancel
    // clicks.
    const QImage &icon = cursorOnIcon() ? m_cancelHoverImage : m_cancelImage;
    if (!icon.isNull())
        painter.drawImage(cancelIconRect(s), icon);
}
