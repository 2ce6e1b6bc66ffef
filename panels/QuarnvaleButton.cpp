/*
 * Paints a push button with a rounded rectangle and a vertical gradient whose two colours are
 * chosen at paint time from the enabled, checked, pressed and hover states. A caption and an
 * optional image are drawn on top. useCheckedColors copies the checked colours over the unchecked
 * ones, and the original unchecked colours are kept in no other field. The size hint comes from
 * the image size reserved by updateImageSize, or keeps the current width at a default height of
 * 22.
 */
#include "panels/QuarnvaleButton.h"

#include "app/UiPalette.h"

#include <QCursor>
#include <QLinearGradient>
#include <QPainter>

QuarnvaleButton::QuarnvaleButton(QWidget *parent, const QString &text)
    : QPushButton(text, parent),
      m_topColor(UiPalette::buttonTopColor),
      m_bottomColor(UiPalette::buttonBottomColor),
      m_hoverTopColor(UiPalette::buttonHoverTopColor),
      m_hoverBottomColor(UiPalette::buttonHoverBottomColor),
      m_checkedTopColor(UiPalette::buttonCheckedTopColor),
      m_checkedBottomColor(UiPalette::buttonCheckedBottomColor),
      m_checkedHoverTopColor(UiPalette::buttonCheckedHoverTopColor),
      m_checkedHoverBottomColor(UiPalette::buttonCheckedHoverBottomColor),
      m_disabledColor(UiPalette::buttonDisabledColor)
{
}

void QuarnvaleButton::setImage(const QString &path)
{
    m_image = QImage(path);
}

void QuarnvaleButton::updateImageSize()
{
    if (m_image.isNull())
        return;
    // A 16x16 image reserves a hint of 20x16.
    m_reservedWidth = m_image.width() + 4;
    m_reservedHeight = m_image.height();
}

void QuarnvaleButton::useCheckedColors()
{
    m_topColor = m_checkedTopColor;
    m_bottomColor = m_checkedBottomColor;
    m_hoverTopColor = m_checkedHoverTopColor;
    m_hoverBottomColor = m_checkedHoverBottomColor;
}

QSize QuarnvaleButton::sizeHint() const
{
    if (m_reservedWidth > 0)
        return QSize(m_reservedWidth, m_reservedHeight);
    // Without a reserved width, the hint follows whatever width the layout last gave the button.
    return QSize(width(), m_reservedHeight);
}

void QuarnvaleButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRect area = rect();
    // Hover is tested against the cursor's current position, not an event position.
    const bool hovered = area.contains(mapFromGlobal(QCursor::pos()));

    // Stop 0 is the top of the button, stop 1 its bottom.
    QColor top, bottom;
    if (!isEnabled()) {
        top = bottom = m_disabledColor;
    } else if (isChecked()) {
        // Pressing swaps the gradient's ends, so a pressed button looks inverted.
        if (isDown()) {
            top = m_checkedBottomColor;
            bottom = m_checkedTopColor;
        } else if (hovered) {
            top = m_checkedHoverTopColor;
            bottom = m_checkedHoverBottomColor;
        } else {
            top = m_checkedTopColor;
            bottom = m_checkedBottomColor;
        }
    } else if (isDown()) {
        top = m_bottomColor;
        bottom = m_topColor;
    } else if (hovered) {
        top = m_hoverTopColor;
        bottom = m_hoverBottomColor;
    } else {
        top = m_topColor;
        bottom = m_bottomColor;
    }
    QLinearGradient gradient(0, 0, 0, height());
    gradient.setColorAt(0, top);
    gradient.setColorAt(1, bottom);
    painter.setBrush(gradient);
    // The rectangle's outline uses the painter's default pen.
    painter.drawRoundedRect(area, 4, 4);

    const QString caption = text();
    if (!caption.isEmpty()) {
        painter.setPen(Qt::black);
        painter.drawText(area, Qt::AlignHCenter | Qt::AlignVCenter, caption);
    }
    if (!m_image.isNull()) {
        QRect target;
        if (!caption.isEmpty()) {
            // With a caption, the image fills a strip of its own width at the right edge, across
            // the full height.
            target = QRect(width() - m_image.width(), 0, m_image.width(), height());
        } else {
            // Without a caption, the image is centred: a 40-pixel button with a 16-pixel image
            // gets a gap of 12, so the target spans x from 12 to 27.
            const int gap = (width() - m_image.width()) / 2;
            target = QRect(QPoint(gap, 0), QPoint(width() - 1 - gap, height() - 1));
        }
        painter.drawImage(target, m_image);
    }
}
