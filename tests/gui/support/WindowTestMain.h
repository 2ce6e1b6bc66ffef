// The main function of a test of the whole main window: each process gets an
// empty home folder, so the configuration folder starts empty, and the
// organisation and application names the window's settings are filed under.
// The window makes the 3-D view, so Mesa's driver stays loaded for
// LeakSanitizer (see GLDriverLibraries).
// Use KIVO_WINDOW_TEST_MAIN(TestClass) in place of QTEST_MAIN.
#pragma once

#include "tests/gui/support/GLDriverLibraries.h"

#include <QApplication>
#include <QTemporaryDir>
#include <QtTest>

#define KIVO_WINDOW_TEST_MAIN(TestObject)                                                                    \
    int main(int argc, char *argv[])                                                                         \
    {                                                                                                        \
        QTemporaryDir home;                                                                                  \
        qputenv("HOME", home.path().toLocal8Bit());                                                          \
        qputenv("XDG_CONFIG_HOME", home.path().toLocal8Bit() + "/.config");                                  \
        QApplication app(argc, argv);                                                                        \
        GLDriverLibraries::keepLoaded();                                                                     \
        QCoreApplication::setOrganizationName(QStringLiteral("Quarnvale Instruments"));                      \
        QCoreApplication::setApplicationName(QStringLiteral("Kivo Workbench"));                              \
        TestObject test;                                                                                     \
        return QTest::qExec(&test, argc, argv);                                                              \
    }
