// The tool bar above the time views: the current channel's whole recording
// as a strip with its start and end times, two arrow buttons that step the
// channel's window back and forth, and the strip's draggable thumb.
//
// Contracts: the tool bar follows the model by itself (sliderChanged of the
// window type, timeseriesReady, featuresChanged, all queued) and hides while
// one window holds the whole recording (Detect page) or all of the
// channel's spikes (other pages). It moves the window only through
// ChannelConfigModel::moveCurrentSlice. GUI thread only.
#pragma once

#include "model/ChannelColumn.h"
#include "model/RawDataAccum.h"

#include <QToolBar>

class ArrowButton;
class QHBoxLayout;
class QLabel;
class ScrollRangeGraphicsView;

class ScrollRangeToolBar : public QToolBar
{
    Q_OBJECT
public:
    explicit ScrollRangeToolBar(QWidget *parent = nullptr);

    void updateRange(int channel);
    void updateVisibility(int channel);

    ScrollRangeGraphicsView *rangeView() const { return m_rangeView; }
    QLabel *startLabel() const { return m_startLabel; }
    QLabel *endLabel() const { return m_endLabel; }
    ArrowButton *decrementButton() const { return m_decrementButton; }
    ArrowButton *incrementButton() const { return m_incrementButton; }
    int buttonSize() const { return m_buttonSize; }

public slots:
    void slotIncrement(bool checked);
    void slotDecrement(bool checked);
    void slotDataAvailable(uint channel, RawDataAccum accum);
    void slotFeaturesChanged(int channel);
    void slotSliderChanged(int channel, SliderType type);

private:
    QHBoxLayout *m_layout;
    QLabel *m_startLabel;
    QLabel *m_endLabel;
    ArrowButton *m_decrementButton;
    ArrowButton *m_incrementButton;
    ScrollRangeGraphicsView *m_rangeView;
    int m_buttonSize = 0;
    int m_maxHeight = 0;
    quint64 m_startMs = 0;
    quint64 m_endMs = 0;
};
