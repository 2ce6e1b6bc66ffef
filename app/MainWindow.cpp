#include "app/MainWindow.h"
#include "ui_MainWindow.h"

#include "app/DockToolbar.h"
#include "app/DockWidget.h"
#include "app/ToolbarWidgetAction.h"
#include "app/WelcomePage.h"
#include "app/WindowLayout.h"
#include "engine/SpikeProxyModel.h"
#include "engine/TimeProxyModel.h"
#include "files/FileInterface.h"
#include "model/ChannelConfigModel.h"
#include "model/ConfigModel.h"
#include "panels/QuarnvaleButton.h"
#include "panels/RecentFileItem.h"

#include <QButtonGroup>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QIcon>
#include <QMessageBox>
#include <QThread>
#include <QToolButton>

#ifndef KIVO_ORGANIZATION_DOMAIN
#define KIVO_ORGANIZATION_DOMAIN "quarnvale.com"
#endif

namespace {

const char kPageTexts[3][8] = {"Detect", "Sort", "Publish"};

// Dock-view indices in the order a closing recording empties them.
constexpr int kDockClearOrder[] = {8, 4, 5, 1, 3, 2, 0, 6, 7, 9};

QString windowTitleText()
{
    return QCoreApplication::translate("MainWindow", "Kivo Workbench");
}

} // namespace

MainWindow::MainWindow(QWidget *parent)
    : QMainWindow(parent)
    , ui(new Ui::MainWindow)
{
    ui->setupUi(this);
    m_optionsDock = ui->dockOptions;
    connectActions();

    m_dockToolBar = new DockToolbar(this);
    m_dockToolBar->setWindowTitle(QStringLiteral("Docks Toolbar"));
    m_dockToolBar->setObjectName(QStringLiteral("Docks Toolbar"));
    addToolBar(Qt::TopToolBarArea, m_dockToolBar);

    // The update check's reader comes with the update check; until then the
    // check does nothing.

    m_page = PageNone;
    setupOptionsDock();
    ui->leftToolBar->setStyleSheet(QStringLiteral("QToolBar { border: 0px; background-color: #FFFFFF}"));

    connectFileService();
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
    config->load(ConfigModel::configurationFolder());
    m_files.loadFromPreferences(config);

    setDockOptions(QMainWindow::AllowNestedDocks | QMainWindow::AllowTabbedDocks);
    setCorner(Qt::TopLeftCorner, Qt::LeftDockWidgetArea);
    setCorner(Qt::BottomLeftCorner, Qt::LeftDockWidgetArea);
    setCorner(Qt::TopRightCorner, Qt::RightDockWidgetArea);
    setCorner(Qt::BottomRightCorner, Qt::BottomDockWidgetArea);

    loadWindowGeometry(ConfigModel::configurationFolder());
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
    delete ui;
    delete m_welcomePage.data();
    delete m_placeholder.data();
    delete m_pageButtonGroup;
}

void MainWindow::connectActions()
{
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
    icon.addFile(QStringLiteral(":/new/Bitmaps/Bitmaps/options_PB.png"), QSize(), QIcon::Normal, QIcon::On);
    icon.addFile(QStringLiteral(":/new/Bitmaps/Bitmaps/options_PB_hovered.png"), QSize(), QIcon::Active, QIcon::On);
    icon.addFile(QStringLiteral(":/new/Bitmaps/Bitmaps/options_PB_pushed.png"), QSize(), QIcon::Active, QIcon::Off);
    m_optionsDock->refreshTitle();
    m_optionsDock->setObjectName(QStringLiteral("Options"));

    m_optionsAction = m_optionsDock->toggleViewAction();
    m_optionsAction->setIcon(icon);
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
    connect(files, &FileInterface::sucessImportingFile, this, &MainWindow::slotInitData);
    connect(files, &FileInterface::error, this, &MainWindow::slotDisplayError);
    connect(files, &FileInterface::fileImported, this, &MainWindow::slotFileImported);
}

void MainWindow::createPageButtons()
{
    for (int i = 0; i < 3; ++i)
        m_pageActions[size_t(i)] = new ToolbarWidgetAction(ui->mainToolBar, tr(kPageTexts[i]), 2);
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
    void (MainWindow::*const pageSlots[3])() = {&MainWindow::slotStateDetect, &MainWindow::slotStateSort,
                                            &MainWindow::slotStatePublish};
    for (int i = 0; i < 3; ++i) {
        QuarnvaleButton *button = m_pageActions[size_t(i)]->widget();
        if (!button)
            continue;
        button->setCheckable(true);
        button->setAttribute(Qt::WA_LayoutUsesWidgetRect);
        m_pageButtonGroup->addButton(button);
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

QSize MainWindow::sizeHint() const
{
    return size();
}

void MainWindow::showWindow()
{
    if (isVisible())
        return;
    show();
    const bool checkOnStart = QVariant(ConfigModel::instance()->value(ConfigModel::UpdatesOnStartup)).toBool();
    if (checkOnStart) {
        m_silentUpdateCheck = true;
        slotCheckForUpdates();
    } else {
        m_silentUpdateCheck = false;
    }
}

void MainWindow::showWelcomePage(bool show)
{
    if (show) {
        if (!m_welcomePage) {
            m_welcomePage = new WelcomePage(this);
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
            m_placeholder = new QWidget;
            m_placeholder->setMaximumHeight(1);
        }
        if (centralWidget() != m_placeholder)
            setCentralWidget(m_placeholder);
    }
}

void MainWindow::showNoRecordingState()
{
    for (QAction *action : {ui->actionClose_File, ui->actionLoad_Parameters, ui->actionReset_Layout,
                            ui->actionSave_Editing_Session, ui->actionSave_Parameters, ui->actionRedo,
                            ui->actionUndo, ui->actionSave})
        action->setEnabled(false);

    m_optionsAction->setVisible(false);
    m_optionsAction->setChecked(true);
    m_optionsAction->trigger();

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
    FileInterface::instance()->closeAll();

    if (m_recordingOpen) {
        // The folder is gone when the preferences delete channel files; the
        // editing session then is not written and the folder not made again.
        if (!m_sessionFolder.isEmpty() && QDir(m_sessionFolder).exists())
            ChannelConfigModel::instance()->saveXml(m_sessionFolder + QStringLiteral("/channelModel.xml"), false);
        saveLayout(ConfigModel::configurationFolder());
    }

    if (!m_recordingOpen && !force) {
        m_page = PageNone;
        return;
    }

    ui->mainToolBar->hide();
    const bool optionsShown = m_optionsAction->isChecked();
    m_optionsAction->setVisible(false);
    if (optionsShown) {
        m_optionsAction->setChecked(true);
        m_optionsAction->trigger();
    }
    showNoRecordingState();
    updateRecentFilesMenu();

    delete m_widgetsToolBar;
    m_widgetsToolBar = nullptr;
    delete m_optionsPanel;
    m_optionsPanel = nullptr;

    for (int index : kDockClearOrder) {
        DockWidget *dock = DockToolbar::dockWidget(index);
        QWidget *content = dock ? dock->widget() : nullptr;
        DockToolbar::clearDock(index);
        delete content;
    }

    setWindowTitle(windowTitleText());
    m_recordingOpen = false;
    m_page = PageNone;
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    if (confirmBatchCancel()) {
        event->ignore();
        return;
    }
    closeSession(false);
    ConfigModel::instance()->save(ConfigModel::configurationFolder());
    event->accept();
}

void MainWindow::changeEvent(QEvent *event)
{
    if (event->type() != QEvent::WindowStateChange || windowState() != Qt::WindowFullScreen)
        return;
    // Hiding and showing again lays the tool bars out for the new screen size.
    for (QToolBar *bar : {m_widgetsToolBar, static_cast<QToolBar *>(m_dockToolBar), ui->mainToolBar}) {
        if (bar && bar->isVisible()) {
            bar->hide();
            bar->show();
        }
    }
    QToolBar *left = ui->leftToolBar;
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
    const int currentPage = model->data(model->index(current, ColPage), Qt::UserRole).toInt();
    QMenu *menu = QMainWindow::createPopupMenu();
    if (!menu)
        return nullptr;
    DockToolbar::adjustPopupMenu(menu, currentPage);
    for (QAction *action : menu->actions()) {
        if (action->text() != QLatin1String("Widgets Toolbar"))
            continue;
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
    m_files.saveToPreferences(ConfigModel::instance());
    QMenu *menu = ui->menuRecent_Files;
    if (m_files.recentFiles.isEmpty()) {
        menu->setEnabled(false);
        return;
    }
    menu->clear(); // deletes the entries: the menu is their parent
    menu->setEnabled(true);
    if (m_welcomePage)
        m_welcomePage->clearRecentFiles();
    for (const QString &path : qAsConst(m_files.recentFiles)) {
        auto *item = new RecentFileItem(path, menu);
        connect(item, &RecentFileItem::triggered, this, qOverload<const QString &>(&MainWindow::slotOpenFile));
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

// The slots below act on a recording's views and dialogs, which come with
// later parts of the window; until then they do nothing.

void MainWindow::slotWizardPageChanged(int, WizardPage) {}
void MainWindow::slotInitData(int) {}
void MainWindow::slotChannelChanged(int) {}
void MainWindow::slotSpikesInitialized(int) {}
void MainWindow::slotChannelStateChanged(int, ChannelState) {}
void MainWindow::slotSortFeaturesChanged(int) {}
void MainWindow::slotSignalEnergyTypeChanged(int) {}
void MainWindow::slotGlEditStateChanged(int, GLWidgetState) {}
void MainWindow::slotFileImported() {}
void MainWindow::slotOpenFile() {}
void MainWindow::slotOpenFile(const QString &) {}
void MainWindow::slotOpenAndMerge() {}
void MainWindow::slotCloseFile() {}
void MainWindow::slotSave() {}
void MainWindow::slotSaveEditingSession() {}
void MainWindow::slotPreferences() {}
void MainWindow::slotAboutKIVO() {}
void MainWindow::slotResetLayout() {}
void MainWindow::slotUndo() {}
void MainWindow::slotRedo() {}
void MainWindow::slotSaveParameters() {}
void MainWindow::slotLoadParameters() {}
void MainWindow::slotCheckForUpdates() {}
void MainWindow::slotCheckForUpdatesFinished() {}
