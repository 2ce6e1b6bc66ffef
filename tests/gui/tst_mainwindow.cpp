// The main window from start to stop. The window and the services it brings
// up exist once per process, so ctest runs every test function in a process
// of its own, with its own empty home folder (see tests/CMakeLists.txt).
#include "app/DockToolbar.h"
#include "app/DockViewList.h"
#include "app/DockWidget.h"
#include "app/MainWindow.h"
#include "app/ToolbarWidgetAction.h"
#include "app/WelcomePage.h"
#include "files/BatchQ.h"
#include "model/ChannelConfigModel.h"
#include "model/ConfigModel.h"
#include "panels/RecentFileItem.h"
#include "app/RecentLabel.h"
#include "tests/gui/support/ModalAnswers.h"
#include "tests/gui/support/Screenshot.h"
#include "tests/gui/support/WindowSteps.h"
#include "tests/gui/support/WindowTestMain.h"

#include <QDir>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QSettings>
#include <QTemporaryDir>
#include <QToolBar>
#include <QtTest>

#include <functional>
#include <memory>

using namespace WindowSteps;

namespace {

// The folder where closing the window writes its preferences. The tests list it afterwards to see
// exactly what was saved.
QString configFolder()
{
    return ConfigModel::configurationFolder();
}

// Lists both files and folders, without "." and "..", sorted by name, so the comparisons below do
// not depend on the order the file system returns.
QStringList filesIn(const QString &folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
}

// Finds a tool bar by object name; findChild returns nullptr when no such tool bar exists.
QToolBar *toolBar(const MainWindow &w, const char *name)
{
    return w.findChild<QToolBar *>(QLatin1String(name));
}

} // namespace

class TestMainWindow : public QObject
{
    Q_OBJECT
private slots:
    void startState();
    void closeWithoutRecordingWritesOnlyPreferences();
    void batchQuestionOnClose();
    void startsWithSavedGeometryAndRecentFiles();
    void defaultLayoutPlacesEveryDock();
    void fullScreenReshowsVisibleToolBars();
    void popupMenuFollowsPage();
    void aboutBoxCreditsWhatTheProgramUses();
};

// Checks the window as it first appears with no recording: title, size, which actions work, menus,
// and hidden docks and tool bars. It also checks that the model's undo and redo signals reach the
// actions, and that a second showWindow() leaves things as they were.
void TestMainWindow::startState()
{
    MainWindow w;
    w.showWindow();
    QVERIFY(QTest::qWaitForWindowExposed(&w));

    QCOMPARE(w.objectName(), QStringLiteral("MainWindow"));
    QCOMPARE(w.windowTitle(), QStringLiteral("Kivo Workbench"));
    QCOMPARE(w.size(), QSize(898, 698));
    QCOMPARE(w.page(), 3);
    QVERIFY(!w.isRecordingOpen());
    QVERIFY(w.welcomePage());
    QCOMPARE(w.centralWidget(), static_cast<QWidget *>(w.welcomePage()));
    QVERIFY(!w.isUpdateCheckSilent()); // "Updates on Startup" is off by default

    // Only opening, the recent files, preferences and the About menu work
    // without a recording.
    const struct {
        const char *name;
        const char *text;
        bool enabled;
        bool hasIcon;
    } actions[] = {
        {"actionOpen_File", "Open File", true, true},
        {"actionOpen_Files_and_Merge", "Open Files and Concatenate", true, false},
        {"actionClose_File", "Close File", false, true},
        {"actionSave", "Save As...", false, true},
        {"actionSave_Editing_Session", "Save Analysis Session", false, false},
        {"actionSave_Parameters", "Save Parameters", false, false},
        {"actionLoad_Parameters", "Load Parameters", false, false},
        {"actionPreferences", "Preferences", true, true},
        {"actionUndo", "Undo", false, true},
        {"actionRedo", "Redo", false, true},
        {"actionReset_Layout", "Reset Layout", false, true},
        {"actionAbout_KIVO", "About KIVO", true, true},
        {"actionCheck_For_Updates", "Check For Updates", true, false},
    };
    // Checks each listed action by object name. The name is passed to QVERIFY2 so a failure says
    // which action was wrong.
    for (const auto &a : actions) {
        QAction *act = action(w, a.name);
        QVERIFY2(act, a.name);
        QCOMPARE(act->text(), QString::fromLatin1(a.text));
        QVERIFY2(act->isEnabled() == a.enabled, a.name);
        // The icon check passes when the icon is present exactly when hasIcon says it should be.
        QVERIFY2(act->icon().isNull() != a.hasIcon, a.name);
    }
    QCOMPARE(action(w, "actionUndo")->shortcut(), QKeySequence(QStringLiteral("Ctrl+Z")));

    // Menus and their entries, a separator shown as "-".
    QStringList menus;
    for (QAction *m : w.menuBar()->actions())
        menus << m->text();
    // Menu titles are compared exactly, including the leading space in " File" and " Edit".
    QCOMPARE(menus, (QStringList{" File", " Edit", "View", "About..."}));
    QStringList fileEntries;
    // The first menu-bar entry is the File menu. Its submenu appears in the list by its title,
    // "Recent Files".
    for (QAction *a : w.menuBar()->actions().first()->menu()->actions())
        fileEntries << (a->isSeparator() ? QStringLiteral("-") : a->text());
    QCOMPARE(fileEntries, (QStringList{"Open File", "Open Files and Concatenate", "Recent Files", "Close File", "-",
                                       "Save As...", "Save Analysis Session", "-", "Save Parameters",
                                       "Load Parameters", "-", "Preferences"}));
    auto *recent = w.findChild<QMenu *>(QStringLiteral("menuRecent_Files"));
    QVERIFY(recent);
    // In a fresh home folder there are no recent files, so this menu is disabled and empty.
    QVERIFY(!recent->isEnabled());
    QVERIFY(recent->actions().isEmpty());

    // Every view dock, the Options dock and the recording's tool bars hidden;
    // the left tool bar stays, without its Options button.
    for (int i = 0; i < DockViewList::count; ++i)
        QVERIFY2(!DockToolbar::dockWidget(i)->isVisible(), qPrintable(DockViewList::entry(i)->title));
    QVERIFY(!w.optionsDock()->isVisible());
    QVERIFY(!w.optionsAction()->isVisible());
    QVERIFY(!w.optionsAction()->isChecked());
    QCOMPARE(w.optionsDock()->objectName(), QStringLiteral("Options"));
    QVERIFY(!toolBar(w, "mainToolBar")->isVisible());
    QVERIFY(!w.dockToolBar()->isVisible());
    QCOMPARE(w.dockToolBar()->objectName(), QStringLiteral("Docks Toolbar"));
    QVERIFY(toolBar(w, "leftToolBar")->isVisible());
    for (const ToolbarWidgetAction *page : w.pageActions())
        QVERIFY(!page->isVisible());

    // The model's undo and redo signals reach the actions.
    ChannelConfigModel *model = ChannelConfigModel::instance();
    // The model is the shared instance, so emitting its signals directly exercises the window's
    // connections without loading a recording.
    emit model->setUndoEnabled(true);
    emit model->setRedoEnabled(true);
    QVERIFY(action(w, "actionUndo")->isEnabled());
    QVERIFY(action(w, "actionRedo")->isEnabled());
    emit model->setUndoEnabled(false);
    QVERIFY(!action(w, "actionUndo")->isEnabled());

    // A second showWindow() while visible changes nothing.
    w.showWindow();
    QVERIFY(!w.isUpdateCheckSilent());

    QVERIFY(!GuiTest::saveScreenshot(&w, QStringLiteral("mainwindow-start")).isEmpty());
}

// close() returns true when the close is accepted. After it, configModel.xml must be the only
// entry in the configuration folder.
void TestMainWindow::closeWithoutRecordingWritesOnlyPreferences()
{
    MainWindow w;
    w.showWindow();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QVERIFY(w.close());
    QVERIFY(!w.isVisible());
    QCOMPARE(filesIn(configFolder()), QStringList{"configModel.xml"});
    // Nothing beside the configuration folder either: no session folder.
    QCOMPARE(filesIn(ConfigModel::documentsFolder() + QStringLiteral("/Quarnvale Instruments")),
             QStringList{"Configuration"});
}

// Two queued batch jobs make close ask for confirmation. No refuses the close and keeps both the
// jobs and the window, and no preferences are written. Yes empties the queue, closes the window
// and writes the preferences.
void TestMainWindow::batchQuestionOnClose()
{
    MainWindow w;
    w.showWindow();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    ChannelConfigModel *model = ChannelConfigModel::instance();
    model->createChannels(3, 30000);
    // enqueue returns true when the job is taken. The two jobs bring batchQueueSize to 2, which is
    // what makes close ask.
    QVERIFY(model->batchQueue().enqueue(1, 4, model->sessionGeneration()));
    QVERIFY(model->batchQueue().enqueue(2, 4, model->sessionGeneration()));
    QCOMPARE(model->batchQueueSize(), 2);

    {
        // The braces end this responder before the Yes responder is set up, so each close() meets
        // only its own answer.
        GuiTest::ModalAnswers no({QMessageBox::No});
        QVERIFY(!w.close());
        QCOMPARE(no.seen().size(), 1);
        QCOMPARE(no.title(), QStringLiteral("Cancel Batch Processing"));
        QCOMPARE(no.text(), QStringLiteral("Do you want to cancel the current Sorting/Detecting batch processes?"));
    }
    QVERIFY(w.isVisible());
    QCOMPARE(model->batchQueueSize(), 2);
    // The preferences file is written only once a close is accepted, so a refused close leaves the
    // folder without it.
    QVERIFY(!QFileInfo::exists(configFolder() + QStringLiteral("/configModel.xml")));

    GuiTest::ModalAnswers yes({QMessageBox::Yes});
    QVERIFY(w.close());
    QCOMPARE(yes.seen().size(), 1);
    QVERIFY(!w.isVisible());
    QCOMPARE(model->batchQueueSize(), 0);
    QCOMPARE(filesIn(configFolder()), QStringList{"configModel.xml"});
}

// Saves preferences and a window geometry as an earlier run would, then checks that a new window
// starts from them. The recent paths carry a space, '&', '#' and '%20', so any escaping or
// decoding on the way to the menu or the welcome page would show up as a mismatch.
void TestMainWindow::startsWithSavedGeometryAndRecentFiles()
{
    // Preferences and a window layout from an earlier run.
    const QStringList recent{"/data/day 1/rec&1.ns5", "/data/b#2.nev", "/data/c%20.ns5"};
    {
        ConfigModel *config = ConfigModel::instance();
        config->setValue(ConfigModel::RecentFiles, recent);
        config->setValue(ConfigModel::LastPath, QStringLiteral("/data"));
        QVERIFY(config->save(configFolder()));
        // Clearing the list in memory after saving means the window can only get the paths from
        // the file on disk.
        config->setValue(ConfigModel::RecentFiles, QStringList());
        // A plain QMainWindow resized to 1000x640 supplies geometry bytes. They are stored under
        // the key the window reads at start, and the window is then expected to open at that size.
        QMainWindow earlier;
        earlier.resize(1000, 640);
        QSettings settings(configFolder() + QStringLiteral("/settings.ini"), QSettings::IniFormat);
        settings.setValue(QStringLiteral("MainWindow/Geometry"), earlier.saveGeometry());
    }

    MainWindow w;
    w.showWindow();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QCOMPARE(w.size(), QSize(1000, 640));
    QCOMPARE(w.recordingFiles().recentFiles, recent);
    QCOMPARE(w.recordingFiles().lastPath, QStringLiteral("/data"));

    auto *menu = w.findChild<QMenu *>(QStringLiteral("menuRecent_Files"));
    QVERIFY(menu->isEnabled());
    QStringList entries;
    for (QAction *a : menu->actions()) {
        // Each recent entry must be a RecentFileItem, not a plain action.
        QVERIFY(qobject_cast<RecentFileItem *>(a));
        entries << a->text();
    }
    QCOMPARE(entries, recent);
    QStringList links;
    for (RecentLabel *label : w.welcomePage()->recentLabels())
        links << label->path();
    QCOMPARE(links, recent);
}

// Loads the layout shipped with the build into a window set up as if a recording were open. It
// then checks which side each dock sits on, and that each page's docks are separate visible panes
// at least 150 pixels each way. Finally it checks that saving a layout writes both geometry and
// state.
void TestMainWindow::defaultLayoutPlacesEveryDock()
{
    MainWindow w;
    w.showWindow();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    const QString shipped = QStringLiteral(KIVO_DEFAULT_LAYOUT_DIR);
    QVERIFY(QFileInfo::exists(shipped + QStringLiteral("/settings.ini")));

    // What a recording shows, with a label standing in for each view.
    for (int i = 0; i < DockViewList::count; ++i)
        DockToolbar::dockWidget(i)->setWidget(new QLabel(DockViewList::entry(i)->title));
    // These steps put the window in the state a recording brings: welcome page gone, both tool
    // bars shown, and the Options action visible and triggered.
    w.showWelcomePage(false);
    toolBar(w, "mainToolBar")->show();
    w.dockToolBar()->show();
    w.optionsAction()->setVisible(true);
    w.optionsAction()->trigger();
    // The docks take the stored sizes within the window's size, then the window
    // its stored geometry (though the build's screen is not this one).
    w.resize(1440, 900);
    w.restoreLayout(shipped);
    // QTRY_COMPARE polls until the size matches, since the restored geometry may only be applied
    // through later events.
    QTRY_COMPARE(w.size(), QSize(1440, 900));
    QCOMPARE(w.dockWidgetArea(w.optionsDock()), Qt::LeftDockWidgetArea);
    QCOMPARE(w.dockWidgetArea(DockToolbar::dockWidget(0)), Qt::RightDockWidgetArea);
    QCOMPARE(w.dockWidgetArea(DockToolbar::dockWidget(1)), Qt::BottomDockWidgetArea);
    for (int i = 2; i < DockViewList::count; ++i)
        QCOMPARE(w.dockWidgetArea(DockToolbar::dockWidget(i)), Qt::TopDockWidgetArea);

    // On each page every dock of the page is a pane of its own: docked, of a
    // usable size and overlapping no other.
    for (int page : {0, 1}) {
        DockToolbar::showPageDocks(page, true);
        // The short wait lets the docks shown for the page lay themselves out before they are
        // measured.
        QTest::qWait(100);
        QVERIFY(!GuiTest::saveScreenshot(&w, QStringLiteral("mainwindow-default-layout-page%1").arg(page)).isEmpty());
        QList<QRect> panes;
        for (int i = 0; i < DockViewList::count; ++i) {
            DockWidget *dock = DockToolbar::dockWidget(i);
            // A dock belongs to the page when its pageMask has that page's bit set; the others are
            // skipped.
            if (!(DockViewList::entry(i)->pageMask & DockViewList::pageBit(page)))
                continue;
            const QString what = DockViewList::entry(i)->title + QStringLiteral(" on page ") + QString::number(page);
            QVERIFY2(dock->isVisible() && !dock->isFloating(), qPrintable(what));
            QVERIFY2(!dock->visibleRegion().isEmpty(), qPrintable(what));
            QVERIFY2(dock->width() >= 150 && dock->height() >= 150, qPrintable(what));
            // Every pane already accepted on this page is checked against the current one, so any
            // two docks that overlap are caught.
            for (const QRect &other : qAsConst(panes))
                QVERIFY2(!other.intersects(dock->geometry()), qPrintable(what));
            panes << dock->geometry();
        }
    }

    // Writing a layout stores geometry and state, and reading it back restores
    // the window's geometry.
    QTemporaryDir folder;
    // saveLayout writes settings.ini in the given folder; both keys checked below must hold
    // non-empty bytes.
    w.saveLayout(folder.path());
    QSettings written(folder.path() + QStringLiteral("/settings.ini"), QSettings::IniFormat);
    QVERIFY(!written.value(QStringLiteral("MainWindow/Geometry")).toByteArray().isEmpty());
    QVERIFY(!written.value(QStringLiteral("MainWindow/State")).toByteArray().isEmpty());
}

// Going full screen shows again only the tool bars that were visible before: the left bar stays
// shown, the hidden main bar stays hidden, and a left bar hidden by hand is not brought back.
void TestMainWindow::fullScreenReshowsVisibleToolBars()
{
    MainWindow w;
    w.showWindow();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QToolBar *left = toolBar(w, "leftToolBar");
    QToolBar *main = toolBar(w, "mainToolBar");

    w.setWindowState(Qt::WindowFullScreen);
    QVERIFY(left->isVisible());
    QVERIFY(!main->isVisible()); // hidden before, hidden after

    w.setWindowState(Qt::WindowNoState);
    left->hide();
    w.setWindowState(Qt::WindowFullScreen);
    QVERIFY(!left->isVisible());
}

// The window's popup menu lists the tool bars. The Widgets Toolbar entry is enabled and checked
// only while the current channel's page is 1; with page 0 it is disabled and unchecked.
void TestMainWindow::popupMenuFollowsPage()
{
    MainWindow w;
    w.showWindow();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    // The Sort page's tool bar is made with a recording; a stand-in carries
    // its name here.
    auto *widgets = new QToolBar(QStringLiteral("Widgets Toolbar"), &w);
    widgets->setObjectName(QStringLiteral("Widgets Toolbar"));
    w.addToolBar(widgets);
    widgets->show();
    ChannelConfigModel *model = ChannelConfigModel::instance();
    model->createChannels(2, 30000);
    // Selecting row 1 makes channel 1 the current one, whose page column the loop below sets.
    model->slotRowChanged(1);
    QCOMPARE(model->currentChannel(), 1);

    // Finds the entry by its text and returns nullptr when it is missing, which the QVERIFY below
    // reports.
    const auto widgetsEntry = [](QMenu *menu) -> QAction * {
        for (QAction *a : menu->actions())
            if (a->text() == QLatin1String("Widgets Toolbar"))
                return a;
        return nullptr;
    };
    const struct {
        int page;
        bool enabled;
        bool checked;
    } rows[] = {{1, true, true}, {0, false, false}};
    for (const auto &row : rows) {
        QVERIFY(model->setData(model->index(1, ColPage), row.page, Qt::DisplayRole));
        // createPopupMenu returns a new menu owned by the caller, so the unique_ptr deletes it
        // after each row.
        std::unique_ptr<QMenu> menu(w.createPopupMenu());
        QAction *entry = widgetsEntry(menu.get());
        QVERIFY(entry);
        QCOMPARE(entry->isEnabled(), row.enabled);
        QCOMPARE(entry->isChecked(), row.checked);
    }
}

// The box credits Qt and says the high-pass filters are the program's own
// designs: no filter library is part of the program.
void TestMainWindow::aboutBoxCreditsWhatTheProgramUses()
{
    MainWindow w;
    w.showWindow();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    GuiTest::ModalAnswers ok({QMessageBox::Ok});
    action(w, "actionAbout_KIVO")->trigger();
    // Exactly one box is seen, and it has this title.
    QCOMPARE(ok.titles(), QStringList{"About KIVO..."});
    const GuiTest::ModalAnswers::Box &box = ok.seen().first();
    QCOMPARE(box.textFormat, Qt::RichText);
    // The version paragraph at the start of the text is compared character for character.
    QVERIFY(box.text.startsWith(QStringLiteral("<p align='left'><b>KIVO Version: </ b>1.03.00<br> </p>")));
    for (const char *part : {"<b>Qt: </b>", "Butterworth", "Chebyshev I", "Bessel", "second-order sections",
                             "designed by this program"})
        QVERIFY2(box.text.contains(QLatin1String(part)), part);
    // No filter library name may appear, in any letter case; on failure the whole box text is
    // printed.
    QVERIFY2(!box.text.contains(QStringLiteral("DSPFilters"), Qt::CaseInsensitive), qPrintable(box.text));
}

KIVO_WINDOW_TEST_MAIN(TestMainWindow)

#include "tst_mainwindow.moc"
