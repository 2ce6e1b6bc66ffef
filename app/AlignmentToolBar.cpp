/*
 * Sets up the Sort page's alignment controls, each bound to a channel-model column, and hands the
 * Align button's press to the spike proxy model as an alignment job on the current channel. The
 * maximum-shift spin box takes its upper bound from the samples per waveform. That bound is read
 * once at construction and again whenever a channel's features change.
 */
#include "app/AlignmentToolBar.h"

#include "app/ToolbarWidgetAction.h"
#include "engine/SpikeProxyModel.h"
#include "model/ChannelConfigModel.h"
#include "panels/ComboWidgetAction.h"
#include "panels/ModeWidgetAction.h"
#include "panels/SpinWidgetAction.h"
#include "panels/UnitSelectionAction.h"

namespace {

// Reads the channel's samples-per-waveform column; a missing or non-numeric value gives 0.
int samplesPerWaveform(int channel)
{
    return ChannelConfigModel::instance()->value(channel, ColSamplesPerWaveform).toInt();
}

} // namespace

AlignmentToolBar::AlignmentToolBar(QWidget *parent)
    : QToolBar(parent)
{
    setStyleSheet(QStringLiteral("QToolBar {border-bottom: none; border-top: none;}"));
    ChannelConfigModel *model = ChannelConfigModel::instance();
    const int samples = samplesPerWaveform(model->currentChannel());

    m_reference = new ComboWidgetAction(this, ColWaveformAlignment,
                                        {QStringLiteral("Original"), QStringLiteral("Global Min"),
                                         QStringLiteral("Global Max")},
                                        tr("Align to"), QString());
    // The range runs from 1 to the samples per waveform of the channel that is current now, e.g.
    // 1-32 for 32 samples. Switching channels later does not change it; only slotFeaturesChanged
    // does.
    m_maxShift = new SpinWidgetAction(this, ColMaxShift, 1, samples, tr("Maximum Samples to Shift Waveforms"));
    m_units = new UnitSelectionAction(this, true, ColUnitsAligned);
    m_units->setToolTip(tr("Select Units to Align"));
    m_align = new ToolbarWidgetAction(this, tr("Align"), 1);
    m_editMode = new ModeWidgetAction(this, ColEditMode, {QStringLiteral("Select"), QStringLiteral("Lines")},
                                      {tr("Edit"), tr("Edit with Lines")},
                                      {QStringLiteral(":/new/Bitmaps/Bitmaps/Edit.png"),
                                       QStringLiteral(":/new/Bitmaps/Bitmaps/Lines.png")});

    // The order of these calls fixes the left-to-right order: Align, reference, shift, units, edit
    // mode, with separators between them.
    addAction(m_align);
    addSeparator();
    addAction(m_reference);
    addSeparator();
    addAction(m_maxShift);
    addSeparator();
    addAction(m_units);
    addSeparator();
    addAction(m_editMode);

    connect(model, &ChannelConfigModel::currentChannelChanged, this, &AlignmentToolBar::slotChannelChanged);
    connect(model, &ChannelConfigModel::featuresChanged, this, &AlignmentToolBar::slotFeaturesChanged);
    connect(m_align, &ToolbarWidgetAction::pressed, this, &AlignmentToolBar::slotAlign);
    setContentsMargins(0, 0, 0, 0);
}

void AlignmentToolBar::slotFeaturesChanged(int channel)
{
    // Uses the channel the signal names, not the current one, so the bound follows whichever
    // channel was renewed last.
    m_maxShift->setRange(1, samplesPerWaveform(channel));
}

void AlignmentToolBar::slotChannelChanged(int)
{
}

void AlignmentToolBar::slotAlign()
{
    SpikeProxyModel::instance()->slotAlignWaveforms(uint(ChannelConfigModel::instance()->currentChannel()));
}

QVector<int> AlignmentToolBar::getAlignUnits() const
{
    ChannelConfigModel *model = ChannelConfigModel::instance();
    const QStringList entries = model->value(model->currentChannel(), ColUnitsAligned).toStringList();
    QVector<int> units;
    for (const QString &entry : entries)
        units.append(entry.toInt(nullptr, 10));
    return units;
}
