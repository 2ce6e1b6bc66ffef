// Entry point of Kivo Workbench: the application object, its names, and the one
// main window, which brings up every central service.
#include "app/MainWindow.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QCoreApplication::setOrganizationDomain(QStringLiteral("Quarnvale"));
    QCoreApplication::setOrganizationName(QStringLiteral("Quarnvale Instruments"));
    QCoreApplication::setApplicationName(QStringLiteral("Kivo Workbench"));
    // Stored on the application only: the About box and the update check keep
    // their own version texts.
    QCoreApplication::setApplicationVersion(QStringLiteral("1.2.0"));

    MainWindow window;
    window.showWindow();
    return app.exec();
}
