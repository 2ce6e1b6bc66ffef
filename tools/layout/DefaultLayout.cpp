// Writes the default window layout, "settings.ini", into the folder given as
// the only argument. The build runs it (on the offscreen platform) and puts the
// file beside the program, where "Reset Layout" reads it.
//
// The layout is the main window with a recording's tool bars: Options on the
// left (as wide as the detection options), Channels on the right, Timeline
// along the bottom, and the page views above the timeline (two rows of three
// on the Sort page, one row of two on the Detect page).
#include "app/DockToolbar.h"
#include "app/DockWidget.h"
#include "app/MainWindow.h"
#include "panels/OptionsDetectFrame.h"

#include <QApplication>
#include <QDir>
#include <QSettings>
#include <QTemporaryDir>
#include <QtEndian>
#include <QTextStream>
#include <QToolBar>

namespace {

enum Dock { Channels, Timeline, Spectrum, Histograms, Clusters2D, Clusters3D, Units, FeatureVsFeature,
            Waveforms, Correlograms };

DockWidget *dock(int index)
{
    return DockToolbar::dockWidget(index);
}

// Pixels; the Detect page's trace and the Sort page's spikes along time both
// live in it, and it keeps its height over a page change.
constexpr int kTimelineHeight = 300;

void arrange(MainWindow &window)
{
    window.showWelcomePage(false);
    window.resize(1440, 900);
    for (const char *name : {"mainToolBar", "leftToolBar"})
        if (QToolBar *bar = window.findChild<QToolBar *>(QLatin1String(name)))
            bar->show();
    window.dockToolBar()->show();
    window.optionsDock()->show();
    DockToolbar::showAllDocks();

    window.addDockWidget(Qt::RightDockWidgetArea, dock(Channels));
    window.addDockWidget(Qt::BottomDockWidgetArea, dock(Timeline));
    // The Sort page's six views in two rows of three above the timeline.
    window.addDockWidget(Qt::TopDockWidgetArea, dock(Waveforms));
    window.splitDockWidget(dock(Waveforms), dock(Clusters2D), Qt::Horizontal);
    window.splitDockWidget(dock(Clusters2D), dock(Clusters3D), Qt::Horizontal);
    window.splitDockWidget(dock(Waveforms), dock(Units), Qt::Vertical);
    window.splitDockWidget(dock(Clusters2D), dock(FeatureVsFeature), Qt::Vertical);
    window.splitDockWidget(dock(Clusters3D), dock(Correlograms), Qt::Vertical);
    // The Detect page's two views share tabs with Sort views, which that page
    // hides: they then fill the upper row side by side.
    window.tabifyDockWidget(dock(Waveforms), dock(Spectrum));
    window.tabifyDockWidget(dock(Clusters2D), dock(Histograms));
    QCoreApplication::processEvents();
    window.resize(1440, 900);
    QCoreApplication::processEvents();

    // resizeDocks takes pixels, not shares: the columns and rows are given
    // equal parts of the room that they have once the side docks and the
    // timeline have their sizes. The tabs in front (Spectrum, Histograms)
    // stand for their places; the ones behind keep a stale geometry.
    // The Options dock is as wide as the detection options need: the layout
    // is made without a recording, so its panels are not in the dock yet.
    window.resizeDocks({window.optionsDock()}, {OptionsDetectFrame().sizeHint().width()}, Qt::Horizontal);
    window.resizeDocks({dock(Channels)}, {240}, Qt::Horizontal);
    QCoreApplication::processEvents();
    const QList<QDockWidget *> columns{dock(Spectrum), dock(Histograms), dock(Clusters3D)};
    int width = 0;
    for (QDockWidget *column : columns)
        width += column->width();
    window.resizeDocks(columns, {width / 3, width / 3, width / 3}, Qt::Horizontal);
    // The timeline takes what the two rows above it leave.
    // Measured on the right column, which has no tab bar.
    const int height = dock(Clusters3D)->height() + dock(Correlograms)->height() + dock(Timeline)->height() -
                       kTimelineHeight;
    window.resizeDocks({dock(Clusters3D), dock(Correlograms)}, {height / 2, height / 2}, Qt::Vertical);
    QCoreApplication::processEvents();
}

// A saved geometry names the width of the screen it was saved on, and a window
// refuses to restore it on a screen much narrower or wider. The build's
// offscreen screen says nothing of the user's, so the width is cleared (0 means
// unknown); the window still keeps the geometry inside the screen it opens on.
bool clearScreenWidth(const QString &file)
{
    constexpr int kScreenWidthOffset = 46; // magic, versions, two rects, screen, two flags
    QSettings settings(file, QSettings::IniFormat);
    QByteArray geometry = settings.value(QStringLiteral("MainWindow/Geometry")).toByteArray();
    if (geometry.size() < kScreenWidthOffset + 4 || qFromBigEndian<quint32>(geometry.constData()) != 0x1D9D0CB)
        return false;
    geometry.replace(kScreenWidthOffset, 4, QByteArray(4, '\0'));
    settings.setValue(QStringLiteral("MainWindow/Geometry"), geometry);
    settings.sync();
    return settings.status() == QSettings::NoError;
}

} // namespace

int main(int argc, char *argv[])
{
    // The window reads and writes the user's configuration; a temporary home
    // keeps the build away from it and makes the result the same everywhere.
    QTemporaryDir home;
    qputenv("HOME", home.path().toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", home.path().toLocal8Bit());
    qunsetenv("XDG_DOCUMENTS_DIR");

    QApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() != 2) {
        QTextStream(stderr) << "usage: " << args.value(0) << " OUTPUT_FOLDER\n";
        return 2;
    }
    const QString folder = args.at(1);
    if (!QDir().mkpath(folder)) {
        QTextStream(stderr) << "cannot create " << folder << '\n';
        return 1;
    }

    MainWindow window;
    window.show();
    arrange(window);
    QCoreApplication::processEvents();
    const QString file = folder + QStringLiteral("/settings.ini");
    QFile::remove(file);
    window.saveLayout(folder);
    if (!QFileInfo(file).isFile() || !clearScreenWidth(file)) {
        QTextStream(stderr) << "cannot write " << file << '\n';
        return 1;
    }
    return 0;
}
