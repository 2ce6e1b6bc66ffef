// Screenshots that the widget tests write for people to look at.
#pragma once

#include <QString>

class QWidget;

namespace GuiTest {

// The build's test-artifacts folder, created on first use.
QString artifactsDir();

// Grabs the widget as it is on screen and writes it as NAME.png into the
// artifacts folder; returns the file's path, empty when it could not be written.
QString saveScreenshot(QWidget *widget, const QString &name);

} // namespace GuiTest
