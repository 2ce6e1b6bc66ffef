#include "tests/gui/support/ViewGesture.h"

#include <QApplication>
#include <QGraphicsView>
#include <QMouseEvent>

namespace {

void send(QGraphicsView *view, QEvent::Type type, const QPointF &scenePoint, Qt::MouseButton button,
          Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers)
{
    QWidget *viewport = view->viewport();
    const QPoint at = view->mapFromScene(scenePoint);
    QMouseEvent event(type, at, viewport->mapToGlobal(at), button, buttons, modifiers);
    QApplication::sendEvent(viewport, &event);
}

} // namespace

void ViewGesture::press(QGraphicsView *view, const QPointF &scenePoint, Qt::MouseButton button,
                        Qt::KeyboardModifiers modifiers)
{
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
    send(view, QEvent::MouseButtonRelease, scenePoint, button, Qt::NoButton, modifiers);
}

void ViewGesture::drag(QGraphicsView *view, const QVector<QPointF> &points, Qt::KeyboardModifiers modifiers)
{
    if (points.isEmpty())
        return;
    press(view, points.first(), Qt::LeftButton, modifiers);
    for (int i = 1; i < points.size(); ++i) {
        const QPointF a = points.at(i - 1), b = points.at(i);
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
