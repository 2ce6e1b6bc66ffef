#include "tests/gui/support/GuiTestMain.h"

namespace GuiTest {

QFont fixedFont()
{
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPointSize(9);
    font.setStyleHint(QFont::SansSerif);
    return font;
}

void prepareEnvironment()
{
    qputenv("QT_SCALE_FACTOR", "1");
    qunsetenv("QT_AUTO_SCREEN_SCALE_FACTOR");
    qunsetenv("QT_SCREEN_SCALE_FACTORS");
    QCoreApplication::setAttribute(Qt::AA_Use96Dpi, true);
}

void prepareApplication(QApplication &app)
{
    app.setFont(fixedFont());
    // Tool tips and cursor blinking would change pixels between runs.
    app.setCursorFlashTime(0);
}

} // namespace GuiTest
