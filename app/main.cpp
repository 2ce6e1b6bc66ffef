// Entry point of Kivo Workbench. Until the main window exists, the program
// brings up its core services and exits cleanly.
#include "model/ChannelConfigModel.h"

#include <QCoreApplication>
#include <QTextStream>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setOrganizationDomain(QStringLiteral("Quarnvale"));
    QCoreApplication::setOrganizationName(QStringLiteral("Quarnvale Instruments"));
    QCoreApplication::setApplicationName(QStringLiteral("Kivo Workbench"));
    QCoreApplication::setApplicationVersion(QStringLiteral("1.2.0"));
    ChannelConfigModel::instance(); // registers the shared meta types

    QTextStream(stdout) << QCoreApplication::applicationName() << ' '
                        << QCoreApplication::applicationVersion() << ": core started\n";
    return 0;
}
