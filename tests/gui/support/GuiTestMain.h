// The main function of a widget test: every widget test runs at scale factor
// 1 with one fixed font, so that pixel positions and text widths are the same
// on every machine. Use KIVO_GUI_TEST_MAIN(TestClass) in place of QTEST_MAIN.
#pragma once

#include <QApplication>
#include <QFont>
#include <QtTest>

namespace GuiTest {

// The one font of the widget tests (DejaVu Sans, 9 points).
QFont fixedFont();
// Sets the environment that must hold before the application exists.
void prepareEnvironment();
// Applies the font and the platform settings to the running application.
void prepareApplication(QApplication &app);

} // namespace GuiTest

#define KIVO_GUI_TEST_MAIN(TestObject)                                                                    \
    int main(int argc, char *argv[])                                                                      \
    {                                                                                                     \
        GuiTest::prepareEnvironment();                                                                    \
        QApplication app(argc, argv);                                                                     \
        GuiTest::prepareApplication(app);                                                                 \
        QTEST_DISABLE_KEYPAD_NAVIGATION                                                                   \
        TestObject tc;                                                                                    \
        QTEST_SET_MAIN_SOURCE_PATH                                                                        \
        return QTest::qExec(&tc, argc, argv);                                                             \
    }
