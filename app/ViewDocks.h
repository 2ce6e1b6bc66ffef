// The contents of the ten view docks of a recording: the channel table, the
// timeline (overview strip, stacked views and zoom tool bar), the detection
// and sorting views and their inner windows and tool bars, built for
// continuous or spike-only data, and the page-dependent showing and hiding of
// the timeline's views and the energy histogram.
//
// Every content is made only when missing and lives until clear(), which
// empties the docks and deletes what they held. Each plot view is made in
// exactly one place, the make... function named after it. GUI thread only.
#pragma once

#include "app/AlignmentToolBar.h"
#include "app/ZoomToolBar.h"
#include "panels/ChannelTableView.h"

#include <QMainWindow>
#include <QObject>
#include <QPointer>
#include <QSplitter>
#include <QToolBar>

class ViewDocks : public QObject
{
    Q_OBJECT
public:
    explicit ViewDocks(QMainWindow *window);

    // Dock 0: an inner window with the channel table.
    void buildChannels();
    // Docks 1 to 9; the spectrum, signal-energy and time views only with
    // continuous data.
    void buildViews(bool spikeOnly);
    // The 3-D view in dock 5's inner window, once.
    void createGLWidget();
    // Empties the ten docks and deletes their contents.
    void clear();

    // The signal-energy view and the energy histogram follow the channel's
    // signal-energy type; they are shown only on the Detect page.
    void followSignalEnergyType(int channel, int page);
    // The timeline's views of a page: on the Detect page the time-waveform
    // view goes; on the others the signal-energy and time views go.
    void showPageViews(int page);

    ChannelTableView *channelTable() const { return m_channelTable; }
    QWidget *timeline() const { return m_timeline; }
    QSplitter *timelineSplitter() const { return m_timelineSplitter; }
    ZoomToolBar *zoomToolBar() const { return m_zoomToolBar; }
    QToolBar *scrollRangeToolBar() const { return m_scrollRange; }
    QWidget *signalEnergyView() const { return m_signalEnergyView; }
    QWidget *timeView() const { return m_timeView; }
    QWidget *timeWaveformView() const { return m_timeWaveformView; }
    QWidget *spectrumView() const { return m_spectrumView; }
    QSplitter *histogramSplitter() const { return m_histograms; }
    QWidget *peakHeightsView() const { return m_peakHeightsView; }
    QWidget *energyHistogramView() const { return m_energyView; }
    QMainWindow *featureWindow() const { return m_featureWindow; }
    QWidget *featureView() const { return m_featureView; }
    QMainWindow *clusterWindow() const { return m_clusterWindow; }
    QToolBar *clusterToolBar() const { return m_clusterToolBar; }
    QWidget *glWidget() const { return m_glWidget; }
    QWidget *unitsSplitter() const { return m_unitsSplitter; }
    QWidget *featureGrid() const { return m_featureGrid; }
    QMainWindow *waveformWindow() const { return m_waveformWindow; }
    AlignmentToolBar *alignmentToolBar() const { return m_alignmentToolBar; }
    QWidget *waveformView() const { return m_waveformView; }
    QWidget *correlograms() const { return m_correlograms; }

private:
    QMainWindow *innerWindow(int dock);
    void buildContinuousTimeline();
    void buildSpikeTimeline();
    // Each makes one plot view (or tool bar) with its parent.
    QToolBar *makeScrollRangeToolBar(QWidget *parent);
    QWidget *makeSignalEnergyView(QWidget *parent);
    QWidget *makeTimeView(QWidget *parent);
    QWidget *makeTimeWaveformView(QWidget *parent);
    QWidget *makeSpectrumView(QWidget *parent);
    QWidget *makePeakHeightsView(QWidget *parent);
    QWidget *makeEnergyHistogramView(QWidget *parent);
    QToolBar *makeFeature2DToolBar(QWidget *parent);
    QWidget *makeFeatureView(QWidget *parent);
    QToolBar *makeFeature3DToolBar(QWidget *parent);
    QWidget *makeGLWidget(QWidget *parent);
    QWidget *makeUnitsSplitter(QWidget *parent);
    QWidget *makeFeatureGrid(QWidget *parent);
    QWidget *makeWaveformView(QWidget *parent);
    QWidget *makeCorrelograms(QWidget *parent);
    // The zoom tool bar's steps go to a view that takes them (one with a
    // slotZoomChanged(zoomType) slot).
    void connectZoom(QWidget *view);
    void shareTimeline();

    QMainWindow *m_window;
    QPointer<QMainWindow> m_channelWindow;
    QPointer<ChannelTableView> m_channelTable;
    QPointer<QWidget> m_timeline;
    QPointer<QSplitter> m_timelineSplitter;
    QPointer<ZoomToolBar> m_zoomToolBar;
    QPointer<QToolBar> m_scrollRange;
    QPointer<QWidget> m_signalEnergyView;
    QPointer<QWidget> m_timeView;
    QPointer<QWidget> m_timeWaveformView;
    QPointer<QWidget> m_spectrumView;
    QPointer<QSplitter> m_histograms;
    QPointer<QWidget> m_peakHeightsView;
    QPointer<QWidget> m_energyView;
    QPointer<QMainWindow> m_featureWindow;
    QPointer<QWidget> m_featureView;
    QPointer<QMainWindow> m_clusterWindow;
    QPointer<QToolBar> m_clusterToolBar;
    QPointer<QWidget> m_glWidget;
    QPointer<QWidget> m_unitsSplitter;
    QPointer<QWidget> m_featureGrid;
    QPointer<QMainWindow> m_waveformWindow;
    QPointer<AlignmentToolBar> m_alignmentToolBar;
    QPointer<QWidget> m_waveformView;
    QPointer<QWidget> m_correlograms;
};
