/*
 * Builds the tool bar as one row: the start time label, a back arrow, the overview strip taking
 * all spare width, a forward arrow and the end time label. Sizes come from the default font's text
 * height. Queued model signals drive it: a change of the window slider re-evaluates visibility and
 * the range, new raw data re-evaluates visibility and rebuilds the strip's separators, and changed
 * features re-evaluate visibility only. updateRange turns the channel's Start and End sample
 * positions into milliseconds for the labels and hands the raw positions to the strip. Both arrow
 * buttons only step the strip's thumb.
 */
#include "views/ScrollRangeToolBar.h"

#include "model/ChannelConfigModel.h"
#include "model/ConfigModel.h"
#include "model/NumericHelpers.h"
#include "panels/ArrowButton.h"
#include "views/ScrollRangeGraphicsView.h"
#include "views/TimeViewGeometry.h"
#include "views/scrollbarGraphicsItem.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>

ScrollRangeToolBar::ScrollRangeToolBar(QWidget *parent) : QToolBar(parent)
{
    setStyleSheet(QStringLiteral("QToolBar {border-bottom: none; border-top: none;}"));
    auto *container = new QWidget;
    m_layout = new QHBoxLayout;
    m_layout->setSpacing(1);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSizeConstraint(QLayout::SetNoConstraint);
    m_startLabel = new QLabel;
    m_endLabel = new QLabel;
    m_startLabel->setStyleSheet(QStringLiteral("color: #009FE3;"));
    m_endLabel->setStyleSheet(QStringLiteral("color: #009FE3;"));
    // Buttons are square at text height plus 2, the bar at most four text heights tall: a text
    // height of 14 gives 16-pixel buttons and a 56-pixel bar.
    const int h = QFontMetrics(QFont()).boundingRect(QStringLiteral("123")).height();
    m_buttonSize = h + 2;
    m_maxHeight = 4 * h;
    m_decrementButton = new ArrowButton(this, 0);
    m_incrementButton = new ArrowButton(this, 1);
    for (ArrowButton *button : {m_decrementButton, m_incrementButton}) {
        button->setMaximumSize(m_buttonSize, m_buttonSize);
        // The layout then places the buttons by their widget rectangle rather than by the style's
        // layout item rectangle.
        button->setAttribute(Qt::WA_LayoutUsesWidgetRect);
    }
    m_rangeView = new ScrollRangeGraphicsView(this);
    setMaximumHeight(m_maxHeight);
    m_layout->addWidget(m_startLabel, 0, Qt::AlignLeft | Qt::AlignVCenter);
    m_layout->addSpacing(4);
    m_layout->addWidget(m_decrementButton, 0, Qt::AlignLeft | Qt::AlignVCenter);
    // The strip is the only widget with a stretch factor, so it takes all the width the labels and
    // buttons leave.
    m_layout->addWidget(m_rangeView, 2);
    m_layout->addWidget(m_incrementButton, 0, Qt::AlignRight | Qt::AlignVCenter);
    m_layout->addSpacing(4);
    m_layout->addWidget(m_endLabel, 0, Qt::AlignRight | Qt::AlignVCenter);
    container->setLayout(m_layout);
    addWidget(container);

    connect(m_decrementButton, &ArrowButton::clicked, this, &ScrollRangeToolBar::slotDecrement);
    connect(m_incrementButton, &ArrowButton::clicked, this, &ScrollRangeToolBar::slotIncrement);
    ChannelConfigModel *model = ChannelConfigModel::instance();
    connect(model, &ChannelConfigModel::sliderChanged, this, &ScrollRangeToolBar::slotSliderChanged,
            Qt::QueuedConnection);
    connect(model, &ChannelConfigModel::timeseriesReady, this, &ScrollRangeToolBar::slotDataAvailable,
            Qt::QueuedConnection);
    connect(model, &ChannelConfigModel::featuresChanged, this, &ScrollRangeToolBar::slotFeaturesChanged,
            Qt::QueuedConnection);

    setStyleSheet(QStringLiteral("background-color: black;"));
    setContentsMargins(0, 0, 0, 0);
    // Channel 0 is shown until a model signal names another.
    updateRange(0);
}

void ScrollRangeToolBar::updateRange(int channel)
{
    // A result without three entries is treated as rate, start and end all 0.
    const QVector<QVariant> v = ChannelConfigModel::instance()->values(channel, {ColSampleRate, ColStart, ColEnd});
    const qint64 rate = v.size() == 3 ? v.at(0).toLongLong() : 0;
    const qint64 start = v.size() == 3 ? v.at(1).toLongLong() : 0;
    const qint64 end = v.size() == 3 ? v.at(2).toLongLong() : 0;
    // Without a sample rate there is no time to show: the labels stay empty.
    if (rate > 0) {
        // Milliseconds are 1000 / rate times the sample position, truncated: at 30000 samples per
        // second, position 60000 gives 2000 ms.
        m_startMs = quint64((1000.0 / double(rate)) * double(start));
        m_endMs = quint64((1000.0 / double(rate)) * double(end));
        m_startLabel->setText(formatMilliseconds(double(m_startMs)));
        m_endLabel->setText(formatMilliseconds(double(m_endMs)));
    } else {
        m_startMs = m_endMs = 0;
        m_startLabel->clear();
        m_endLabel->clear();
    }
    // The strip gets sample positions, not milliseconds, and is set even when the rate is 0, with
    // the button size as its thickness.
    m_rangeView->setRange(start, end, m_buttonSize);
}

void ScrollRangeToolBar::updateVisibility(int channel)
{
    const QVector<QVariant> v = ChannelConfigModel::instance()->values(channel, {ColPage, ColWaveforms, ColEnd});
    // Without all three values the bar keeps its current visibility.
    if (v.size() != 3)
        return;
    ConfigModel *config = ConfigModel::instance();
    // overviewShown decides from the page, the channel's waveform count, the configured numbers of
    // spikes and samples to display and the recording's end.
    setVisible(TimeViewGeometry::overviewShown(v.at(0).toInt(), v.at(1).toULongLong(),
                                               config->numSpikesToDisplay(), config->numSamplesToDisplay(),
                                               v.at(2).toULongLong()));
}

void ScrollRangeToolBar::slotDataAvailable(uint channel, RawDataAccum)
{
    updateVisibility(int(channel));
    // Separators are rebuilt after every new slice, reading the strip's current scene rectangle.
    m_rangeView->updateSeparators();
}

void ScrollRangeToolBar::slotFeaturesChanged(int channel)
{
    updateVisibility(channel);
}

void ScrollRangeToolBar::slotSliderChanged(int channel, SliderType type)
{
    // Only the window slider affects what the bar shows; other slider types are ignored.
    if (type != SliderWindows)
        return;
    updateVisibility(channel);
    updateRange(channel);
}

void ScrollRangeToolBar::slotDecrement(bool)
{
    // The back arrow does the same as a click left of the thumb; the forward arrow below matches a
    // click on its right.
    m_rangeView->thumb()->stepBack();
}

void ScrollRangeToolBar::slotIncrement(bool)
{
    m_rangeView->thumb()->stepForward();
}
