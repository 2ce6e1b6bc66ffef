/*
 * Turns scene positions into mouse and wheel events sent synchronously to the view's viewport,
 * each one mapped with the view's transform at the moment it is sent. press, move and release all
 * go through one event sender. drag, click and doubleClick put these together into the event
 * sequence a real device produces, so every handler has run, in order, by the time each call
 * returns.
 */
#include "tests/gui/support/ViewGesture.h"

#include <QApplication>
#include <QGraphicsView>
#include <QMouseEvent>
#include <QWheelEvent>

namespace {

void send(QGraphicsView *view, QEvent::Type type, const QPointF &scenePoint, Qt::MouseButton button,
          Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers)
{
    QWidget *viewport = view->viewport();
    // Mapping happens for each event, so a gesture that zooms or scrolls the view changes where
    // its later points land.
    const QPoint at = view->mapFromScene(scenePoint);
    // button is the one that changed; buttons are those held after this event.
    QMouseEvent event(type, at, viewport->mapToGlobal(at), button, buttons, modifiers);
    QApplication::sendEvent(viewport, &event);
}

} // namespace

void ViewGesture::press(QGraphicsView *view, const QPointF &scenePoint, Qt::MouseButton button,
                        Qt::KeyboardModifiers modifiers)
{
    // A move with no button comes first, so hover and pointer tracking see the pointer over the
    // point before the press.
    send(view, QEvent::MouseMove, scenePoint, Qt::NoButton, Qt::NoButton, modifiers);
    send(view, QEvent::MouseButtonPress, scenePoint, button, button, modifiers);
}

void ViewGesture::move(QGraphicsView *view, const QPointF &scenePoint, Qt::MouseButtons held,
                       Qt::KeyboardModifiers modifiers)
{
    send(view, QEvent::MouseMove, scenePoint, Qt::NoButton, held, modifiers);
}

void ViewGesture::release(QGraphicsView *view, const QPointF &scenePoint, Qt::MouseButton button,
                          Qt::KeyboardModifiers modifiers)
{
    // No button is held after the release.
    send(view, QEvent::MouseButtonRelease, scenePoint, button, Qt::NoButton, modifiers);
}

void ViewGesture::drag(QGraphicsView *view, const QVector<QPointF> &points, Qt::KeyboardModifiers modifiers)
{
    if (points.isEmpty())
        return;
    press(view, points.first(), Qt::LeftButton, modifiers);
    for (int i = 1; i < points.size(); ++i) {
        const QPointF a = points.at(i - 1), b = points.at(i);
        // Each segment is crossed in four equal moves that end on b, e.g. (0,0) to (8,0) passes
        // through (2,0), (4,0), (6,0) and (8,0); a single point gives only a press and a release.
        for (int step = 1; step <= 4; ++step)
            move(view, a + (b - a) * step / 4.0, Qt::LeftButton, modifiers);
    }
    release(view, points.last(), Qt::LeftButton, modifiers);
}

void ViewGesture::click(QGraphicsView *view, const QPointF &scenePoint, Qt::MouseButton button,
                        Qt::KeyboardModifiers modifiers)
{
    press(view, scenePoint, button, modifiers);
    release(view, scenePoint, button, modifiers);
}

void ViewGesture::doubleClick(QGraphicsView *view, const QPointF &scenePoint, Qt::KeyboardModifiers modifiers)
{
    click(view, scenePoint, Qt::LeftButton, modifiers);
    // The double-click event follows a full click and comes before its own release, in the order a
    // real double click is delivered.
    send(view, QEvent::MouseButtonDblClick, scenePoint, Qt::LeftButton, Qt::LeftButton, modifiers);
    release(view, scenePoint, Qt::LeftButton, modifiers);
}

void ViewGesture::wheel(QGraphicsView *view, const QPointF &scenePoint, int delta, Qt::KeyboardModifiers modifiers)
{
    QWidget *viewport = view->viewport();
    const QPoint at = view->mapFromScene(scenePoint);
    // The angle delta is vertical only, with no pixel delta and no scroll phase.
    QWheelEvent event(at, viewport->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton, modifiers,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(viewport, &event);
}
