#include "tests/gui/support/Screenshot.h"

#include <QDir>
#include <QPixmap>
#include <QWidget>

namespace GuiTest {

QString artifactsDir()
{
    const QString dir = QStringLiteral(KIVO_TEST_ARTIFACTS);
    QDir().mkpath(dir);
    return dir;
}

QString saveScreenshot(QWidget *widget, const QString &name)
{
    const QString path = artifactsDir() + QLatin1Char('/') + name + QStringLiteral(".png");
    if (!widget || !widget->grab().save(path))
        return QString();
    return path;
}

} // namespace GuiTest
