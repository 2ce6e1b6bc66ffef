/*
 * Reads and writes the main window's layout in one INI file per folder through QSettings, opening
 * a new QSettings in each call so nothing is held between calls. Geometry and state sit under
 * separate keys, and an absent or empty value leaves the window as it is.
 */
#include "app/WindowLayout.h"

#include "app/DockToolbar.h"

#include <QFileInfo>
#include <QMainWindow>
#include <QSettings>

namespace {

const char kGeometryKey[] = "MainWindow/Geometry";
const char kStateKey[] = "MainWindow/State";
// restoreState rejects a state saved under another version number, so changing this number makes
// every stored layout restore nothing.
constexpr int kStateVersion = 0;
constexpr int kQWidgetMaxSize = 16777215; // QWIDGETSIZE_MAX

} // namespace

QString WindowLayout::filePath(const QString &folder)
{
    return folder + QStringLiteral("/settings.ini");
}

bool WindowLayout::hasState(const QString &folder)
{
    if (!QFileInfo(filePath(folder)).isFile())
        return false;
    QSettings settings(filePath(folder), QSettings::IniFormat);
    // False as well when the file exists but holds no state value or an empty one.
    return !settings.value(QLatin1String(kStateKey)).toByteArray().isEmpty();
}

void WindowLayout::loadGeometry(QMainWindow *window, const QString &folder)
{
    QSettings settings(filePath(folder), QSettings::IniFormat);
    const QByteArray geometry = settings.value(QLatin1String(kGeometryKey)).toByteArray();
    if (!geometry.isEmpty())
        window->restoreGeometry(geometry);
}

void WindowLayout::restore(QMainWindow *window, const QString &folder)
{
    QSettings settings(filePath(folder), QSettings::IniFormat);
    // setFixedSize overwrites both the minimum and the maximum size, so the minimum is kept here
    // and put back after the state is restored.
    const QSize minimum = window->minimumSize();
    window->setFixedSize(window->size());
    const QByteArray state = settings.value(QLatin1String(kStateKey)).toByteArray();
    if (!state.isEmpty())
        window->restoreState(state, kStateVersion);
    window->setMaximumSize(kQWidgetMaxSize, kQWidgetMaxSize);
    window->setMinimumSize(minimum);
    const QByteArray geometry = settings.value(QLatin1String(kGeometryKey)).toByteArray();
    // Applied last, so the window takes its stored position and size only after the docks were
    // laid out within the fixed size.
    if (!geometry.isEmpty())
        window->restoreGeometry(geometry);
}

void WindowLayout::save(QMainWindow *window, const QString &folder)
{
    QSettings settings(filePath(folder), QSettings::IniFormat);
    DockToolbar::showAllDocks();
    settings.setValue(QLatin1String(kGeometryKey), window->saveGeometry());
    settings.setValue(QLatin1String(kStateKey), window->saveState(kStateVersion));
    // Writes to disk now rather than leaving the write to QSettings for later.
    settings.sync();
}
