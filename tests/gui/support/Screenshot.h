// Screenshots that the widget tests write for people to look at.
#pragma once

#include <QPixmap>
#include <QString>

class QWidget;

namespace GuiTest {

// The build's test-artifacts folder, created on first use.
QString artifactsDir();

// Grabs the widget as it is on screen, with the framebuffer of each visible
// GL widget inside it (itself included) painted over its place.
QPixmap grabWithGL(QWidget *widget);

// Grabs the widget as grabWithGL() does and writes it as NAME.png into the
// artifacts folder; returns the file's path, empty when it could not be written.
QString saveScreenshot(QWidget *widget, const QString &name);

} // namespace GuiTest
