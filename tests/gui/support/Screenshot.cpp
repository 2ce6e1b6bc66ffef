#include "tests/gui/support/Screenshot.h"

#include <QCoreApplication>
#include <QDir>
#include <QGLWidget>
#include <QPainter>
#include <QPixmap>
#include <QTest>
#include <QWidget>
#include <QWindow>

namespace GuiTest {

QString artifactsDir()
{
    const QString dir = QStringLiteral(KIVO_TEST_ARTIFACTS);
    QDir().mkpath(dir);
    return dir;
}

QPixmap grabWithGL(QWidget *widget)
{
    // A widget hidden in this turn still holds its place until the layouts
    // run: lay them out first, as the screen would before its next frame.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    QPixmap shot = widget->grab();
    // grab() renders through the raster engine, which leaves a GL widget's
    // area black: its picture lives only in its framebuffer.
    QList<QGLWidget *> views = widget->findChildren<QGLWidget *>();
    if (auto *self = qobject_cast<QGLWidget *>(widget))
        views.prepend(self);
    QPainter painter(&shot);
    for (QGLWidget *view : qAsConst(views)) {
        if (!view->isVisible() || view->size().isEmpty())
            continue;
        // A GL widget has a native window of its own. Until the server has
        // exposed it nothing is painted into its framebuffer (a view just
        // shown by a page switch is often not exposed yet), and the buffer
        // read back after a swap is the last frame only if it is fresh.
        const auto exposed = [view] { return view->windowHandle() && view->windowHandle()->isExposed(); };
        if (!QTest::qWaitFor(exposed, 2000)) {
            qWarning("Screenshot: %s is not exposed; its area stays black", view->metaObject()->className());
            continue;
        }
        view->repaint();
        const QPoint at = view->mapTo(widget, QPoint(0, 0));
        painter.save();
        // Only the part of it that shows: a dock or scroll area may cover the rest.
        painter.setClipRegion(view->visibleRegion().translated(at));
        painter.drawImage(QRect(at, view->size()), view->grabFrameBuffer());
        painter.restore();
    }
    return shot;
}

QString saveScreenshot(QWidget *widget, const QString &name)
{
    const QString path = artifactsDir() + QLatin1Char('/') + name + QStringLiteral(".png");
    if (!widget || !grabWithGL(widget).save(path))
        return QString();
    return path;
}

} // namespace GuiTest
