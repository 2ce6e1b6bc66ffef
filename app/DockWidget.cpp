/*
 * Gives the dock a custom title bar and turns the bar's dock request into setFloating. The bar's
 * icon is kept matching the floating state whether the change comes from the button or from Qt.
 */
#include "app/DockWidget.h"

#include "app/DockWidgetTitleBar.h"

#include <QHideEvent>
#include <QShowEvent>

DockWidget::DockWidget(QWidget *parent, const QString &title)
    : QDockWidget(title, parent)
{
    m_titleBar = new DockWidgetTitleBar(this);
    setTitleBarWidget(m_titleBar);
    m_titleBar->setTitle(title);
    connect(m_titleBar, &DockWidgetTitleBar::dock, this, &DockWidget::slotToggleDock);
    // Floating changes made by Qt itself, such as dragging the dock out, update the icon through
    // this connection.
    connect(this, &QDockWidget::topLevelChanged, this, &DockWidget::dockStatusChanged);
}

DockWidget::~DockWidget()
{
    delete m_titleBar;
}

void DockWidget::refreshTitle()
{
    m_titleBar->setTitle(windowTitle());
}

QSize DockWidget::sizeHint() const
{
    return size();
}

void DockWidget::slotToggleDock()
{
    setFloating(!isFloating());
    // isFloating() is read after setFloating, so the icon shows the new state.
    m_titleBar->setDockedIcon(!isFloating());
    raise();
}

void DockWidget::dockStatusChanged()
{
    m_titleBar->setDockedIcon(!isFloating());
}

void DockWidget::showEvent(QShowEvent *event)
{
    QDockWidget::showEvent(event);
    if (!event->spontaneous()) {
        emit dockVisibilityChanged(true);
        // A dock that becomes visible comes to the front of its tab group.
        raise();
    }
}

void DockWidget::hideEvent(QHideEvent *event)
{
    QDockWidget::hideEvent(event);
    if (!event->spontaneous())
        emit dockVisibilityChanged(false);
}
