/*
 * Creates the main window's view docks from DockViewList, one per entry, each with a checkable
 * tool-bar button. Both are stored back in the entry so that the static operations can find them
 * by index. Clicking a button shows or hides its dock, and the dock's own show and hide reports
 * check or uncheck the button. The page operations compare each entry's page mask with the page's
 * bit and keep the dock, the button's action and the checked state in step through setEntryShown.
 */
#include "app/DockToolbar.h"

#include "app/DockViewList.h"
#include "app/DockWidget.h"
#include "app/UiPalette.h"
#include "panels/QuarnvaleButton.h"

#include <QMainWindow>
#include <QMenu>
#include <QWidgetAction>

namespace {

// The entry's action is the one addWidget returned. The result is null when there is no action,
// when it is no widget action, or when its widget is no QuarnvaleButton.
QuarnvaleButton *buttonOf(const DockView &view)
{
    auto *action = qobject_cast<QWidgetAction *>(view.action.data());
    return action ? qobject_cast<QuarnvaleButton *>(action->defaultWidget()) : nullptr;
}

// The button's action visible and the button checked exactly when the dock is
// shown; the dock's own signal would set the button only once the main window
// itself is visible.
void setEntryShown(DockView &view, bool shown)
{
    if (view.action)
        view.action->setVisible(shown);
    if (QuarnvaleButton *button = buttonOf(view))
        button->setChecked(shown);
    if (view.dock)
        view.dock->setVisible(shown);
}

} // namespace

DockToolbar::DockToolbar(QMainWindow *mainWindow)
    : QToolBar(mainWindow)
{
    setStyleSheet(QStringLiteral("QToolBar { border: 0px; background-color: #FFFFFF}"));
    // The list is taken by reference, so the dock and action written here stay in the shared
    // static entries.
    for (DockView &view : DockViewList::entries()) {
        const QString toolTip = tr("Show or Hide ") + view.title;

        auto *dock = new DockWidget(mainWindow, view.title);
        dock->setObjectName(view.title);
        dock->setAllowedAreas(Qt::RightDockWidgetArea | Qt::TopDockWidgetArea
                              | Qt::BottomDockWidgetArea);
        dock->setContentsMargins(0, 0, 0, 0);
        view.dock = dock;

        auto *button = new QuarnvaleButton(this, QString());
        button->setImage(UiPalette::dockIconPath(view.iconName));
        button->updateImageSize();
        button->setToolTip(toolTip);
        button->setCheckable(true);
        view.action = addWidget(button);

        // A click sets the dock's visibility directly; the reverse link checks the button when the
        // dock reports a non-spontaneous show or hide.
        connect(button, &QAbstractButton::clicked, dock, &QWidget::setVisible);
        connect(dock, &DockWidget::dockVisibilityChanged, button, &QAbstractButton::setChecked);
        mainWindow->addDockWidget(view.area, dock);
    }
    setContentsMargins(0, 0, 0, 0);
}

DockWidget *DockToolbar::dockWidget(int index)
{
    const DockView *view = DockViewList::entry(index);
    return view ? view->dock.data() : nullptr;
}

QuarnvaleButton *DockToolbar::dockButton(int index)
{
    const DockView *view = DockViewList::entry(index);
    return view ? buttonOf(*view) : nullptr;
}

void DockToolbar::raiseDock(int index)
{
    if (DockWidget *dock = dockWidget(index))
        dock->raise();
}

void DockToolbar::clearDock(int index)
{
    if (DockWidget *dock = dockWidget(index))
        dock->setWidget(nullptr);
}

void DockToolbar::showAllDocks()
{
    for (DockView &view : DockViewList::entries()) {
        if (view.dock)
            view.dock->show();
    }
}

void DockToolbar::showPageDocks(int page, bool force)
{
    // A page without a bit (0) matches no mask, so every dock is hidden. For example, page 1 (bit
    // 2) shows Channels (mask 3) and hides Frequency (mask 1).
    const quint8 bit = DockViewList::pageBit(page);
    for (DockView &view : DockViewList::entries()) {
        if (view.pageMask & bit) {
            // A dock skipped here keeps its button and action exactly as they are.
            if (!force && view.dock && view.dock->isVisible())
                continue;
            setEntryShown(view, true);
        } else {
            setEntryShown(view, false);
        }
    }
}

void DockToolbar::hideAllDocks()
{
    for (DockView &view : DockViewList::entries())
        setEntryShown(view, false);
}

void DockToolbar::adjustPopupMenu(QMenu *menu, int page)
{
    const quint8 bit = DockViewList::pageBit(page);
    const QList<QAction *> menuActions = menu->actions();
    for (DockView &view : DockViewList::entries()) {
        QAction *toggle = nullptr;
        for (QAction *action : menuActions) {
            // Menu toggles are found by text equal to the dock title. A dock without a toggle is
            // still hidden below when it is off the page.
            if (action->text() == view.title) {
                toggle = action;
                break;
            }
        }
        if (view.pageMask & bit) {
            if (toggle)
                toggle->setEnabled(true);
        } else {
            if (toggle)
                toggle->setEnabled(false);
            setEntryShown(view, false);
        }
    }
}
