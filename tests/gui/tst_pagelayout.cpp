// The pages of an open recording in the main window: which docks, tool bars,
// timeline views and option pages each page shows, the page buttons' states,
// the layout kept over a page change, saved on close and reset, and the docks
// of a spike-only recording. The window exists once per process, so ctest runs
// each test function in a process of its own with an empty home folder.
#include "app/DockToolbar.h"
#include "app/DockViewList.h"
#include "app/DockWidget.h"
#include "app/MainWidgetToolBar.h"
#include "app/MainWindow.h"
#include "app/ToolbarWidgetAction.h"
#include "app/ViewDocks.h"
#include "app/ZoomToolBar.h"
#include "files/BatchQ.h"
#include "model/ChannelConfigModel.h"
#include "model/ConfigModel.h"
#include "model/FeaturesAccum.h"
#include "panels/ChannelTableView.h"
#include "panels/OptionsDetectFrame.h"
#include "panels/OptionsSlider.h"
#include "panels/OptionsSortFrame.h"
#include "views/Correlograms.h"
#include "views/FeatureGraphicsView.h"
#include "views/FeatureVSFeature.h"
#include "views/CorrelogramGraphicsView.h"
#include "support/ModalAnswers.h"
#include "support/NevFileWriter.h"
#include "support/RecordingFixture.h"
#include "support/Screenshot.h"
#include "support/SyntheticRecording.h"
#include "tests/gui/support/WindowSteps.h"
#include "tests/gui/support/WindowTestMain.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QMessageBox>
#include <QMouseEvent>
#include <QTabBar>
#include <QSettings>
#include <QSplitter>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>

using namespace WindowSteps;

namespace {

// A channel worth sorting: three distinct spike shapes, a hundred of each,
// over three seconds, so that every Sort-page view has several units to show.
SyntheticRecording::Options sortable(int channels)
{
    SyntheticRecording::Options o = smallRecording(channels);
    o.samples = 90000;
    o.unitsPerChannel = 3;
    o.spikesPerUnit = 100;
    return o;
}

ChannelConfigModel *model()
{
    return ChannelConfigModel::instance();
}

void openAndWait(MainWindow &w, const QString &path)
{
    QVERIFY(QMetaObject::invokeMethod(&w, "slotOpenFile", Qt::DirectConnection, Q_ARG(QString, path)));
    QTRY_VERIFY_WITH_TIMEOUT(action(w, "actionSave")->isEnabled(), kLong);
    QTRY_VERIFY(w.page() != PageNone);
}

void showAndOpen(MainWindow &w, const QString &path)
{
    w.showWindow();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    openAndWait(w, path);
}

// The indices of the visible view docks.
QList<int> visibleDocks()
{
    QList<int> shown;
    for (int i = 0; i < DockViewList::count; ++i)
        if (DockToolbar::dockWidget(i)->isVisible())
            shown << i;
    return shown;
}

void detectCurrent()
{
    const int row = model()->currentChannel();
    QVERIFY(model()->setData(model()->index(row, ColT1), -100, Qt::UserRole));
    QVERIFY(model()->startBatch(4));
    QTRY_VERIFY_WITH_TIMEOUT(cell(row, ColDetected).toBool(), kLong);
    QTRY_VERIFY_WITH_TIMEOUT(!model()->batchQueue().isBusy(), kLong);
    QTRY_VERIFY_WITH_TIMEOUT(cell(row, ColWaveforms).toULongLong() > 0, kLong);
}

bool enabled(const MainWindow &w, int page)
{
    return w.pageActions()[size_t(page)]->isEnabled();
}

// The units of the spikes in a channel's slice, unsorted ones left out.
QSet<int> unitsShown(int row)
{
    QSet<int> units;
    if (const FeaturesAccum features = cell(row, ColFeatures).value<FeaturesAccum>())
        for (int unit : features->units())
            if (unit > 0)
                units << unit;
    return units;
}

// Sorts the current channel into three units through the Sort page's own
// button and waits until every spike has a unit.
void sortCurrent(const MainWindow &w)
{
    const int row = model()->currentChannel();
    QVERIFY(model()->setData(model()->index(row, ColNbrUnitsToSort), 3, Qt::UserRole));
    auto *sort = w.optionsPanel()->sortFrame()->findChild<QAbstractButton *>(QStringLiteral("pushButtonSort"));
    QVERIFY(sort);
    QTRY_VERIFY(sort->isVisible() && sort->isEnabled());
    QTest::mouseMove(sort);
    QTest::mouseClick(sort, Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(unitsShown(row).size() >= 3, kLong);
    QTRY_VERIFY_WITH_TIMEOUT(!model()->batchQueue().isBusy(), kLong);
    QTRY_VERIFY_WITH_TIMEOUT(cell(row, ColState).toInt() != int(StateSorting), kLong);
    // The sorted channel's page buttons are free again.
    QTRY_VERIFY(enabled(w, PageDetect) && enabled(w, PageSort));
}

// Waits until the Sort page's views of a three-unit channel are shown: three
// auto- and three cross-correlograms, and the feature grid with the pairs the
// clustering tendency chose. A view made into a shown grid shows itself in a
// later turn.
bool threeUnitViewsShown(const ViewDocks *views)
{
    auto *correlograms = qobject_cast<Correlograms *>(views->correlograms());
    auto *grid = qobject_cast<FeatureVSFeature *>(views->featureGrid());
    if (!correlograms || !grid)
        return false;
    const auto allShown = [](const auto &list) {
        return std::all_of(list.begin(), list.end(), [](const QWidget *v) { return v->isVisible(); });
    };
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < kLong) {
        if (correlograms->views().size() == 6 && allShown(correlograms->views()) && !grid->views().isEmpty()
            && allShown(grid->views()))
            return true;
        QTest::qWait(20);
    }
    qWarning("correlograms %d, feature pairs %d", int(correlograms->views().size()), int(grid->views().size()));
    return false;
}

// Pixels by which the splitters' rounding may move a dock's edge.
constexpr int kRounding = 2;

// The sizes of the view docks on screen, by index. The window keeps the
// docks behind the front tab of a tab group out of sight.
QMap<int, QSize> shownDockSizes()
{
    QMap<int, QSize> sizes;
    for (int i : visibleDocks()) {
        const DockWidget *dock = DockToolbar::dockWidget(i);
        if (dock->window()->rect().intersects(dock->geometry()))
            sizes.insert(i, dock->size());
    }
    return sizes;
}

// The docks' widths, as text.
QString widths(const QList<int> &docks)
{
    QStringList text;
    for (int i : docks)
        text << QStringLiteral("%1 %2").arg(DockViewList::entry(i)->title).arg(DockToolbar::dockWidget(i)->width());
    return text.join(QStringLiteral(", "));
}

// Whether the docks are equally wide, within the splitters' rounding.
bool equallyWide(const QList<int> &docks)
{
    const auto [narrowest, widest] = std::minmax_element(docks.cbegin(), docks.cend(), [](int a, int b) {
        return DockToolbar::dockWidget(a)->width() < DockToolbar::dockWidget(b)->width();
    });
    return DockToolbar::dockWidget(*widest)->width() - DockToolbar::dockWidget(*narrowest)->width() <= kRounding;
}

// The shown docks whose sizes differ from the expected ones by more than the
// splitters' rounding, as text; empty when there are none.
QString sizeChanges(const QMap<int, QSize> &expected)
{
    const QMap<int, QSize> shown = shownDockSizes();
    if (shown.keys() != expected.keys())
        return QStringLiteral("other docks shown");
    QString changes;
    for (auto it = expected.cbegin(); it != expected.cend(); ++it) {
        const QSize now = shown.value(it.key());
        if (qAbs(now.width() - it->width()) > kRounding || qAbs(now.height() - it->height()) > kRounding)
            changes += QStringLiteral("%1 %2x%3 now %4x%5; ")
                           .arg(DockViewList::entry(it.key())->title)
                           .arg(it->width())
                           .arg(it->height())
                           .arg(now.width())
                           .arg(now.height());
    }
    return changes;
}

// Drags the window's dock separator at a point (window coordinates) by an
// offset, as a user does with the mouse.
void dragSeparator(MainWindow &w, const QPoint &at, const QPoint &by)
{
    const auto send = [&w](QEvent::Type type, const QPoint &pos, Qt::MouseButton button, Qt::MouseButtons held) {
        QMouseEvent event(type, pos, w.mapToGlobal(pos), button, held, Qt::NoModifier);
        QApplication::sendEvent(&w, &event);
    };
    send(QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton);
    // The window moves the separator in a later turn.
    for (const QPoint &to : {at + by / 2, at + by}) {
        send(QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton);
        QTest::qWait(20);
    }
    send(QEvent::MouseButtonRelease, at + by, Qt::LeftButton, Qt::NoButton);
}

// The point between two docks side by side, at the height of the first.
QPoint between(int left, int right)
{
    const QRect a = DockToolbar::dockWidget(left)->geometry();
    const QRect b = DockToolbar::dockWidget(right)->geometry();
    return QPoint((a.right() + b.left()) / 2, a.center().y());
}

// Whether the window shows a tab bar with the docks' titles as its tabs.
bool tabBarShown(const MainWindow &w, const QList<int> &docks)
{
    for (const QTabBar *bar : w.findChildren<QTabBar *>(QString(), Qt::FindDirectChildrenOnly)) {
        if (!bar->isVisible() || !w.rect().intersects(bar->geometry()) || bar->count() != docks.size())
            continue;
        QStringList tabs;
        for (int i = 0; i < bar->count(); ++i)
            tabs << bar->tabText(i);
        if (std::all_of(docks.cbegin(), docks.cend(),
                        [&tabs](int i) { return tabs.contains(DockViewList::entry(i)->title); }))
            return true;
    }
    return false;
}

// Goes to the page and waits until its docks are back at the expected
// sizes; returns the docks that are not, as text.
QString goBackTo(const MainWindow &w, int page, const QMap<int, QSize> &expected)
{
    clickPage(w, page);
    if (QTest::qWaitFor([&] { return w.page() == page && sizeChanges(expected).isEmpty(); }))
        return QString();
    return w.page() == page ? sizeChanges(expected) : QStringLiteral("page %1 not shown").arg(page);
}

} // namespace

class TestPageLayout : public QObject
{
    Q_OBJECT
private slots:
    void pagesShowTheirDocksToolBarsAndOptions();
    void signalEnergyViewsFollowTheType();
    void layoutIsSavedOnCloseAndReset();
    void spikeOnlyRecordingHasItsDocks();
    void pagesComeBackWithTheirDockSizes();
};

void TestPageLayout::pagesShowTheirDocksToolBarsAndOptions()
{
    QTemporaryDir dir;
    const QString path = RecordingFixture::write(dir.filePath("rec"), SyntheticRecording(sortable(2)), nullptr).first();
    MainWindow w;
    showAndOpen(w, path);
    ViewDocks *views = w.views();

    // Every dock has its content; the 3-D view came with the first channel.
    for (int i = 0; i < DockViewList::count; ++i)
        QVERIFY2(DockToolbar::dockWidget(i)->widget(), qPrintable(DockViewList::entry(i)->title));
    QVERIFY(views->channelTable() && views->spectrumView() && views->signalEnergyView() && views->timeView());
    QVERIFY(views->glWidget());
    QVERIFY(!views->featureWindow()->isWindow());
    QCOMPARE(views->timelineSplitter()->count(), 3);
    QCOMPARE(views->zoomToolBar()->parentWidget(), views->timeline());
    // A first run takes the shipped layout at the window size it was saved
    // at (240 px for Channels), so that the page views keep the width between
    // them rather than the side docks taking it; the Options dock leaves the
    // detection options their width.
    QCOMPARE(w.size(), QSize(1440, 900));
    QVERIFY2(DockToolbar::dockWidget(0)->width() < 300, qPrintable(QString::number(DockToolbar::dockWidget(0)->width())));
    QVERIFY(w.optionsPanel()->width() >= w.optionsPanel()->detectFrame()->sizeHint().width());

    // Detect: its four docks, no Sort tool bar, the detection options. Before
    // any detection the channel cannot be sorted and nothing is published.
    QCOMPARE(w.page(), int(PageDetect));
    QCOMPARE(visibleDocks(), (QList<int>{0, 1, 2, 3}));
    QVERIFY(!w.widgetsToolBar()->isVisible());
    QVERIFY(w.optionsPanel()->detectFrame()->isVisible());
    QVERIFY(!w.optionsPanel()->sortFrame()->isVisible());
    QVERIFY(views->timeView()->isVisible());
    QVERIFY(!views->timeWaveformView()->isVisible());
    QVERIFY(w.pageActions()[PageDetect]->widget()->isChecked());
    QVERIFY(enabled(w, PageDetect));
    QVERIFY(!enabled(w, PageSort));
    QVERIFY(!enabled(w, PagePublish));
    GuiTest::saveScreenshot(&w, QStringLiteral("pagelayout-detect"));

    // Clicking the page the channel has already writes nothing.
    QSignalSpy pages(model(), &ChannelConfigModel::wizardPageChanged);
    clickPage(w, PageDetect);
    QCOMPARE(pages.count(), 0);

    detectCurrent();
    QTRY_VERIFY(enabled(w, PageSort));
    QVERIFY(!enabled(w, PagePublish));

    // Sort: its eight docks with Feature vs Feature in front, the widgets tool
    // bar with its actions, the sorting options, the time-waveform view alone
    // in the timeline; Channels and Timeline keep their sizes.
    const QSize channelsSize = DockToolbar::dockWidget(0)->size();
    clickPage(w, PageSort);
    QCOMPARE(pages.count(), 1);
    QCOMPARE(w.page(), int(PageSort));
    QCOMPARE(cell(model()->currentChannel(), ColPage).toInt(), int(PageSort));
    QCOMPARE(visibleDocks(), (QList<int>{0, 1, 4, 5, 6, 7, 8, 9}));
    QVERIFY(w.widgetsToolBar()->isVisible());
    QVERIFY(w.widgetsToolBar()->unitsAction());
    QVERIFY(w.optionsPanel()->sortFrame()->isVisible());
    QVERIFY(!w.optionsPanel()->detectFrame()->isVisible());
    QVERIFY(!views->signalEnergyView()->isVisible());
    QVERIFY(!views->timeView()->isVisible());
    QVERIFY(views->timeWaveformView()->isVisible());
    QVERIFY(views->alignmentToolBar()->isVisible());
    QVERIFY(views->waveformView()->isVisible());
    QVERIFY(views->channelTable()->isVisible());
    // Within a pixel: the splitters round the shares.
    const auto near = [](const QSize &a, const QSize &b) {
        return qAbs(a.width() - b.width()) <= 2 && qAbs(a.height() - b.height()) <= 2;
    };
    QTRY_VERIFY(near(DockToolbar::dockWidget(0)->size(), channelsSize));
    for (int i = 0; i < DockViewList::count; ++i)
        QCOMPARE(DockToolbar::dockButton(i)->isChecked(), DockToolbar::dockWidget(i)->isVisible());
    sortCurrent(w);
    // Three units: three auto- and three cross-correlograms.
    QVERIFY(threeUnitViewsShown(views));
    GuiTest::saveScreenshot(&w, QStringLiteral("pagelayout-sort"));

    // Publish: no view dock, neither option page; the tool bars as on Sort.
    QVERIFY(model()->setData(model()->index(model()->currentChannel(), ColPage), int(PagePublish), Qt::DisplayRole));
    QTRY_COMPARE(w.page(), int(PagePublish));
    QCOMPARE(visibleDocks(), QList<int>());
    QVERIFY(w.widgetsToolBar()->isVisible());
    QVERIFY(!w.optionsPanel()->sortFrame()->isVisible());
    QVERIFY(!w.optionsPanel()->detectFrame()->isVisible());
    // The page buttons show the page even though Publish cannot be clicked.
    QVERIFY(w.pageActions()[PagePublish]->widget()->isChecked());
    QVERIFY(!w.pageActions()[PageSort]->widget()->isChecked());
    QVERIFY(!enabled(w, PagePublish));
    GuiTest::saveScreenshot(&w, QStringLiteral("pagelayout-publish"));

    // Back to Detect: its docks and its timeline again.
    clickPage(w, PageDetect);
    QTRY_COMPARE(w.page(), int(PageDetect));
    QCOMPARE(visibleDocks(), (QList<int>{0, 1, 2, 3}));
    QVERIFY(views->timeView()->isVisible());
    QVERIFY(!views->timeWaveformView()->isVisible());
    QVERIFY(!w.widgetsToolBar()->isVisible());
}

void TestPageLayout::signalEnergyViewsFollowTheType()
{
    QTemporaryDir dir;
    const QString path =
        RecordingFixture::write(dir.filePath("rec"), SyntheticRecording(smallRecording(1)), nullptr).first();
    MainWindow w;
    showAndOpen(w, path);
    ViewDocks *views = w.views();
    const int row = model()->currentChannel();
    const auto setType = [row](int type) {
        QSignalSpy spy(model(), &ChannelConfigModel::signalEnergyTypeChanged);
        QVERIFY(model()->setData(model()->index(row, ColSe), type, Qt::UserRole));
        QTRY_VERIFY(spy.count() > 0);
        QCoreApplication::processEvents();
    };

    setType(0);
    QVERIFY(!views->signalEnergyView()->isVisible());
    QVERIFY(!views->energyHistogramView()->isVisible());
    setType(1);
    QVERIFY(views->signalEnergyView()->isVisible());
    QVERIFY(views->energyHistogramView()->isVisible());
    QTRY_VERIFY(qAbs(views->signalEnergyView()->height() - views->timeView()->height()) <= 2);
    GuiTest::saveScreenshot(&w, QStringLiteral("pagelayout-detect-signal-energy"));
    setType(0);
    QVERIFY(!views->signalEnergyView()->isVisible());
    QVERIFY(!views->energyHistogramView()->isVisible());

    // On the Sort page a new type keeps both hidden; Detect shows them.
    detectCurrent();
    QVERIFY(model()->setData(model()->index(row, ColPage), int(PageSort), Qt::DisplayRole));
    QTRY_COMPARE(w.page(), int(PageSort));
    setType(3);
    QVERIFY(!views->signalEnergyView()->isVisible());
    QVERIFY(model()->setData(model()->index(row, ColPage), int(PageDetect), Qt::DisplayRole));
    QTRY_COMPARE(w.page(), int(PageDetect));
    QVERIFY(views->signalEnergyView()->isVisible());
    QVERIFY(views->energyHistogramView()->isVisible());
}

void TestPageLayout::layoutIsSavedOnCloseAndReset()
{
    QTemporaryDir dir;
    const QString path =
        RecordingFixture::write(dir.filePath("rec"), SyntheticRecording(smallRecording(1)), nullptr).first();
    const QString userLayout = ConfigModel::configurationFolder() + QStringLiteral("/settings.ini");
    MainWindow w;
    showAndOpen(w, path);
    // The user moves the channel table from the right to the bottom.
    DockWidget *channels = DockToolbar::dockWidget(0);
    QCOMPARE(w.dockWidgetArea(channels), Qt::RightDockWidgetArea);
    w.addDockWidget(Qt::BottomDockWidgetArea, channels);
    QCOMPARE(w.dockWidgetArea(channels), Qt::BottomDockWidgetArea);

    // Closing writes the layout with every dock shown; opening again reads it.
    action(w, "actionClose_File")->trigger();
    QVERIFY(QFileInfo::exists(userLayout));
    QVERIFY(!QSettings(userLayout, QSettings::IniFormat).value("MainWindow/State").toByteArray().isEmpty());
    QCOMPARE(w.page(), int(PageNone));
    QVERIFY(!w.optionsPanel());
    QVERIFY(!w.widgetsToolBar());
    QVERIFY(!w.views()->channelTable());
    for (int i = 0; i < DockViewList::count; ++i)
        QVERIFY(!DockToolbar::dockWidget(i)->widget());

    GuiTest::ModalAnswers answers;
    answers.button(QMessageBox::Yes); // continue the session
    openAndWait(w, path);
    QCOMPARE(w.dockWidgetArea(channels), Qt::BottomDockWidgetArea);
    QCOMPARE(visibleDocks(), (QList<int>{0, 1, 2, 3}));

    // Reset Layout: the shipped layout, then the page's docks; a page dock the
    // user closed comes back, the Sort docks stay hidden.
    DockToolbar::dockWidget(3)->close();
    QVERIFY(action(w, "actionReset_Layout")->isEnabled());
    action(w, "actionReset_Layout")->trigger();
    QTRY_COMPARE(visibleDocks(), (QList<int>{0, 1, 2, 3}));
    QCOMPARE(w.dockWidgetArea(channels), Qt::RightDockWidgetArea);
    QVERIFY(!w.widgetsToolBar()->isVisible());
}

void TestPageLayout::spikeOnlyRecordingHasItsDocks()
{
    QTemporaryDir dir;
    const SyntheticRecording recording(sortable(2));
    const NevFileWriter nev = recording.nev(0);
    const QStringList paths = RecordingFixture::write(dir.filePath("spikes"), recording, &nev);
    QVERIFY(QFile::remove(paths.first()));
    MainWindow w;
    showAndOpen(w, paths.last());
    ViewDocks *views = w.views();

    QVERIFY(!w.pageActions()[PageDetect]->isVisible());
    QVERIFY(w.pageActions()[PageSort]->isVisible());
    QVERIFY(w.pageActions()[PagePublish]->isVisible());
    QVERIFY(!views->spectrumView());
    QVERIFY(!views->signalEnergyView());
    QVERIFY(!views->timeView());
    QVERIFY(!views->timelineSplitter());
    QVERIFY(!DockToolbar::dockWidget(2)->widget());
    QVERIFY(views->timeWaveformView());
    QCOMPARE(views->timeWaveformView()->parentWidget(), views->timeline());
    QCOMPARE(views->zoomToolBar()->parentWidget(), views->timeline());
    QCOMPARE(views->scrollRangeToolBar()->parentWidget(), views->timeline());
    for (int i : {3, 4, 5, 6, 7, 8, 9})
        QVERIFY2(DockToolbar::dockWidget(i)->widget(), qPrintable(DockViewList::entry(i)->title));
    QCOMPARE(w.page(), int(PageSort));
    QCOMPARE(visibleDocks(), (QList<int>{0, 1, 4, 5, 6, 7, 8, 9}));
    // The spike file brings its units along.
    QTRY_COMPARE_WITH_TIMEOUT(unitsShown(model()->currentChannel()).size(), 3, kLong);
    QVERIFY(threeUnitViewsShown(views));
    GuiTest::saveScreenshot(&w, QStringLiteral("pagelayout-spike-only"));
}

void TestPageLayout::pagesComeBackWithTheirDockSizes()
{
    QTemporaryDir dir;
    const QString path = RecordingFixture::write(dir.filePath("rec"), SyntheticRecording(sortable(4)), nullptr).first();
    MainWindow w;
    showAndOpen(w, path);
    detectCurrent();
    QTRY_VERIFY(enabled(w, PageSort));
    const QMap<int, QSize> detect = shownDockSizes();

    // The first visit of the Sort page shows the shipped layout: two rows of
    // three equally wide columns, whatever the Detect page did to the columns
    // it shares with them.
    clickPage(w, PageSort);
    QTRY_COMPARE(w.page(), int(PageSort));
    const QList<int> sortColumns{8, 4, 5};
    QTRY_VERIFY2(equallyWide(sortColumns), qPrintable(widths(sortColumns)));
    sortCurrent(w);
    QVERIFY(threeUnitViewsShown(w.views()));
    const QMap<int, QSize> sort = shownDockSizes();
    GuiTest::saveScreenshot(&w, QStringLiteral("pagelayout-sort-first-visit"));

    for (int trip = 1; trip <= 10; ++trip) {
        for (const auto &[page, sizes] : {std::pair(PageDetect, detect), std::pair(PageSort, sort)}) {
            const QString changes = goBackTo(w, page, sizes);
            QVERIFY2(changes.isEmpty(), qPrintable(QStringLiteral("trip %1: %2").arg(trip).arg(changes)));
        }
    }
    GuiTest::saveScreenshot(&w, QStringLiteral("pagelayout-sort-after-round-trips"));

    // The user widens the Waveforms column on the Sort page and puts Units
    // behind Cross Correlograms as a tab, then narrows the Frequency Spectrum
    // on the Detect page: each page comes back as the user left it.
    const int waveforms = sort.value(8).width();
    dragSeparator(w, between(8, 4), QPoint(60, 0));
    QTRY_VERIFY(DockToolbar::dockWidget(8)->width() > waveforms + 40);
    w.tabifyDockWidget(DockToolbar::dockWidget(9), DockToolbar::dockWidget(6));
    // A dock that is shown comes to the front of its tab group; the Sort
    // page shows Cross Correlograms after Units.
    DockToolbar::raiseDock(9);
    QTRY_VERIFY(tabBarShown(w, {6, 9}));
    const QMap<int, QSize> sortByUser = shownDockSizes();
    QCOMPARE(goBackTo(w, PageDetect, detect), QString());
    dragSeparator(w, between(2, 3), QPoint(-50, 0));
    QTRY_VERIFY(DockToolbar::dockWidget(2)->width() < detect.value(2).width() - 30);
    const QMap<int, QSize> detectByUser = shownDockSizes();
    for (int trip = 0; trip < 3; ++trip) {
        QCOMPARE(goBackTo(w, PageSort, sortByUser), QString());
        QCOMPARE(goBackTo(w, PageDetect, detectByUser), QString());
    }

    // A timeline the user makes taller stays as tall on the other page,
    // whose own docks share what is left.
    const QRect timeline = DockToolbar::dockWidget(1)->geometry();
    dragSeparator(w, QPoint(timeline.center().x(), timeline.top() - 2), QPoint(0, -80));
    QTRY_VERIFY(DockToolbar::dockWidget(1)->height() > timeline.height() + 60);
    const QSize channels = DockToolbar::dockWidget(0)->size();
    const QSize taller = DockToolbar::dockWidget(1)->size();
    clickPage(w, PageSort);
    QTRY_COMPARE(w.page(), int(PageSort));
    QTRY_VERIFY(qAbs(DockToolbar::dockWidget(1)->height() - taller.height()) <= kRounding);
    QCOMPARE(DockToolbar::dockWidget(1)->width(), taller.width());
    QCOMPARE(DockToolbar::dockWidget(0)->width(), channels.width());

    // Reset Layout brings back the shipped layout on the page shown and on
    // the first visit of the other.
    action(w, "actionReset_Layout")->trigger();
    QTRY_VERIFY(!tabBarShown(w, {6, 9}));
    QTRY_VERIFY2(equallyWide(sortColumns), qPrintable(widths(sortColumns)));
    QTRY_VERIFY(qAbs(DockToolbar::dockWidget(1)->height() - sort.value(1).height()) <= kRounding);
    clickPage(w, PageDetect);
    QTRY_COMPARE(w.page(), int(PageDetect));
    QTRY_VERIFY2(equallyWide({2, 3}), qPrintable(widths({2, 3})));
}

KIVO_WINDOW_TEST_MAIN(TestPageLayout)

#include "tst_pagelayout.moc"
