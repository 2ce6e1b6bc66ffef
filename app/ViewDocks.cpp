#include "app/ViewDocks.h"

#include "app/AlignmentToolBar.h"
#include "app/DockToolbar.h"
#include "app/DockWidget.h"
#include "app/Feature2DToolBar.h"
#include "app/Feature3DToolBar.h"
#include "app/ToolbarWidgetAction.h"
#include "app/ZoomToolBar.h"
#include "model/ChannelConfigModel.h"
#include "panels/ChannelTableView.h"
#include "panels/UnitsSplitter.h"
#include "views/Correlograms.h"
#include "views/EnergyGraphicsView.h"
#include "views/FFTGraphicsView.h"
#include "views/FeatureGraphicsView.h"
#include "views/FeatureVSFeature.h"
#include "views/GLWidget.h"
#include "views/PeakHeightsGraphicsView.h"
#include "views/ScrollRangeToolBar.h"
#include "views/SignalEnergyGraphicsView.h"
#include "views/TimeGraphicsView.h"
#include "views/TimeWaveformGraphicsView.h"
#include "views/WaveformGraphicsView.h"

#include <QAbstractScrollArea>
#include <QHBoxLayout>
#include <QMainWindow>
#include <QScrollBar>
#include <QSplitter>
#include <QToolBar>
#include <QVBoxLayout>

namespace {

// Dock indices of the dock-view list.
enum Dock { Channels, Timeline, Spectrum, Histograms, Clusters2D, Clusters3D, Units, FeatureVsFeature, Waveforms,
            CrossCorrelograms };

// Dock contents in the order a closing recording empties them.
constexpr int kClearOrder[] = {Waveforms, Clusters2D, Clusters3D, Timeline, Histograms, Spectrum, Channels, Units,
                               FeatureVsFeature, CrossCorrelograms};

} // namespace

ViewDocks::ViewDocks(QMainWindow *window)
    : QObject(window)
    , m_window(window)
{
}

QMainWindow *ViewDocks::innerWindow(int dock)
{
    DockWidget *parent = DockToolbar::dockWidget(dock);
    auto *inner = new QMainWindow(parent);
    // The constructor makes every main window a window of its own; this one
    // is a plain child of its dock.
    inner->setWindowFlags(Qt::Widget);
    inner->setContextMenuPolicy(Qt::NoContextMenu);
    parent->setWidget(inner);
    return inner;
}

void ViewDocks::buildChannels()
{
    if (m_channelWindow)
        return;
    m_channelWindow = innerWindow(Channels);
    m_channelTable = new ChannelTableView(m_channelWindow);
    // The Options panel is wide; the table keeps a readable width beside it.
    m_channelWindow->setMinimumWidth(200);
    m_channelWindow->setCentralWidget(m_channelTable);
}

void ViewDocks::buildViews(bool spikeOnly)
{
    if (!m_histograms) {
        DockWidget *dock = DockToolbar::dockWidget(Histograms);
        m_histograms = new QSplitter(Qt::Horizontal, dock);
        m_energyView = makeEnergyHistogramView(m_histograms);
        m_peakHeightsView = makePeakHeightsView(m_histograms);
        m_histograms->addWidget(m_peakHeightsView);
        m_histograms->addWidget(m_energyView);
        dock->setWidget(m_histograms);
    }
    if (!m_timeline) {
        if (spikeOnly) {
            buildSpikeTimeline();
        } else {
            DockWidget *dock = DockToolbar::dockWidget(Spectrum);
            m_spectrumView = makeSpectrumView(dock);
            dock->setWidget(m_spectrumView);
            buildContinuousTimeline();
        }
    }
    if (!m_waveformWindow) {
        m_waveformWindow = innerWindow(Waveforms);
        m_alignmentToolBar = new AlignmentToolBar(m_waveformWindow);
        m_waveformWindow->addToolBar(m_alignmentToolBar);
        m_waveformView = makeWaveformView(m_waveformWindow);
        m_waveformWindow->setCentralWidget(m_waveformView);
    }
    if (!m_featureWindow) {
        m_featureWindow = innerWindow(Clusters2D);
        m_featureWindow->addToolBar(makeFeature2DToolBar(m_featureWindow));
        m_featureView = makeFeatureView(m_featureWindow);
        m_featureWindow->setCentralWidget(m_featureView);
    }
    if (!m_clusterWindow) {
        m_clusterWindow = innerWindow(Clusters3D);
        m_clusterToolBar = makeFeature3DToolBar(m_clusterWindow);
        m_clusterWindow->addToolBar(m_clusterToolBar);
    }
    if (!m_unitsSplitter) {
        DockWidget *dock = DockToolbar::dockWidget(Units);
        m_unitsSplitter = makeUnitsSplitter(dock);
        dock->setWidget(m_unitsSplitter);
    }
    if (!m_featureGrid) {
        DockWidget *dock = DockToolbar::dockWidget(FeatureVsFeature);
        m_featureGrid = makeFeatureGrid(dock);
        dock->setWidget(m_featureGrid);
    }
    if (!m_correlograms) {
        DockWidget *dock = DockToolbar::dockWidget(CrossCorrelograms);
        m_correlograms = makeCorrelograms(dock);
        dock->setWidget(m_correlograms);
    }
}

void ViewDocks::buildContinuousTimeline()
{
    DockWidget *dock = DockToolbar::dockWidget(Timeline);
    m_scrollRange = makeScrollRangeToolBar(dock);
    m_zoomToolBar = new ZoomToolBar(dock);
    m_timelineSplitter = new QSplitter(Qt::Vertical, dock);
    m_signalEnergyView = makeSignalEnergyView(m_timelineSplitter);
    m_timeView = makeTimeView(m_timelineSplitter);
    m_timeWaveformView = makeTimeWaveformView(m_timelineSplitter);
    for (QWidget *view : {m_signalEnergyView.data(), m_timeView.data(), m_timeWaveformView.data()})
        m_timelineSplitter->addWidget(view);

    m_timeline = new QWidget(dock);
    auto *column = new QVBoxLayout(m_timeline);
    column->setSpacing(0);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(m_scrollRange);
    auto *row = new QHBoxLayout;
    row->setSpacing(0);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(m_timelineSplitter);
    row->addWidget(m_zoomToolBar);
    column->addLayout(row);
    dock->setWidget(m_timeline);

    for (QWidget *view : {m_signalEnergyView.data(), m_timeView.data(), m_timeWaveformView.data()})
        connectZoom(view);
    // The signal-energy view scrolls with the time view above which it lies.
    auto *timeArea = qobject_cast<QAbstractScrollArea *>(m_timeView.data());
    auto *energyArea = qobject_cast<QAbstractScrollArea *>(m_signalEnergyView.data());
    if (timeArea && energyArea)
        connect(timeArea->horizontalScrollBar(), &QScrollBar::valueChanged, energyArea->horizontalScrollBar(),
                &QScrollBar::setValue);
}

void ViewDocks::buildSpikeTimeline()
{
    DockWidget *dock = DockToolbar::dockWidget(Timeline);
    m_scrollRange = makeScrollRangeToolBar(dock);
    m_zoomToolBar = new ZoomToolBar(dock);
    m_timeline = new QWidget(dock);
    m_timeWaveformView = makeTimeWaveformView(m_timeline);
    auto *column = new QVBoxLayout(m_timeline);
    column->setSpacing(0);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(m_scrollRange);
    auto *row = new QHBoxLayout;
    row->setSpacing(0);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(m_timeWaveformView);
    row->addWidget(m_zoomToolBar);
    column->addLayout(row);
    dock->setWidget(m_timeline);
    connectZoom(m_timeWaveformView);
}

void ViewDocks::connectZoom(QWidget *view)
{
    if (view && view->metaObject()->indexOfSlot("slotZoomChanged(zoomType)") >= 0)
        connect(m_zoomToolBar, SIGNAL(zoomChanged(zoomType)), view, SLOT(slotZoomChanged(zoomType)));
}

void ViewDocks::createGLWidget()
{
    if (m_glWidget || !m_clusterWindow)
        return;
    m_glWidget = makeGLWidget(m_clusterWindow);
    m_clusterWindow->setCentralWidget(m_glWidget);
}

void ViewDocks::clear()
{
    for (int index : kClearOrder) {
        DockWidget *dock = DockToolbar::dockWidget(index);
        QWidget *content = dock ? dock->widget() : nullptr;
        DockToolbar::clearDock(index);
        delete content;
    }
    // The tool bars and views made with a dock as parent and then laid into
    // its content went with it; the guarded pointers are null now.
}

void ViewDocks::followSignalEnergyType(int channel, int page)
{
    if (!m_signalEnergyView || !m_energyView || !m_timeView)
        return;
    const int type = ChannelConfigModel::instance()->value(channel, ColSe).toInt();
    if (type < 1 || type > 3) {
        m_energyView->hide();
        m_signalEnergyView->hide();
        return;
    }
    if (!m_signalEnergyView->isVisible()) {
        const QSize half(m_timeView->width(), m_timeline->height() / 2);
        m_signalEnergyView->resize(half);
        m_timeView->resize(half);
        m_timelineSplitter->setStretchFactor(0, 1);
        m_timelineSplitter->setStretchFactor(1, 2);
        m_timelineSplitter->setStretchFactor(2, 1);
    }
    if (page != PageDetect)
        return;
    m_energyView->show();
    m_signalEnergyView->show();
    shareTimeline();
    for (QWidget *view : {m_signalEnergyView.data(), m_timeView.data()})
        if (view->metaObject()->indexOfSlot("slotZoomChanged(zoomType)") >= 0)
            QMetaObject::invokeMethod(view, "slotZoomChanged", Qt::DirectConnection,
                                      Q_ARG(zoomType, zoomType(fitToView)));
}

void ViewDocks::showPageViews(int page)
{
    if (page == PageDetect) {
        if (m_timeWaveformView)
            m_timeWaveformView->hide();
        // The time view is the Detect page's trace; nothing else shows it
        // again after the Sort page hid it.
        if (m_timeView)
            m_timeView->show();
    } else {
        if (m_signalEnergyView && m_timeView) {
            m_signalEnergyView->hide();
            m_timeView->hide();
        }
        // The Sort and Publish pages' timeline is the spikes along time; the
        // view may have been hidden when its data arrived on the Detect page.
        if (m_timeWaveformView)
            m_timeWaveformView->show();
    }
    shareTimeline();
}

void ViewDocks::shareTimeline()
{
    // A splitter that was hidden while its views came and went keeps room for
    // the hidden ones; the shown views share the height evenly.
    if (!m_timelineSplitter)
        return;
    QList<int> sizes;
    for (int i = 0; i < m_timelineSplitter->count(); ++i)
        sizes << (m_timelineSplitter->widget(i)->isHidden() ? 0 : 1000);
    m_timelineSplitter->setSizes(sizes);
}

// The plot views ---------------------------------------------------------------
// One function per view, each the only place where that view is made. The
// views and their docks:
//   dock 1 "Timeline":           ScrollRangeToolBar above; SignalEnergyGraphicsView,
//                                TimeGraphicsView, TimeWaveformGraphicsView stacked
//                                (the first two with continuous data only); the
//                                zoom tool bar at the right goes to each view's
//                                slotZoomChanged(zoomType) by connectZoom
//   dock 2 "Frequency Spectrum": FFTGraphicsView (continuous data only)
//   dock 3 "Histograms":         PeakHeightsGraphicsView | EnergyGraphicsView
//   dock 4 "2D Clusters":        Feature2DToolBar over FeatureGraphicsView (x feature
//                                0, y feature 1, not part of a grid)
//   dock 5 "3D Clusters":        Feature3DToolBar over GLWidget, whose
//                                slotResetRotation() the tool bar's reset action's
//                                pressed() reaches
//   dock 6 "Units":              UnitsSplitter
//   dock 7 "Feature vs Feature": FeatureVSFeature
//   dock 8 "Waveforms":          AlignmentToolBar over WaveformGraphicsView
//   dock 9 "Cross Correlograms": Correlograms

QToolBar *ViewDocks::makeScrollRangeToolBar(QWidget *parent)
{
    return new ScrollRangeToolBar(parent);
}

QWidget *ViewDocks::makeSignalEnergyView(QWidget *parent)
{
    return new SignalEnergyGraphicsView(parent);
}

QWidget *ViewDocks::makeTimeView(QWidget *parent)
{
    return new TimeGraphicsView(parent);
}

QWidget *ViewDocks::makeTimeWaveformView(QWidget *parent)
{
    return new TimeWaveformGraphicsView(parent);
}

QWidget *ViewDocks::makeSpectrumView(QWidget *parent)
{
    return new FFTGraphicsView(parent);
}

QWidget *ViewDocks::makePeakHeightsView(QWidget *parent)
{
    return new PeakHeightsGraphicsView(parent);
}

QWidget *ViewDocks::makeEnergyHistogramView(QWidget *parent)
{
    return new EnergyGraphicsView(parent);
}

QToolBar *ViewDocks::makeFeature2DToolBar(QWidget *parent)
{
    return new Feature2DToolBar(parent);
}

QWidget *ViewDocks::makeFeatureView(QWidget *parent)
{
    return new FeatureGraphicsView(FeaturePca1, FeaturePca1 + 1, parent, false);
}

QToolBar *ViewDocks::makeFeature3DToolBar(QWidget *parent)
{
    return new Feature3DToolBar(parent);
}

QWidget *ViewDocks::makeGLWidget(QWidget *parent)
{
    auto *view = new GLWidget(parent);
    if (auto *toolBar = qobject_cast<Feature3DToolBar *>(m_clusterToolBar.data()))
        connect(toolBar->resetAction(), &ToolbarWidgetAction::pressed, view, &GLWidget::slotResetRotation);
    return view;
}

QWidget *ViewDocks::makeUnitsSplitter(QWidget *parent)
{
    return new UnitsSplitter(parent);
}

QWidget *ViewDocks::makeFeatureGrid(QWidget *parent)
{
    return new FeatureVSFeature(parent);
}

QWidget *ViewDocks::makeWaveformView(QWidget *parent)
{
    return new WaveformGraphicsView(parent);
}

QWidget *ViewDocks::makeCorrelograms(QWidget *parent)
{
    return new Correlograms(parent);
}
