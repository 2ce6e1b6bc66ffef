// The one main window of the program: its menus, actions and tool bars, the
// Options dock and the ten view docks, the welcome page while no recording is
// open, and the orderly stop of a recording and of the program.
//
// The constructor is the first user of every central service (file service,
// channel model, both dispatchers, preferences), so they are all created on
// the GUI thread, in a fixed order. Everything here runs on the GUI thread;
// the model's signals from other threads arrive queued.
#pragma once

#include "app/ImportTracker.h"
#include "app/RecordingFiles.h"
#include "app/WelcomePage.h"
#include "model/ChannelColumn.h"

#include <QFuture>
#include <QList>
#include <QMainWindow>
#include <QPointer>
#include <array>

class DockToolbar;
class DockWidget;
class MainWidgetToolBar;
class OptionsSlider;
class PageDockSizes;
class QAction;
class QButtonGroup;
class QMenu;
class ReadURL;
class ToolbarWidgetAction;
class ViewDocks;

namespace Ui {
class MainWindow;
}

class MainWindow : public QMainWindow
{
    Q_OBJECT
public:
    explicit MainWindow(QWidget *parent = nullptr);
    ~MainWindow() override;

    QSize sizeHint() const override;
    QMenu *createPopupMenu() override;

    // Window layout of a folder's "/settings.ini": the geometry alone, the
    // whole layout, or the current layout written with every view dock shown.
    void loadWindowGeometry(const QString &folder);
    void restoreLayout(const QString &folder);
    void saveLayout(const QString &folder);

    // The welcome page, or an empty strip while a recording's docks fill the
    // window, as the central widget; the one replaced is deleted.
    void showWelcomePage(bool show);

    // The page shown: 0 Detect, 1 Sort, 2 Publish, 3 while no recording is open.
    int page() const { return m_page; }
    bool isRecordingOpen() const { return m_recordingOpen; }
    bool isUpdateCheckSilent() const { return m_silentUpdateCheck; }
    WelcomePage *welcomePage() const { return m_welcomePage; }
    DockToolbar *dockToolBar() const { return m_dockToolBar; }
    DockWidget *optionsDock() const { return m_optionsDock; }
    QAction *optionsAction() const { return m_optionsAction; }
    // The Detect, Sort and Publish buttons' actions.
    const std::array<ToolbarWidgetAction *, 3> &pageActions() const { return m_pageActions; }
    const RecordingFiles &recordingFiles() const { return m_files; }
    // The contents of the view docks of the open recording.
    ViewDocks *views() const { return m_views; }
    OptionsSlider *optionsPanel() const { return m_optionsPanel; }
    MainWidgetToolBar *widgetsToolBar() const { return m_widgetsToolBar; }
    ReadURL *updateReader() const { return m_updateReader; }

    // Whether a version file lists nothing newer than this build; false also
    // for a text that is not a version file.
    static bool isUpToDate(const QString &text);

public slots:
    // Shows the window once; a second call while it is visible does nothing.
    void showWindow();
    void slotWizardPageChanged(int channel, WizardPage page);
    void slotInitData(int channel);
    void slotChannelChanged(int channel);
    void slotSpikesInitialized(int channel);
    void slotChannelStateChanged(int channel, ChannelState state);
    void slotDisplayError(int channel, QString error);
    void slotSortFeaturesChanged(int channel);
    void slotSignalEnergyTypeChanged(int channel);
    void slotGlEditStateChanged(int channel, GLWidgetState editState);
    void slotOptionsChange(bool checked);
    void slotFileImported();

private slots:
    void slotStateDetect();
    void slotStateSort();
    void slotStatePublish();
    void slotOpenFile();
    void slotOpenFile(const QString &filename);
    void slotOpenAndMerge();
    void slotCloseFile();
    void slotSave();
    void slotSaveEditingSession();
    void slotPreferences();
    void slotAboutKIVO();
    void slotResetLayout();
    void slotUndo();
    void slotRedo();
    void slotSaveParameters();
    void slotLoadParameters();
    void slotCheckForUpdates();
    void slotCheckForUpdatesFinished();
    void slotSetUndoEnabled(bool enabled);
    void slotSetRedoEnabled(bool enabled);

protected:
    void closeEvent(QCloseEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void connectActions();
    void setupOptionsDock();
    void createPageButtons();
    void setupPageButtons();
    void connectFileService();
    void connectChannelModel();
    // Writes the page to the current channel unless it has that page already;
    // the model announces the change.
    void setCurrentPage(int page);
    // Checks the page button of the current channel's page.
    void checkCurrentPageButton();
    void showNoRecordingState();
    // Asks whether to cancel waiting batch operations; true means the caller
    // must stop and change nothing.
    bool confirmBatchCancel();
    // Ends the shown recording; force also resets the window when no
    // recording's views were built (a failed import).
    void closeSession(bool force);
    void updateRecentFilesMenu();
    // A silent check shows a box only for a newer version; any check
    // abandons one still running, so a hung start-up check cannot hold back
    // the box of a check asked for from the menu.
    void startUpdateCheck(bool silent);

    // Opening: a path the user chose (a recording or a concatenated file
    // session), then the recordings it stands for under its session folder.
    void openPath(const QString &path);
    bool openFiles(const QString &path, QStringList files);
    // The window side of an opened recording: page buttons, views, the
    // recording marked open.
    void buildAnalysisLayout(bool spikeOnly);
    // After a failed opening or import: the folder goes again when the
    // program made it and nothing else is in it.
    void dropEmptySessionFolder();
    // The output paths of "Save As..."; empty when nothing is to be saved.
    QStringList chooseSaveTargets();
    // True after a message box when a file of the editing session or a
    // parameter file could not be written or read.
    bool reportXmlFailure(bool ok, const QString &title);

    // Seams for the views of a recording and the dialogs, which plug in here.
    // The views of the ten docks for continuous or spike-only data.
    void buildViews(bool spikeOnly);
    // Empties the view docks and deletes their contents; view pointers go too.
    void deleteViews();
    // Before the first show of the docks: the channel table's first row and
    // the Sort page's tool-bar actions.
    void prepareViewsForChannel(int channel);
    // The 3-D view, made once the first channel has arrived.
    void createGLWidget();
    // The concatenation dialog: the recordings in order, the concatenated file
    // session's path and the dialog's last folder; false when cancelled.
    bool askConcatenation(QStringList *files, QString *sessionPath, QString *folder);
    // The save dialog of a concatenated recording: one output per source and
    // the dialog's folder; false when cancelled.
    bool askSaveConcatenated(const QStringList &sources, QStringList *outputs, QString *folder);
    // The preferences dialog; the continuous-samples field only when the open
    // recording has continuous data.
    bool runPreferences(bool continuousDataAvailable);
    // The channels a parameter file goes to (empty: every channel); false when
    // the dialog was cancelled or closed without a choice.
    bool askLoadParameters(QList<int> *channels);

    Ui::MainWindow *ui;
    DockWidget *m_optionsDock = nullptr;
    QAction *m_optionsAction = nullptr;
    OptionsSlider *m_optionsPanel = nullptr;
    MainWidgetToolBar *m_widgetsToolBar = nullptr;
    ViewDocks *m_views = nullptr;
    DockToolbar *m_dockToolBar = nullptr;
    std::array<ToolbarWidgetAction *, 3> m_pageActions{};
    QButtonGroup *m_pageButtonGroup = nullptr;
    int m_page = PageNone;
    RecordingFiles m_files;
    bool m_recordingOpen = false;
    QString m_sessionFolder;
    // The central widget is one of these two; the other does not exist.
    QPointer<WelcomePage> m_welcomePage;
    QPointer<QWidget> m_placeholder;
    ReadURL *m_updateReader = nullptr;
    bool m_silentUpdateCheck = true;
    PageDockSizes *m_dockSizes = nullptr;
    ImportTracker m_import;
    // The import task of the open recording: it must have sent its
    // first-channel signal before the recording may be closed.
    QFuture<bool> m_importTask;
};
