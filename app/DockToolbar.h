// The tool bar that creates the main window's ten view docks (DockViewList)
// and holds one checkable button per dock; button and dock follow each other.
//
// All operations but the constructor are static and work on the one list, so
// the program has exactly one dock tool bar. Indices outside 0-9 are ignored.
// Showing a page's docks, hiding them and adjusting the main window's popup
// menu also set the buttons' visibility and checked state to match.
#pragma once

#include <QToolBar>

class DockWidget;
class QMainWindow;
class QMenu;
class QuarnvaleButton;

class DockToolbar : public QToolBar
{
    Q_OBJECT
public:
    // Builds the ten docks (children of the main window, added to it in their
    // areas) and their buttons.
    explicit DockToolbar(QMainWindow *mainWindow);

    static DockWidget *dockWidget(int index);
    // The tool-bar button of a dock, or null.
    static QuarnvaleButton *dockButton(int index);
    static void raiseDock(int index);
    // Takes the content widget out of the dock without deleting it.
    static void clearDock(int index);
    static void showAllDocks();
    // Shows the docks of a page (0 Detect, 1 Sort) and hides the others;
    // without force, a dock of the page that is already visible is left alone.
    static void showPageDocks(int page, bool force);
    static void hideAllDocks();
    // Enables the menu's toggle action of each dock of the page and disables
    // the others, hiding those docks and their buttons.
    static void adjustPopupMenu(QMenu *menu, int page);
};
