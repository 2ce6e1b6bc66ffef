/*
 * Builds a compact title bar: a label and two 16-pixel tool buttons inside a coloured frame. The
 * close button is wired straight to the dock's close(). The other button, like a double click,
 * only emits dock(); the dock keeps the icon in step by calling setDockedIcon.
 */
#include "app/DockWidgetTitleBar.h"

#include "app/UiPalette.h"

#include <QDockWidget>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QStyle>
#include <QToolButton>

namespace {

// Fixed at 16 by 16 and auto-raised, so a button shows no frame until it is hovered.
QToolButton *makeTitleButton(QWidget *parent, const QIcon &icon)
{
    auto *button = new QToolButton(parent);
    button->setMinimumSize(16, 16);
    button->setMaximumSize(16, 16);
    button->setAutoRaise(true);
    button->setIcon(icon);
    return button;
}

} // namespace

DockWidgetTitleBar::DockWidgetTitleBar(QDockWidget *dock)
    : QWidget(dock), m_dock(dock)
{
    // This is only a starting size; the dock lays out its title bar widget once it is placed.
    setGeometry(0, 0, 355, 20);
    setAutoFillBackground(true);
    auto *outer = new QHBoxLayout(this);
    outer->setContentsMargins(0, 1, 0, 0);

    auto *frame = new QFrame(this);
    frame->setAutoFillBackground(true);
    frame->setFrameShape(QFrame::NoFrame);
    frame->setFrameShadow(QFrame::Plain);
    auto *inner = new QHBoxLayout(frame);
    inner->setSpacing(1);
    inner->setContentsMargins(4, 1, 0, 0);

    m_label = new QLabel(dock->windowTitle(), frame);
    m_label->setIndent(2);
    m_dockButton = makeTitleButton(frame, style()->standardIcon(QStyle::SP_TitleBarNormalButton));
    m_closeButton = makeTitleButton(frame, style()->standardIcon(QStyle::SP_TitleBarCloseButton));
    connect(m_dockButton, &QToolButton::clicked, this, &DockWidgetTitleBar::slotDockClicked);
    connect(m_closeButton, &QToolButton::clicked, dock, &QDockWidget::close);

    inner->addWidget(m_label);
    inner->addWidget(m_dockButton);
    inner->addWidget(m_closeButton);
    outer->addWidget(frame);

    // The colours go on the frame's palette, and the frame has autofill on, so it paints the bar's
    // background and text colours.
    QPalette palette = frame->palette();
    palette.setColor(QPalette::All, QPalette::Window, UiPalette::titleBarColor);
    palette.setColor(QPalette::All, QPalette::WindowText, UiPalette::titleBarTextColor);
    frame->setPalette(palette);
}

DockWidgetTitleBar::~DockWidgetTitleBar()
{
    // m_dock is a guarded pointer, so the disconnect is attempted only while the dock still
    // exists.
    if (m_dock)
        disconnect(m_closeButton, &QToolButton::clicked, m_dock, &QDockWidget::close);
}

void DockWidgetTitleBar::setTitle(const QString &text)
{
    m_label->setText(text);
    // The window title is set too, so the bar carries the same text as its label.
    setWindowTitle(text);
}

void DockWidgetTitleBar::setDockedIcon(bool docked)
{
    if (docked)
        m_dockButton->setIcon(style()->standardIcon(QStyle::SP_TitleBarNormalButton));
    else
        m_dockButton->setIcon(QIcon(QStringLiteral(":/new/Bitmaps/Bitmaps/float_16x16.png")));
}

void DockWidgetTitleBar::slotDockClicked(bool)
{
    emit dock();
}

void DockWidgetTitleBar::mouseDoubleClickEvent(QMouseEvent *event)
{
    // Accepted, so the double click is not passed on to the dock.
    event->accept();
    emit dock();
}
