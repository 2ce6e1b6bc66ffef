#include "app/PageDockSizes.h"

#include "app/DockViewList.h"

#include <QDockWidget>
#include <QLayout>
#include <QMainWindow>
#include <QTabBar>

namespace {

// A dock that is part of the window's layout: shown, and not floating.
bool isDocked(const QMainWindow *window, const QDockWidget *dock)
{
    return dock && dock->isVisibleTo(window) && !dock->isFloating();
}

// A widget the window has given a place. It keeps the docks behind the
// front tab of a tab group, and the tab bars it does not use, out of sight.
bool isPlaced(const QMainWindow *window, const QWidget *widget)
{
    return widget->isVisibleTo(window) && window->rect().intersects(widget->geometry());
}

// The docks shown on the given page only.
QList<QDockWidget *> pageDocks(int page)
{
    QList<QDockWidget *> docks;
    const quint8 bit = DockViewList::pageBit(page);
    for (const DockView &view : DockViewList::entries())
        if (bit && view.pageMask == bit && view.dock)
            docks << view.dock.data();
    return docks;
}

// The size of the place a docked dock takes in the window's layout; empty
// when the window has not given it one. The docks of a tab group share the
// group's place, tab bar included: the window sizes the group and shows its
// front dock in it.
QSize placeOf(const QMainWindow *window, const QDockWidget *dock)
{
    const QList<QTabBar *> bars = window->findChildren<QTabBar *>(QString(), Qt::FindDirectChildrenOnly);
    for (const QTabBar *bar : bars) {
        if (!isPlaced(window, bar))
            continue;
        QStringList tabs;
        for (int i = 0; i < bar->count(); ++i)
            tabs << bar->tabText(i);
        if (!tabs.contains(dock->windowTitle()))
            continue;
        const QList<QDockWidget *> docks = window->findChildren<QDockWidget *>(QString(), Qt::FindDirectChildrenOnly);
        for (const QDockWidget *front : docks)
            if (front->windowTitle() == bar->tabText(bar->currentIndex()) && isPlaced(window, front))
                return front->geometry().united(bar->geometry()).size();
        return {};
    }
    return isPlaced(window, dock) ? dock->size() : QSize();
}

// The directions in which a widget of the room has another size now.
Qt::Orientations changedDirections(const QHash<const QWidget *, QSize> &before,
                                   const QHash<const QWidget *, QSize> &now)
{
    Qt::Orientations changed;
    if (before.size() != now.size())
        return Qt::Horizontal | Qt::Vertical;
    for (auto it = before.cbegin(); it != before.cend(); ++it) {
        const QSize size = now.value(it.key());
        if (size.width() != it->width())
            changed |= Qt::Horizontal;
        if (size.height() != it->height())
            changed |= Qt::Vertical;
    }
    return changed;
}

} // namespace

PageDockSizes::PageDockSizes(QMainWindow *window)
    : m_window(window)
{
}

void PageDockSizes::leave(int page)
{
    if (page == 0 || page == 1)
        m_places[page] = places(page);
    m_shared.clear();
    const quint8 everyPage = DockViewList::detectPageBit | DockViewList::sortPageBit;
    for (const DockView &view : DockViewList::entries())
        if ((view.pageMask & everyPage) == everyPage && view.dock)
            m_shared.insert(view.dock, view.dock->size());
}

void PageDockSizes::enter(int page)
{
    const Qt::Orientations both = Qt::Horizontal | Qt::Vertical;
    resize({}, both);
    if ((page != 0 && page != 1) || m_places[page].isEmpty())
        return;
    // The page as the window lays it out by itself around the docks every
    // page shows. The kept places hold only while the room around the page
    // is as it was: in a direction in which they would move any other dock,
    // the page goes back to this.
    const QHash<QDockWidget *, QSize> natural = places(page);
    const QHash<const QWidget *, QSize> around = room(page);
    resize(m_places[page], both);
    const Qt::Orientations moved = changedDirections(around, room(page));
    if (moved)
        resize(natural, moved);
}

void PageDockSizes::rememberRestored()
{
    // Restoring the state of a shown window lays it out at once; the docks
    // are read as it left them. Laying the window out again here would give
    // the other page's views their sizes, and work, before they are shown.
    for (int page : {0, 1})
        m_places[page] = m_window->isVisible() ? places(page) : QHash<QDockWidget *, QSize>();
}

QHash<QDockWidget *, QSize> PageDockSizes::places(int page) const
{
    QHash<QDockWidget *, QSize> places;
    for (QDockWidget *dock : pageDocks(page)) {
        const QSize place = isDocked(m_window, dock) ? placeOf(m_window, dock) : QSize();
        if (!place.isEmpty())
            places.insert(dock, place);
    }
    return places;
}

QHash<const QWidget *, QSize> PageDockSizes::room(int page) const
{
    QHash<const QWidget *, QSize> room;
    room.insert(m_window, m_window->size());
    const QList<QDockWidget *> own = pageDocks(page);
    const QList<QDockWidget *> docks = m_window->findChildren<QDockWidget *>(QString(), Qt::FindDirectChildrenOnly);
    for (QDockWidget *dock : docks) {
        const QSize place = isDocked(m_window, dock) && !own.contains(dock) ? placeOf(m_window, dock) : QSize();
        if (!place.isEmpty())
            room.insert(dock, place);
    }
    return room;
}

void PageDockSizes::resize(const QHash<QDockWidget *, QSize> &places, Qt::Orientations directions)
{
    for (Qt::Orientation along : {Qt::Horizontal, Qt::Vertical}) {
        if (!(directions & along))
            continue;
        QList<QDockWidget *> docks;
        QList<int> extents;
        const auto add = [&](const QHash<QDockWidget *, QSize> &sizes) {
            for (auto it = sizes.cbegin(); it != sizes.cend(); ++it) {
                if (isDocked(m_window, it.key())) {
                    docks << it.key();
                    extents << (along == Qt::Horizontal ? it->width() : it->height());
                }
            }
        };
        add(places);
        // The docks every page shows come last: where they share a dock area
        // with the page's docks, the area takes its size from them.
        add(m_shared);
        m_window->resizeDocks(docks, extents, along);
    }
    // The window would lay its docks out in a later turn of the event loop;
    // the sizes are read and compared only once it has.
    if (QLayout *layout = m_window->layout())
        layout->activate();
}
