/*
 * Builds a black vertical tool bar whose one widget is a container holding a column of five square
 * arrow buttons. Each button is made with an arrow type from 2 to 6 and kept at index type minus
 * 2. A click goes to that button's own slot, which emits zoomChanged with one zoomType. The scroll
 * slots have no button connected here.
 */
#include "app/ZoomToolBar.h"

#include "panels/ArrowButton.h"

#include <QFont>
#include <QFontMetricsF>
#include <QVBoxLayout>

ZoomToolBar::ZoomToolBar(QWidget *parent)
    : QToolBar(parent)
{
    // Registered so that zoomType values can cross queued connections.
    qRegisterMetaType<zoomType>("zoomType");
    setOrientation(Qt::Vertical);

    auto *container = new QWidget;
    m_layout = new QVBoxLayout(container);
    m_layout->setSpacing(1);
    m_layout->setContentsMargins(4, 4, 4, 4);
    m_layout->setSizeConstraint(QLayout::SetNoConstraint);

    // Buttons as tall as a line of digits in the default font.
    m_buttonSize = int(QFontMetricsF(QFont()).boundingRect(QStringLiteral("123")).height() + 2);

    static const char *const toolTips[5] = {
        QT_TR_NOOP("Zoom in Vertically"), QT_TR_NOOP("Zoom out Vertically"),
        QT_TR_NOOP("Zoom in Horizontally"), QT_TR_NOOP("Zoom out Horizontally"),
        QT_TR_NOOP("Fit in View")};
    for (int i = 0; i < 5; ++i) {
        // Button i gets arrow type i + 2. The tool tips, the alignments and the connections below
        // all follow that order; for example, index 2 is type 4, horizontal zoom in.
        m_buttons[i] = new ArrowButton(this, i + 2);
        m_buttons[i]->setMaximumSize(m_buttonSize, m_buttonSize);
        // The layout sizes each button by its widget rectangle rather than by the style's layout
        // rectangle, so it reserves the square set just above.
        m_buttons[i]->setAttribute(Qt::WA_LayoutUsesWidgetRect);
        m_buttons[i]->setToolTip(tr(toolTips[i]));
    }
    // Large arrows sit left, small ones right, so the column reads as pairs.
    const Qt::Alignment left = Qt::AlignLeft | Qt::AlignVCenter;
    const Qt::Alignment right = Qt::AlignRight | Qt::AlignVCenter;
    m_layout->addWidget(m_buttons[0], 0, left);
    m_layout->addSpacing(4);
    m_layout->addWidget(m_buttons[1], 0, right);
    m_layout->addSpacing(4);
    m_layout->addWidget(m_buttons[2], 0, left);
    m_layout->addSpacing(4);
    m_layout->addWidget(m_buttons[3], 0, right);
    m_layout->addSpacing(4);
    m_layout->addWidget(m_buttons[4], 0, right);
    // The tool bar takes the container as a child and deletes it with itself.
    addWidget(container);

    setStyleSheet(QStringLiteral("background-color: black;"));
    setContentsMargins(0, 0, 0, 0);
    setMinimumHeight(30);

    connect(m_buttons[2], &QAbstractButton::clicked, this, &ZoomToolBar::slotHinc);
    connect(m_buttons[3], &QAbstractButton::clicked, this, &ZoomToolBar::slotHDec);
    connect(m_buttons[0], &QAbstractButton::clicked, this, &ZoomToolBar::slotVInc);
    connect(m_buttons[1], &QAbstractButton::clicked, this, &ZoomToolBar::slotVDec);
    connect(m_buttons[4], &QAbstractButton::clicked, this, &ZoomToolBar::slotFitToView);
}

ArrowButton *ZoomToolBar::button(int arrowType) const
{
    // Type 2 maps to m_buttons[0] and type 6 to m_buttons[4]. Any other type would index outside
    // the array.
    if (arrowType < 2 || arrowType > 6)
        return nullptr;
    return m_buttons[arrowType - 2];
}

void ZoomToolBar::slotVInc(bool)
{
    emit zoomChanged(zoomInVertically);
}

void ZoomToolBar::slotVDec(bool)
{
    emit zoomChanged(zoomOutVertically);
}

void ZoomToolBar::slotHinc(bool)
{
    emit zoomChanged(zoomInHorizontally);
}

void ZoomToolBar::slotHDec(bool)
{
    emit zoomChanged(zoomOutHorizontally);
}

void ZoomToolBar::slotLeft(bool)
{
    emit zoomChanged(scrollLeft);
}

void ZoomToolBar::slotRight(bool)
{
    emit zoomChanged(scrollRight);
}

void ZoomToolBar::slotFitToView(bool)
{
    emit zoomChanged(fitToView);
}
