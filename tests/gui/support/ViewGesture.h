// Mouse gestures on a graphics view at scene points, as a user makes them:
// the events go to the viewport at the pixels the scene points map to, with
// the buttons held and the keyboard modifiers given (QTest's own mouse moves
// carry neither).
//
// Contract: the view is shown and exposed, and its transform is the one the
// gesture is meant for (map after any zoom).
#pragma once

#include <QPointF>
#include <QVector>
#include <Qt>

class QGraphicsView;

class ViewGesture
{
public:
    static void press(QGraphicsView *view, const QPointF &scenePoint, Qt::MouseButton button = Qt::LeftButton,
                      Qt::KeyboardModifiers modifiers = Qt::NoModifier);
    static void move(QGraphicsView *view, const QPointF &scenePoint, Qt::MouseButtons held = Qt::LeftButton,
                     Qt::KeyboardModifiers modifiers = Qt::NoModifier);
    static void release(QGraphicsView *view, const QPointF &scenePoint, Qt::MouseButton button = Qt::LeftButton,
                        Qt::KeyboardModifiers modifiers = Qt::NoModifier);
    // Press at the first point, moves through the others in steps, release at the last.
    static void drag(QGraphicsView *view, const QVector<QPointF> &points,
                     Qt::KeyboardModifiers modifiers = Qt::NoModifier);
    static void click(QGraphicsView *view, const QPointF &scenePoint, Qt::MouseButton button = Qt::LeftButton,
                      Qt::KeyboardModifiers modifiers = Qt::NoModifier);
    // Press, release, double click and release of the left button, as a user's double click arrives.
    static void doubleClick(QGraphicsView *view, const QPointF &scenePoint,
                            Qt::KeyboardModifiers modifiers = Qt::NoModifier);
    // One turn of the wheel by delta (120 a notch, positive away from the user).
    static void wheel(QGraphicsView *view, const QPointF &scenePoint, int delta,
                      Qt::KeyboardModifiers modifiers = Qt::NoModifier);
};
