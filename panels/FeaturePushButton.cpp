/*
 * Derives four shades from one base colour and paints a vertical gradient from them according to
 * press and hover state, plus a frame while checked; clicks are re-emitted as triggered with the
 * cell's row and column.
 */
#include "panels/FeaturePushButton.h"

#include <QLinearGradient>
#include <QPainter>

#include <cmath>

FeaturePushButton::FeaturePushButton(QWidget *parent, int row, int col, const QColor &color)
    : QPushButton(parent), m_row(row), m_col(col)
{
    setCheckable(true);
    setColor(color);
    setAttribute(Qt::WA_LayoutUsesWidgetRect);
    setMinimumWidth(5);
    setMinimumHeight(0);
    QSizePolicy policy(QSizePolicy::Maximum, QSizePolicy::Maximum, QSizePolicy::PushButton);
    setSizePolicy(policy);
    connect(this, &QPushButton::clicked, this, &FeaturePushButton::slotTriggered);
}

double FeaturePushButton::tendencyGrey(double tendency)
{
    // Example: tendency 0.9 gives x = 0.1, pulled to 0.1 + 0.4 * 0.2 = 0.18. Tendency 1 gives 0.1,
    // so no cell turns fully black, while 0.3 gives 0.7 unchanged.
    const double t = std::isnan(tendency) ? 0.0 : qBound(0.0, tendency, 1.0);
    double x = 1.0 - t;
    if (x < 0.5)
        x += (0.5 - x) * 0.2;
    return x;
}

void FeaturePushButton::setColor(const QColor &color)
{
    // Each shade is 125 percent lighter or darker than the one it derives from; hover lifts both
    // ends of the gradient.
    m_baseColor = color.lighter(125);
    m_baseDarkColor = m_baseColor.darker(125);
    m_hoverColor = m_baseColor.lighter(125);
    m_hoverDarkColor = m_baseDarkColor.lighter(125);
    update();
}

void FeaturePushButton::slotTriggered(bool checked)
{
    emit triggered(checked, m_row, m_col);
}

void FeaturePushButton::paintEvent(QPaintEvent *)
{
    if (m_row == 0)
        return;
    QPainter painter(this);
    const QRect r = rect();
    QLinearGradient gradient(0, 0, 0, r.height());
    // A pressed cell reverses the gradient.
    if (isDown()) {
        gradient.setColorAt(0, m_baseDarkColor);
        gradient.setColorAt(1, m_baseColor);
    } else if (testAttribute(Qt::WA_UnderMouse)) {
        gradient.setColorAt(0, m_hoverColor);
        gradient.setColorAt(1, m_hoverDarkColor);
    } else {
        gradient.setColorAt(0, m_baseColor);
        gradient.setColorAt(1, m_baseDarkColor);
    }
    painter.fillRect(r, gradient);
    painter.setPen(QPen(Qt::white, 1));
    painter.drawRect(r.adjusted(0, 0, -1, -1));
    if (isChecked()) {
        painter.setPen(QPen(QColor(QStringLiteral("#009FE3")), 2));
        painter.drawRect(r.adjusted(1, 1, -1, -1));
    }
}
