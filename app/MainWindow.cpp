/*
 * The application's main window takes a recording from opening to closing and keeps the menus,
 * page buttons and tool bars in step with the channel model. The constructor wires the menu
 * actions, the file service and the channel model's signals, then loads the preferences and shows
 * the welcome page. Opening goes through openPath or slotOpenAndMerge to openFiles, which closes
 * the previous session and opens the files through the file service. It then runs the import on a
 * pool thread and builds the docks, and the import's first-channel signal reaches slotInitData,
 * which restores the layout and shows the tool bars. Channel and page signals then enable the page
 * buttons and swap the views, closeSession waits for the import, saves the session and layout and
 * returns to the welcome page, and a reused URL reader performs update checks whose silent flag
 * hides every result but a newer version.
 */
#include "app/MainWindow.h"
#include "ui_MainWindow.h"

#include "app/AboutBox.h"
#include "app/LoadParametersDialog.h"
#include "app/MainWidgetToolBar.h"
#include "app/MergeFilesDialog.h"
#include "app/PageDockSizes.h"
#include "app/PreferencesDialog.h"
#include "app/SaveMergedFilesDialog.h"
#include "app/DockToolbar.h"
#include "app/DockWidget.h"
#include "app/ReadURL.h"
#include "app/SaveProgress.h"
#include "app/SaveTargets.h"
#include "app/SessionFolder.h"
#include "app/ToolbarWidgetAction.h"
#include "app/UpdateSettings.h"
#include "app/VersionList.h"
#include "app/ViewDocks.h"
#include "app/WelcomePage.h"
#include "app/WindowLayout.h"
#include "engine/SpikeProxyModel.h"
#include "engine/TimeProxyModel.h"
#include "files/FileInterface.h"
#include "files/InputFileSet.h"
#include "model/ChannelConfigModel.h"
#include "model/ConfigModel.h"
#include "panels/ChannelTableView.h"
#include "panels/OptionsSlider.h"
#include "panels/QuarnvaleButton.h"
#include "panels/RecentFileItem.h"

#include <QButtonGroup>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QIcon>
#include <QMessageBox>
#include <QPixmap>
#include <QThread>
#include <QToolButton>
#include <QtConcurrent>

#ifndef KIVO_ORGANIZATION_DOMAIN
// Used as the application's organization domain unless the build defines another.
#define KIVO_ORGANIZATION_DOMAIN "quarnvale.com"
#endif

namespace {

// Labels of the three page buttons, in the same order as the slot table in setupPageButtons; eight
// bytes hold the longest, "Publish", with its terminator.
const char kPageTexts[3][8] = {"Detect", "Sort", "Publish"};

// Dock-view indices of the docks a page change or a 3-D edit raises.
constexpr int kClusters3DDock = 5;
constexpr int kFeatureGridDock = 7;

QString windowTitleText()
{
    return QCoreApplication::translate("MainWindow", "Kivo Workbench");
}

QString updateConnectionErrorText()
{
    return QCoreApplication::translate("MainWindow",
                                       "There were connection errors and the system could not check if there are "
                                       "updates available. Please verify your network connectivity and try again.");
}

// The text comes in part from the network: it is shown as plain text, never
// as rich text with links.
void showUpdateBox(const QString &text)
{
    QMessageBox box(QMessageBox::Information, QCoreApplication::translate("MainWindow", "Check For Updates"), text,
                    QMessageBox::Ok);
    box.setTextFormat(Qt::PlainText);
    box.setIconPixmap(QPixmap(QStringLiteral(":/new/Bitmaps/Bitmaps/KIVO.png")));
    box.exec();
}

} // namespace

// setupUi must come first: every ui member, and the Options dock taken from it, is used below.
MainWindow::MainWindow(QWidget *parent)
    : QMainWindow(parent)
    , ui(new Ui::MainWindow)
{
    ui->setupUi(this);
    m_optionsDock = ui->dockOptions;
    connectActions();

    // QMainWindow's saveState and restoreState match tool bars by object name, so the name has to
    // stay fixed.
    m_dockToolBar = new DockToolbar(this);
    m_dockToolBar->setWindowTitle(QStringLiteral("Docks Toolbar"));
    m_dockToolBar->setObjectName(QStringLiteral("Docks Toolbar"));
    addToolBar(Qt::TopToolBarArea, m_dockToolBar);
    m_views = new ViewDocks(this);
    m_dockSizes = new PageDockSizes(this);

    // One reader serves every check; startUpdateCheck points it at the current URL before each
    // start.
    m_updateReader = new ReadURL(UpdateSettings::versionFileUrl(), this);
    connect(m_updateReader, &ReadURL::finished, this, &MainWindow::slotCheckForUpdatesFinished);

    m_page = PageNone;
    // Must run before anything uses m_optionsAction, such as showNoRecordingState below and the
    // destructor.
    setupOptionsDock();
    ui->leftToolBar->setStyleSheet(QStringLiteral("QToolBar { border: 0px; background-color: #FFFFFF}"));

    connectFileService();
    // Only makes the actions and the exclusive group; setupPageButtons adds the actions to the
    // tool bar before asking for their buttons.
    createPageButtons();

    QCoreApplication::setOrganizationName(QStringLiteral("Quarnvale"));
    QCoreApplication::setOrganizationDomain(QStringLiteral(KIVO_ORGANIZATION_DOMAIN));
    QCoreApplication::setApplicationName(QStringLiteral("Kivo Workbench"));

    setupPageButtons();
    connectChannelModel();

    // Their first use starts the dispatcher threads "TimePM" and "SpikePM"; the
    // jobs they start reach the session files through the file service.
    TimeProxyModel::instance();
    SpikeProxyModel::instance();
    TimeProxyModel::setFileAccess(FileInterface::instance()->channelFileAccess());
    SpikeProxyModel::setFileAccess(FileInterface::instance()->spikeFileAccess());

    ConfigModel *config = ConfigModel::instance();
    // The preferences are loaded before m_files reads its recent files and last folder from them.
    config->load(ConfigModel::configurationFolder());
    m_files.loadFromPreferences(config);

    setDockOptions(QMainWindow::AllowNestedDocks | QMainWindow::AllowTabbedDocks);
    // The left dock area takes both left corners, so the Options dock spans the full height; the
    // right area keeps the top-right corner and the bottom area the bottom-right one.
    setCorner(Qt::TopLeftCorner, Qt::LeftDockWidgetArea);
    setCorner(Qt::BottomLeftCorner, Qt::LeftDockWidgetArea);
    setCorner(Qt::TopRightCorner, Qt::RightDockWidgetArea);
    setCorner(Qt::BottomRightCorner, Qt::BottomDockWidgetArea);

    loadWindowGeometry(ConfigModel::configurationFolder());
    // Starts with file actions disabled, tool bars hidden and the welcome page as central widget.
    showNoRecordingState();
    updateRecentFilesMenu();
    QThread::currentThread()->setPriority(QThread::TimeCriticalPriority);
}

MainWindow::~MainWindow()
{
    // Destroying the children hides the Options dock, which toggles its action;
    // no slot of this half-destroyed window may run then.
    m_optionsAction->disconnect(this);
    ChannelConfigModel::instance()->disconnect(this);
    FileInterface::instance()->disconnect(this);
    // The disconnects above come first, so no slot of this window runs while the generated
    // children are destroyed.
    delete ui;
    // Both are guarded pointers: the one replaced as central widget was deleted then and reads
    // null, so delete does nothing; the one still central is deleted here.
    delete m_welcomePage.data();
    delete m_placeholder.data();
    // The group has no parent, so the window must delete it.
    delete m_pageButtonGroup;
    delete m_dockSizes;
}

void MainWindow::connectActions()
{
    // qOverload<> picks the overload without arguments, which asks the user for a file; the string
    // overload opens a given path.
    connect(ui->actionOpen_File, &QAction::triggered, this, qOverload<>(&MainWindow::slotOpenFile));
    connect(ui->actionOpen_Files_and_Merge, &QAction::triggered, this, &MainWindow::slotOpenAndMerge);
    connect(ui->actionClose_File, &QAction::triggered, this, &MainWindow::slotCloseFile);
    connect(ui->actionSave, &QAction::triggered, this, &MainWindow::slotSave);
    connect(ui->actionSave_Editing_Session, &QAction::triggered, this, &MainWindow::slotSaveEditingSession);
    connect(ui->actionSave_Parameters, &QAction::triggered, this, &MainWindow::slotSaveParameters);
    connect(ui->actionLoad_Parameters, &QAction::triggered, this, &MainWindow::slotLoadParameters);
    connect(ui->actionPreferences, &QAction::triggered, this, &MainWindow::slotPreferences);
    connect(ui->actionUndo, &QAction::triggered, this, &MainWindow::slotUndo);
    connect(ui->actionRedo, &QAction::triggered, this, &MainWindow::slotRedo);
    connect(ui->actionReset_Layout, &QAction::triggered, this, &MainWindow::slotResetLayout);
    connect(ui->actionAbout_KIVO, &QAction::triggered, this, &MainWindow::slotAboutKIVO);
    connect(ui->actionCheck_For_Updates, &QAction::triggered, this, &MainWindow::slotCheckForUpdates);
}

void MainWindow::setupOptionsDock()
{
    m_optionsDock->setAllowedAreas(Qt::LeftDockWidgetArea);
    QIcon icon(QStringLiteral(":/new/Bitmaps/Bitmaps/options_PB.png"));
    // The On and Off images belong to the checked and unchecked states of the dock's toggle
    // action; Active is the mode under the mouse.
    icon.addFile(QStringLiteral(":/new/Bitmaps/Bitmaps/options_PB.png"), QSize(), QIcon::Normal, QIcon::On);
    icon.addFile(QStringLiteral(":/new/Bitmaps/Bitmaps/options_PB_hovered.png"), QSize(), QIcon::Active, QIcon::On);
    icon.addFile(QStringLiteral(":/new/Bitmaps/Bitmaps/options_PB_pushed.png"), QSize(), QIcon::Active, QIcon::Off);
    m_optionsDock->refreshTitle();
    m_optionsDock->setObjectName(QStringLiteral("Options"));

    // The dock's own toggle action: checking it shows the dock and unchecking hides it, so the
    // left button and the dock stay in step.
    m_optionsAction = m_optionsDock->toggleViewAction();
    m_optionsAction->setIcon(icon);
    // 24 wide by 100 tall suits the tall, narrow button of the left bar.
    ui->leftToolBar->setIconSize(QSize(24, 100));
    ui->leftToolBar->addAction(m_optionsAction);
    ui->leftToolBar->setContentsMargins(0, 0, 0, 0);
    if (QWidget *button = ui->leftToolBar->widgetForAction(m_optionsAction))
        button->setStyleSheet(QStringLiteral("QToolButton { border: 0px;}"));
    connect(m_optionsAction, &QAction::toggled, this, &MainWindow::slotOptionsChange);
    m_optionsAction->setChecked(false);
}

void MainWindow::connectFileService()
{
    FileInterface *files = FileInterface::instance();
    // Its channel argument reaches slotInitData, where a negative channel means the import failed.
    connect(files, &FileInterface::sucessImportingFile, this, &MainWindow::slotInitData);
    connect(files, &FileInterface::error, this, &MainWindow::slotDisplayError);
    connect(files, &FileInterface::fileImported, this, &MainWindow::slotFileImported);
}

void MainWindow::createPageButtons()
{
    for (int i = 0; i < 3; ++i)
        m_pageActions[size_t(i)] = new ToolbarWidgetAction(ui->mainToolBar, tr(kPageTexts[i]), 2);
    // Exclusive, so checking one page button unchecks the other two.
    m_pageButtonGroup = new QButtonGroup;
    m_pageButtonGroup->setExclusive(true);
}

void MainWindow::setupPageButtons()
{
    ui->mainToolBar->setStyleSheet(QStringLiteral("QToolBar { border: 0px; background-color: #FFFFFF}"));
    ui->mainToolBar->setContentsMargins(0, 0, 0, 0);
    for (ToolbarWidgetAction *action : m_pageActions) {
        ui->mainToolBar->addAction(action);
        action->setVisible(false);
    }
    // Member-function pointers in page order, so button i calls the slot that writes page i.
    void (MainWindow::*const pageSlots[3])() = {&MainWindow::slotStateDetect, &MainWindow::slotStateSort,
                                            &MainWindow::slotStatePublish};
    for (int i = 0; i < 3; ++i) {
        QuarnvaleButton *button = m_pageActions[size_t(i)]->widget();
        // An action without a button is left out of the group and gets no slot.
        if (!button)
            continue;
        button->setCheckable(true);
        button->setAttribute(Qt::WA_LayoutUsesWidgetRect);
        m_pageButtonGroup->addButton(button);
        // Only user clicks write a page; setChecked in checkCurrentPageButton emits no clicked, so
        // syncing the buttons never writes the page back.
        connect(button, &QAbstractButton::clicked, this, pageSlots[i]);
    }
}

void MainWindow::connectChannelModel()
{
    ChannelConfigModel *model = ChannelConfigModel::instance();
    connect(model, &ChannelConfigModel::currentChannelChanged, this, &MainWindow::slotChannelChanged);
    connect(model, &ChannelConfigModel::channelStateChanged, this, &MainWindow::slotChannelStateChanged);
    connect(model, &ChannelConfigModel::spikesInitialized, this, &MainWindow::slotSpikesInitialized);
    connect(model, &ChannelConfigModel::errorFound, this, &MainWindow::slotDisplayError);
    connect(model, &ChannelConfigModel::sortFeaturesChanged, this, &MainWindow::slotSortFeaturesChanged);
    connect(model, &ChannelConfigModel::setUndoEnabled, this, &MainWindow::slotSetUndoEnabled);
    connect(model, &ChannelConfigModel::setRedoEnabled, this, &MainWindow::slotSetRedoEnabled);
    connect(model, &ChannelConfigModel::signalEnergyTypeChanged, this, &MainWindow::slotSignalEnergyTypeChanged);
    connect(model, &ChannelConfigModel::glEditStateChanged, this, &MainWindow::slotGlEditStateChanged);
}

// The current size, so a layout asking for the hint keeps the window as it is instead of fitting
// it to its contents.
QSize MainWindow::sizeHint() const
{
    return size();
}

void MainWindow::showWindow()
{
    // A call while the window is visible does nothing, so no second update check starts.
    if (isVisible())
        return;
    show();
    const bool checkOnStart = QVariant(ConfigModel::instance()->value(ConfigModel::UpdatesOnStartup)).toBool();
    // A start-up check is silent: connection errors and an up-to-date answer show no box.
    if (checkOnStart)
        startUpdateCheck(true);
    else
        m_silentUpdateCheck = false;
}

void MainWindow::slotCheckForUpdates()
{
    startUpdateCheck(false);
}

void MainWindow::startUpdateCheck(bool silent)
{
    // slotCheckForUpdatesFinished reads this flag to decide whether to show its result.
    m_silentUpdateCheck = silent;
    // The server is a setting; a change reaches the next check.
    m_updateReader->setUrl(UpdateSettings::versionFileUrl());
    // start returns false when the request cannot begin, and then no finished signal follows.
    if (!m_updateReader->start()) {
        if (!m_silentUpdateCheck)
            showUpdateBox(updateConnectionErrorText());
        m_silentUpdateCheck = false; // no reply will come
    }
}

void MainWindow::slotCheckForUpdatesFinished()
{
    // A network error counts as Invalid without parsing any text.
    const VersionList::Result result =
        m_updateReader->hasError() ? VersionList::Result::Invalid : VersionList::check(m_updateReader->text());
    QString text;
    switch (result) {
    case VersionList::Result::Invalid:
        text = updateConnectionErrorText();
        break;
    case VersionList::Result::UpToDate:
        text = tr("KIVO is up-to-date");
        break;
    case VersionList::Result::Newer:
        text = tr("A newer version of KIVO is available. It can be downloaded from:") + QLatin1Char('\n') +
               UpdateSettings::downloadPage();
        break;
    }
    // A silent check that finds UpToDate or Invalid shows nothing, one that finds Newer shows the
    // download text, and a manual check shows every result.
    const bool showBox = result == VersionList::Result::Newer || !m_silentUpdateCheck;
    // Reset so that the next check, perhaps a manual one, starts from a known state.
    m_silentUpdateCheck = false;
    if (showBox)
        showUpdateBox(text);
}

bool MainWindow::isUpToDate(const QString &text)
{
    // Newer and Invalid both give false.
    return VersionList::check(text) == VersionList::Result::UpToDate;
}

void MainWindow::showWelcomePage(bool show)
{
    if (show) {
        if (!m_welcomePage) {
            // Made on demand; once setCentralWidget replaces and deletes it, the guarded pointer
            // reads null and the next call makes a new one.
            m_welcomePage = new WelcomePage(this);
            // Queued: opening a file replaces the central widget and deletes this page, which must
            // not happen while it is still emitting.
            connect(m_welcomePage, &WelcomePage::signalOpenLinkActivated, this,
                    qOverload<>(&MainWindow::slotOpenFile), Qt::QueuedConnection);
            connect(m_welcomePage, &WelcomePage::signalOpenMergeLinkActivated, this,
                    &MainWindow::slotOpenAndMerge, Qt::QueuedConnection);
            connect(m_welcomePage, &WelcomePage::signalRecentLinkActivated, this,
                    qOverload<const QString &>(&MainWindow::slotOpenFile), Qt::QueuedConnection);
        }
        if (centralWidget() != m_welcomePage)
            setCentralWidget(m_welcomePage); // deletes the widget it replaces
    } else {
        if (!m_placeholder) {
            // No parent until it becomes the central widget; a maximum height of 1 leaves the
            // docks nearly the whole window.
            m_placeholder = new QWidget;
            m_placeholder->setMaximumHeight(1);
        }
        if (centralWidget() != m_placeholder)
            setCentralWidget(m_placeholder);
    }
}

void MainWindow::showNoRecordingState()
{
    // Every file, layout, parameter and undo action needs a recording.
    for (QAction *action : {ui->actionClose_File, ui->actionLoad_Parameters, ui->actionReset_Layout,
                            ui->actionSave_Editing_Session, ui->actionSave_Parameters, ui->actionRedo,
                            ui->actionUndo, ui->actionSave})
        action->setEnabled(false);

    m_optionsAction->setVisible(false);
    // Checking first makes the trigger toggle the action to unchecked whatever its state, and the
    // dock's action hides the dock when triggered.
    m_optionsAction->setChecked(true);
    m_optionsAction->trigger();

    // Null until the first recording builds its views.
    if (m_widgetsToolBar)
        m_widgetsToolBar->hide();
    if (m_dockToolBar) {
        DockToolbar::hideAllDocks();
        m_dockToolBar->hide();
    }
    ui->mainToolBar->hide();
    showWelcomePage(true);
}

bool MainWindow::confirmBatchCancel()
{
    ChannelConfigModel *model = ChannelConfigModel::instance();
    // Returns true only when a batch is queued and the user keeps it, so the caller stops; an
    // empty queue or a Yes, which clears the queue, gives false.
    if (model->batchQueueSize() < 1)
        return false;
    QMessageBox box(QMessageBox::Question, tr("Cancel Batch Processing"),
                    tr("Do you want to cancel the current Sorting/Detecting batch processes?"),
                    QMessageBox::Yes | QMessageBox::No);
    if (box.exec() == QMessageBox::Yes) {
        model->clearBatchQueue();
        return false;
    }
    return true;
}

void MainWindow::closeSession(bool force)
{
    // The import task's first-channel signal must be on its way before its
    // recording ends, so that the tracker can tell it from the next one's.
    m_importTask.waitForFinished();
    m_import.closed();
    FileInterface::instance()->closeAll();

    if (m_recordingOpen) {
        // The folder is gone when the preferences delete channel files; the
        // editing session then is not written and the folder not made again.
        // A failed write is told: the sorting lives only in the model, and the
        // files stay as they were, the earlier session file whole.
        if (SessionFolder::exists(m_sessionFolder))
            slotSaveEditingSession();
        // The user's folder, which slotInitData prefers on the next opening.
        saveLayout(ConfigModel::configurationFolder());
    }

    // Without an open recording nothing was built to tear down, unless force asks for it anyway.
    if (!m_recordingOpen && !force) {
        m_page = PageNone;
        return;
    }

    ui->mainToolBar->hide();
    // A shown Options dock is hidden the same way as in showNoRecordingState: checked, then
    // toggled off by the trigger.
    const bool optionsShown = m_optionsAction->isChecked();
    m_optionsAction->setVisible(false);
    if (optionsShown) {
        m_optionsAction->setChecked(true);
        m_optionsAction->trigger();
    }
    showNoRecordingState();
    updateRecentFilesMenu();

    // Deleting the tool bar takes it out of the window; the null pointer lets buildViews make a
    // new one for the next recording.
    delete m_widgetsToolBar;
    m_widgetsToolBar = nullptr;
    delete m_optionsPanel;
    m_optionsPanel = nullptr;

    deleteViews();

    // The title loses the file name it got in openFiles.
    setWindowTitle(windowTitleText());
    m_recordingOpen = false;
    m_page = PageNone;
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    // A kept batch vetoes the close and the window stays open.
    if (confirmBatchCancel()) {
        event->ignore();
        return;
    }
    closeSession(false);
    // Saved after closeSession, so whatever closeSession stored in the configuration model is
    // written too.
    ConfigModel::instance()->save(ConfigModel::configurationFolder());
    event->accept();
}

void MainWindow::changeEvent(QEvent *event)
{
    // Only entering full screen is handled; every other event and state returns at once.
    if (event->type() != QEvent::WindowStateChange || windowState() != Qt::WindowFullScreen)
        return;
    // Hiding and showing again lays the tool bars out for the new screen size.
    for (QToolBar *bar :
         {static_cast<QToolBar *>(m_widgetsToolBar), static_cast<QToolBar *>(m_dockToolBar), ui->mainToolBar}) {
        if (bar && bar->isVisible()) {
            bar->hide();
            bar->show();
        }
    }
    QToolBar *left = ui->leftToolBar;
    // The left bar is flipped twice whatever its state, so it ends as visible or hidden as before.
    if (left->isVisible()) {
        left->hide();
        left->show();
    } else {
        left->show();
        left->hide();
    }
}

QMenu *MainWindow::createPopupMenu()
{
    ChannelConfigModel *model = ChannelConfigModel::instance();
    const int current = model->currentChannel();
    // The page is kept in the current channel's page column under the user role.
    const int currentPage = model->data(model->index(current, ColPage), Qt::UserRole).toInt();
    QMenu *menu = QMainWindow::createPopupMenu();
    if (!menu)
        return nullptr;
    DockToolbar::adjustPopupMenu(menu, currentPage);
    for (QAction *action : menu->actions()) {
        // Matches the title buildViews gives the Sort page's tool bar.
        if (action->text() != QLatin1String("Widgets Toolbar"))
            continue;
        // On Detect the entry is greyed and unticked, on Sort it is usable, and on other pages it
        // is left as QMainWindow made it.
        if (currentPage == PageDetect) {
            action->setEnabled(false);
            action->setChecked(false);
        } else if (currentPage == PageSort) {
            action->setEnabled(true);
        }
        break;
    }
    return menu;
}

void MainWindow::updateRecentFilesMenu()
{
    m_files.addRecent();
    // The list is updated and stored in the preferences before the menu is rebuilt from it.
    m_files.saveToPreferences(ConfigModel::instance());
    QMenu *menu = ui->menuRecent_Files;
    if (m_files.recentFiles.isEmpty()) {
        menu->setEnabled(false);
        return;
    }
    menu->clear(); // deletes the entries: the menu is their parent
    menu->setEnabled(true);
    // The welcome page's list is rebuilt in step with the menu.
    if (m_welcomePage)
        m_welcomePage->clearRecentFiles();
    for (const QString &path : qAsConst(m_files.recentFiles)) {
        auto *item = new RecentFileItem(path, menu);
        // Queued: opening refreshes this menu, which deletes the entry that is
        // still emitting.
        connect(item, &RecentFileItem::triggered, this, qOverload<const QString &>(&MainWindow::slotOpenFile),
                Qt::QueuedConnection);
        menu->addAction(item);
        if (m_welcomePage)
            m_welcomePage->addRecentFile(path);
    }
}

void MainWindow::loadWindowGeometry(const QString &folder)
{
    WindowLayout::loadGeometry(this, folder);
}

void MainWindow::restoreLayout(const QString &folder)
{
    WindowLayout::restore(this, folder);
}

void MainWindow::saveLayout(const QString &folder)
{
    WindowLayout::save(this, folder);
}

void MainWindow::setCurrentPage(int newPage)
{
    ChannelConfigModel *model = ChannelConfigModel::instance();
    const QModelIndex index = model->index(model->currentChannel(), ColPage);
    // An invalid index, for example with no current channel, or an unchanged page writes nothing;
    // the page is read with the user role and written with the display role.
    if (!index.isValid() || model->data(index, Qt::UserRole).toInt() == newPage)
        return;
    model->setData(index, newPage, Qt::DisplayRole);
}

void MainWindow::slotStateDetect()
{
    setCurrentPage(PageDetect);
}

void MainWindow::slotStateSort()
{
    setCurrentPage(PageSort);
}

void MainWindow::slotStatePublish()
{
    setCurrentPage(PagePublish);
}

void MainWindow::slotDisplayError(int channel, QString error)
{
    // A negative channel means an error tied to no channel; channel 3 gives the title "Error in
    // Channel 3".
    const QString title = channel < 0 ? tr("Error found") : tr("Error in Channel ") + QString::number(channel);
    QMessageBox box(QMessageBox::Critical, title, error, QMessageBox::Ok);
    box.exec();
}

void MainWindow::slotSetUndoEnabled(bool enabled)
{
    ui->actionUndo->setEnabled(enabled);
}

void MainWindow::slotSetRedoEnabled(bool enabled)
{
    ui->actionRedo->setEnabled(enabled);
}

void MainWindow::slotOptionsChange(bool)
{
}

void MainWindow::checkCurrentPageButton()
{
    ChannelConfigModel *model = ChannelConfigModel::instance();
    const int current = model->value(model->currentChannel(), ColPage).toInt();
    // Values outside 0 to 2 index no button and change nothing.
    if (current < 0 || current > 2)
        return;
    // The exclusive group unchecks the other buttons, and setChecked emits no clicked, so no page
    // is written back.
    if (QuarnvaleButton *button = m_pageActions[size_t(current)]->widget())
        button->setChecked(true);
}

void MainWindow::slotWizardPageChanged(int channel, WizardPage newPage)
{
    const int old = m_page;
    // A repeated signal for the shown page changes nothing.
    if (newPage == old)
        return;
    // The Channels and Timeline docks keep their sizes over a page change,
    // whatever the docks of the new page do; each page's own docks come back
    // as the page last showed them.
    if (old != PageNone) {
        m_dockSizes->leave(old);
        DockToolbar::showPageDocks(newPage, false);
        // Going from Detect to Sort brings the feature grid to the front.
        if (newPage == PageSort && old == PageDetect)
            DockToolbar::raiseDock(kFeatureGridDock);
    }
    if (m_optionsPanel)
        m_optionsPanel->showPage(newPage);
    m_page = newPage;
    // Detect hides the Sort page's tool bar and chooses its views by the channel's signal energy
    // type; every other page shows the bar.
    if (newPage == PageDetect) {
        if (m_widgetsToolBar)
            m_widgetsToolBar->hide();
        slotSignalEnergyTypeChanged(channel);
    } else if (m_widgetsToolBar) {
        m_widgetsToolBar->show();
    }
    m_views->showPageViews(newPage);
    // A page written into the model (another channel's page, a loaded
    // session, the Publish page, whose button is never enabled) reaches the
    // buttons only here.
    checkCurrentPageButton();
    // The first page after an opening skips leave and enter; slotInitData records the restored
    // sizes instead.
    if (old != PageNone)
        m_dockSizes->enter(newPage);
}

void MainWindow::slotChannelChanged(int channel)
{
    ChannelConfigModel *model = ChannelConfigModel::instance();
    const QVector<QVariant> row = model->values(channel, {ColState, ColSdFileInit, ColWaveforms});
    // A row with fewer than the three requested values changes nothing.
    if (row.size() < 3)
        return;
    const int state = row.at(0).toInt();
    // While a channel detects or sorts, all page buttons are disabled except the one of the
    // running stage.
    const bool busy = state == StateDetecting || state == StateSorting;
    for (ToolbarWidgetAction *action : m_pageActions)
        action->setEnabled(!busy);
    if (state == StateDetecting)
        m_pageActions[PageDetect]->setEnabled(true);
    if (state == StateSorting)
        m_pageActions[PageSort]->setEnabled(true);
    // Sorting needs an initialised spike file and a nonzero waveform count.
    const bool ready = row.at(1).toBool() && row.at(2).toULongLong() != 0;
    // Idle, initialised and with 120 waveforms: Detect and Sort are enabled and Publish is
    // disabled; with 0 waveforms Sort is disabled too. While sorting only Sort stays enabled.
    if (state == StateDetecting) {
        m_pageActions[PageSort]->setEnabled(false);
        m_pageActions[PagePublish]->setEnabled(false);
    } else if (state != StateSorting) {
        m_pageActions[PageSort]->setEnabled(ready);
        m_pageActions[PagePublish]->setEnabled(false);
    }
    checkCurrentPageButton();
    // On Detect the views follow the channel's signal energy type.
    if (m_page == PageDetect)
        slotSignalEnergyTypeChanged(channel);
}

void MainWindow::slotSpikesInitialized(int channel)
{
    // Spikes of other channels leave the buttons, which show the current channel, as they are.
    if (channel == ChannelConfigModel::instance()->currentChannel())
        slotChannelChanged(channel);
}

void MainWindow::slotChannelStateChanged(int channel, ChannelState)
{
    if (channel == ChannelConfigModel::instance()->currentChannel())
        slotChannelChanged(channel);
    // Once any channel has changed state, parameter files can be saved and loaded.
    ui->actionLoad_Parameters->setEnabled(true);
    ui->actionSave_Parameters->setEnabled(true);
}

void MainWindow::slotSortFeaturesChanged(int channel)
{
    slotChannelChanged(channel);
}

void MainWindow::slotSignalEnergyTypeChanged(int channel)
{
    m_views->followSignalEnergyType(channel, m_page);
}

void MainWindow::slotGlEditStateChanged(int, GLWidgetState editState)
{
    // Entering the 3-D cluster edit brings its dock to the front; other edit states raise nothing.
    if (editState == GLClusters)
        DockToolbar::raiseDock(kClusters3DDock);
}

void MainWindow::slotResetLayout()
{
    // The layout shipped beside the program, not the user's saved one.
    restoreLayout(QCoreApplication::applicationDirPath());
    // The restored sizes become the ones remembered for the pages.
    m_dockSizes->rememberRestored();
    DockToolbar::showPageDocks(m_page, false);
    // The Sort page's tool bar is shown only on that page.
    if (m_widgetsToolBar)
        m_widgetsToolBar->setVisible(m_page == PageSort);
}

// Opening and closing recordings ---------------------------------------------

void MainWindow::slotOpenFile()
{
    m_files.lastFile.clear();
    // A kept batch means nothing is opened.
    if (confirmBatchCancel())
        return;
    const QString path = m_files.chooseFile(this);
    // An empty path means the file dialog was cancelled.
    if (!path.isEmpty())
        openPath(path);
}

void MainWindow::slotOpenFile(const QString &filename)
{
    if (!confirmBatchCancel())
        openPath(filename);
}

void MainWindow::slotOpenAndMerge()
{
    if (confirmBatchCancel())
        return;
    QStringList files;
    QString sessionPath;
    QString folder;
    // A cancelled dialog still gives a folder, but no files or session path.
    if (!askConcatenation(&files, &sessionPath, &folder)) {
        files.clear();
        sessionPath.clear();
    }
    // The folder is remembered even when the dialog was cancelled.
    if (!folder.isEmpty())
        m_files.lastPath = folder;
    // Too little space drops the files, and the dialog counts as cancelled.
    if (!files.isEmpty() && !RecordingFiles::hasEnoughSpace(m_files.lastPath, files))
        files.clear();
    if (!files.isEmpty()) {
        m_files.lastFile = sessionPath;
        // Marks the recording as merged, so chooseSaveTargets uses the merged-save dialog.
        m_files.concatenated = true;
    }
    // A cancelled dialog closes the shown recording too.
    closeSession(false);
    // With an empty list openFiles returns at once and the window stays in its no-recording state.
    openFiles(sessionPath, files);
}

void MainWindow::slotCloseFile()
{
    if (!confirmBatchCancel())
        closeSession(false);
}

void MainWindow::openPath(const QString &path)
{
    if (!RecordingFiles::checkExists(path)) {
        QMessageBox box(QMessageBox::Critical, tr("File not found"),
                        tr("The selected file does not exist. \nPlease select another file to open."),
                        QMessageBox::Ok);
        box.exec();
        // The missing path is dropped from the recent list and the menu rebuilt.
        if (m_files.removeRecent(path))
            m_files.addRecent();
        updateRecentFilesMenu();
        return;
    }
    m_files.lastFile = path;
    // readFileList gives the recording files that belong to the chosen path.
    openFiles(path, m_files.readFileList(path));
}

bool MainWindow::openFiles(const QString &path, QStringList files)
{
    // An empty list or too little space leaves the shown session untouched.
    if (files.isEmpty() || !RecordingFiles::hasEnoughSpace(path, files))
        return false;
    // The old session is closed and saved before the model is cleared for the new one.
    closeSession(false);
    ChannelConfigModel::instance()->clear();
    m_sessionFolder = SessionFolder::of(path);

    // When the session is not continued, the files related to the path are added to the list.
    if (!RecordingFiles::continueSession(this, m_sessionFolder))
        files = RecordingFiles::addRelatedFiles(files, path);
    if (files.isEmpty())
        return false;
    m_files.addRecent();

    FileInterface *service = FileInterface::instance();
    // A failed open shows the service's error and removes the session folder if it stayed empty.
    if (!service->openFiles(files, m_sessionFolder)) {
        QMessageBox box(QMessageBox::Critical, tr("Error opening file"), service->errorText(), QMessageBox::Ok);
        box.exec();
        dropEmptySessionFolder();
        return false;
    }
    setWindowTitle(windowTitleText() + QStringLiteral(" - ") + QFileInfo(path).fileName());
    // Tells the tracker a new import begins, so slotInitData accepts its first-channel signal.
    m_import.started();
    // importFiles runs on the global thread pool; closeSession waits on this future.
    m_importTask = QtConcurrent::run(service, &FileInterface::importFiles);
    // The docks are built at once while the import runs; without continuous data the layout is
    // spike-only and the Detect button stays hidden.
    buildAnalysisLayout(!service->inputFileSet().hasContinuousData());
    return true;
}

void MainWindow::dropEmptySessionFolder()
{
    if (!m_sessionFolder.isEmpty())
        QDir().rmdir(m_sessionFolder); // only when empty
}

void MainWindow::buildAnalysisLayout(bool spikeOnly)
{
    // Runs at every opening; UniqueConnection keeps a single connection, where a plain connect
    // would call the slot once per opening.
    connect(ChannelConfigModel::instance(), &ChannelConfigModel::wizardPageChanged, this,
            &MainWindow::slotWizardPageChanged, Qt::UniqueConnection);
    showWelcomePage(false);
    // All buttons are hidden and then shown to match the data, so buttons shown for an earlier
    // recording do not linger.
    for (ToolbarWidgetAction *action : m_pageActions)
        action->setVisible(false);
    buildViews(spikeOnly);
    m_pageActions[PageDetect]->setVisible(!spikeOnly);
    m_pageActions[PageSort]->setVisible(true);
    m_pageActions[PagePublish]->setVisible(true);
    m_recordingOpen = true;
}

void MainWindow::slotInitData(int channel)
{
    // A signal from an earlier import, or a second signal from this one, is dropped.
    if (!m_import.acceptFirstChannel(channel))
        return;
    // A negative channel means the import failed: the box shows the service's error, and the
    // forced close tears the built layout down.
    if (channel < 0) {
        QMessageBox box(QMessageBox::Critical, tr("Error opening file"), FileInterface::instance()->errorText(),
                        QMessageBox::Ok);
        box.exec();
        closeSession(true);
        showNoRecordingState();
        dropEmptySessionFolder();
        return;
    }
    // Tells the channel table its first row and fills the Sort page's tool bar before the layout
    // is shown.
    prepareViewsForChannel(channel);
    // On a first run the user has no layout yet: the one shipped beside the
    // program gives the window its docks. Its dock sizes hold for the window
    // size it was saved at, so that size comes first; otherwise growing the
    // window to it afterwards spreads the difference over the docks.
    const QString userFolder = ConfigModel::configurationFolder();
    // The user's saved layout wins whenever one exists.
    if (WindowLayout::hasState(userFolder)) {
        restoreLayout(userFolder);
    } else {
        loadWindowGeometry(QCoreApplication::applicationDirPath());
        restoreLayout(QCoreApplication::applicationDirPath());
    }
    m_optionsAction->setVisible(true);
    // Unchecked, the trigger toggles it to checked and shows the Options dock.
    if (!m_optionsAction->isChecked())
        m_optionsAction->trigger();
    for (QAction *action : {ui->actionClose_File, ui->actionLoad_Parameters, ui->actionReset_Layout,
                            ui->actionSave_Editing_Session, ui->actionSave_Parameters})
        action->setEnabled(true);
    // The channel table's first show makes its first row current, and so sets
    // the page; when the layout hides the table, the window does it.
    if (m_page == PageNone)
        ChannelConfigModel::instance()->slotRowChanged(channel);
    m_dockSizes->rememberRestored();
    DockToolbar::showPageDocks(m_page, true);
    // The Sort page's tool bar is shown only on that page.
    if (m_widgetsToolBar)
        m_widgetsToolBar->setVisible(m_page == PageSort);
    m_dockToolBar->show();
    ui->mainToolBar->show();
    ui->leftToolBar->show();
    // The 3-D view is made last, after the layout and tool bars are in place.
    createGLWidget();
}

void MainWindow::slotFileImported()
{
    // Save is enabled only once the import of the current recording has finished.
    if (m_import.acceptImported())
        ui->actionSave->setEnabled(true);
}

// Saving, editing session, parameter files, undo, preferences, About ---------

void MainWindow::slotSave()
{
    const QStringList outputs = chooseSaveTargets();
    // An empty list means the user cancelled, or a check refused the targets.
    if (!outputs.isEmpty())
        SaveProgress::start(this, outputs);
}

QStringList MainWindow::chooseSaveTargets()
{
    InputFileSet &input = FileInterface::instance()->inputFileSet();
    QStringList outputs;
    bool askReplace = true;
    // Merged recordings are saved through a dialog that lists their source files.
    if (m_files.concatenated) {
        QString folder;
        if (!askSaveConcatenated(FileInterface::instance()->fileNames(), &outputs, &folder))
            return {};
        m_files.lastPath = folder;
        // The dialog has asked about replacing its outputs already.
        askReplace = false;
    } else {
        QString selected;
        // The name is completed below, so the question about replacing a file
        // is asked here, for the name actually written.
        const QString chosen = QFileDialog::getSaveFileName(
            this, tr("Save As"), m_files.lastPath + QStringLiteral("/untitled.nev"), SaveTargets::filter(), &selected,
            QFileDialog::DontUseNativeDialog | QFileDialog::DontConfirmOverwrite);
        if (chosen.isEmpty())
            return {};
        // The output name is the chosen name completed with the suffix of the selected filter.
        outputs << SaveTargets::outputPath(chosen, SaveTargets::suffixOfFilter(selected));
        m_files.lastPath = QFileInfo(chosen).absolutePath();
    }
    // Every opened recording is a source, the spike files beside continuous
    // ones too.
    if (outputs.isEmpty() || !SaveTargets::confirm(outputs, input.continuousFileNames() + input.spikeFileNames(), askReplace))
        return {};
    return outputs;
}

bool MainWindow::reportXmlFailure(bool ok, const QString &title)
{
    // Returns true only when it showed the model's XML error.
    if (ok)
        return false;
    QMessageBox box(QMessageBox::Critical, title, ChannelConfigModel::instance()->xmlError(), QMessageBox::Ok);
    box.exec();
    return true;
}

void MainWindow::slotSaveEditingSession()
{
    // Before the first opening there is no folder to write to.
    if (m_sessionFolder.isEmpty())
        return;
    const QString path = QDir(m_sessionFolder).filePath(QLatin1String(SessionFolder::kSessionFile));
    reportXmlFailure(ChannelConfigModel::instance()->saveXml(path, false), tr("Error saving the analysis session"));
}

void MainWindow::slotSaveParameters()
{
    // The default name lies in the session folder; an empty name means the dialog was cancelled.
    const QString name = QFileDialog::getSaveFileName(this, tr("Save File"),
                                                      m_sessionFolder + QStringLiteral("/parameters.kvp"),
                                                      tr("KVP Files (*.kvp)"), nullptr,
                                                      QFileDialog::DontUseNativeDialog);
    if (!name.isEmpty())
        reportXmlFailure(ChannelConfigModel::instance()->saveXml(name, true), tr("Error saving parameters"));
}

void MainWindow::slotLoadParameters()
{
    const QString name = QFileDialog::getOpenFileName(this, tr("Please select a parameter file"), m_sessionFolder,
                                                      tr("KVP files (*.kvp)"), nullptr,
                                                      QFileDialog::DontUseNativeDialog);
    QList<int> channels;
    // Cancelling either dialog loads nothing.
    if (name.isEmpty() || !askLoadParameters(&channels))
        return;
    // Parameters are applied only to the channels chosen in the dialog.
    reportXmlFailure(ChannelConfigModel::instance()->loadParameters(name, channels), tr("Error loading parameters"));
}

void MainWindow::slotUndo()
{
    ChannelConfigModel *model = ChannelConfigModel::instance();
    // Undo and redo act only on the current channel's history.
    model->undo(model->currentChannel());
}

void MainWindow::slotRedo()
{
    ChannelConfigModel *model = ChannelConfigModel::instance();
    model->redo(model->currentChannel());
}

void MainWindow::slotPreferences()
{
    // The dialog is told about continuous data only while a recording is open.
    runPreferences(m_recordingOpen && FileInterface::instance()->inputFileSet().hasContinuousData());
}

void MainWindow::slotAboutKIVO()
{
    AboutBox::exec();
}

// Views -----------------------------------------------------------------------
// The docks' contents live in ViewDocks; the window keeps the Options panel
// and the Sort page's tool bar, which are its own.

void MainWindow::buildViews(bool spikeOnly)
{
    m_views->buildChannels();
    // Made for each recording, since closeSession deletes the panel and clears the pointer.
    if (!m_optionsPanel) {
        m_optionsPanel = new OptionsSlider(m_optionsDock);
        m_optionsDock->setWidget(m_optionsPanel);
        ui->leftToolBar->setContentsMargins(0, 0, 0, 0);
    }
    if (!m_widgetsToolBar) {
        m_widgetsToolBar = new MainWidgetToolBar(this);
        // The title must match the entry that createPopupMenu looks for.
        m_widgetsToolBar->setWindowTitle(QStringLiteral("Widgets Toolbar"));
        m_widgetsToolBar->setObjectName(QStringLiteral("Widgets Toolbar"));
        addToolBar(Qt::TopToolBarArea, m_widgetsToolBar);
        // Hidden until a page is chosen; slotInitData and slotWizardPageChanged show it on Sort.
        m_widgetsToolBar->hide();
        m_widgetsToolBar->setStyleSheet(QStringLiteral("QToolBar { border: 0px; background-color: #FFFFFF}"));
    }
    m_views->buildViews(spikeOnly);
}

void MainWindow::deleteViews()
{
    m_views->clear();
}

void MainWindow::prepareViewsForChannel(int channel)
{
    if (ChannelTableView *table = m_views->channelTable())
        table->initialRow = channel;
    if (m_widgetsToolBar)
        m_widgetsToolBar->createActions();
}

void MainWindow::createGLWidget()
{
    m_views->createGLWidget();
}

bool MainWindow::askConcatenation(QStringList *files, QString *sessionPath, QString *folder)
{
    MergeFilesDialog dialog(m_files.lastPath, this);
    const bool accepted = dialog.exec() == QDialog::Accepted;
    *folder = dialog.folder;
    if (!accepted)
        return false;
    *files = dialog.files;
    *sessionPath = dialog.sessionPath;
    return true;
}

bool MainWindow::askSaveConcatenated(const QStringList &sources, QStringList *outputs, QString *folder)
{
    // Without a parent, so the dialog is not centred on the window.
    SaveMergedFilesDialog dialog(sources, m_files.lastPath);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    *outputs = dialog.outputs;
    *folder = dialog.folder;
    return true;
}

bool MainWindow::runPreferences(bool continuousDataAvailable)
{
    PreferencesDialog dialog(this);
    // Set before exec so the dialog can use it while it is shown.
    dialog.continuousDataAvailable = continuousDataAvailable;
    return dialog.exec() == QDialog::Accepted;
}

bool MainWindow::askLoadParameters(QList<int> *channels)
{
    LoadParametersDialog dialog;
    // A dialog accepted with no choice counts as cancelled.
    if (dialog.exec() != QDialog::Accepted || dialog.selection == LoadParametersDialog::NoChoice)
        return false;
    *channels = dialog.channels();
    return true;
}
