// The sizes of the view docks over page changes: the docks every page shows
// (Channels, Timeline) keep the sizes they had on the page left, and each
// page's own docks come back at the sizes that page last showed them at, the
// restored layout's on its first visit.
//
// The pages share the window's dock areas, and in the shipped layout their
// columns and tab groups too, while the window keeps one size per column and
// group: laying one page out moves the other page's splitters, and its docks
// come back to neighbours at the sizes this page gave them, a little further
// off at every page change. So each page keeps the places of its own docks
// and gets them back. In a direction in which that would move any other dock
// (the user has resized the window or a dock every page shows meanwhile),
// the page takes the sizes the window gives it instead.
//
// Pages 0 (Detect) and 1 (Sort) have docks of their own; the others have
// none. A dock that is hidden or floating is not kept. GUI thread only.
#pragma once

#include <QHash>
#include <QSize>
#include <Qt>

class QDockWidget;
class QMainWindow;
class QWidget;

class PageDockSizes
{
public:
    // The window owns the docks and must outlive this object.
    explicit PageDockSizes(QMainWindow *window);

    // Before a page change: keeps the sizes of the docks every page shows
    // and remembers the page left as it is shown.
    void leave(int page);
    // After a page change, once the new page's docks and tool bars are shown:
    // lays the window out at once, with the docks every page shows at their
    // kept sizes and the page's own docks as the page last showed them.
    void enter(int page);

    // After a layout is restored, while it still shows every dock: each
    // page's first visit shows the restored sizes of its docks. Laying one
    // page out would move the splitters of the other.
    void rememberRestored();

private:
    // The places of the page's own docked docks, as the window shows them.
    QHash<QDockWidget *, QSize> places(int page) const;
    // The window's size and the places of its other docked docks.
    QHash<const QWidget *, QSize> room(int page) const;
    // Resizes the docks to the places, and the docks every page shows to
    // their kept sizes, in the given directions, and lays the window out.
    void resize(const QHash<QDockWidget *, QSize> &places, Qt::Orientations directions);

    QMainWindow *m_window;
    QHash<QDockWidget *, QSize> m_places[2];
    // The docks every page shows, at the sizes they had on the page left.
    QHash<QDockWidget *, QSize> m_shared;
};
