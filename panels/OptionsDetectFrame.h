// The detection options panel: the high-pass filter, the signal-energy
// transform, the threshold type and values, and the prethreshold, length and
// refractory period of the cut waveforms, for the current channel or every
// selected channel at once; Detect and Cancel Detect start and cancel the
// detection batch. Detect asks first when the batch would discard sorted
// units.
//
// Every control is a model-bound editor; the panel stores no setting. It
// enables the threshold controls that the current channel's threshold type
// uses, keeps the two threshold rows on opposite signs for a dual threshold,
// shows the current channel's waveform count and highlights Detect (enabled
// and checked) whenever a detection setting changes. Threshold ranges are
// limits of the boxes, never settings: narrowing them writes nothing, and a
// stored threshold past them (dragged on a line, read from a file) widens them
// until the panel sets them again for the next channel or threshold type, so
// that the boxes show the threshold that detection uses.
#pragma once

#include "model/ChannelColumn.h"

#include <QFrame>

namespace Ui {
class OptionsDetectFrame;
}
class CheckRadioGroup;
class RadioGroup;
class SpinBoxGroup;

class OptionsDetectFrame : public QFrame
{
    Q_OBJECT
public:
    // The limit of the threshold boxes, in ADC counts: 750 uV at 0.25 uV a
    // count. The microvolt and percent boxes get the same limit converted to
    // their units; a stored threshold past it widens the boxes' range.
    static constexpr double ThresholdLimitCounts = 3000;

    explicit OptionsDetectFrame(QWidget *parent = nullptr);
    ~OptionsDetectFrame() override;

    Ui::OptionsDetectFrame *form() const { return ui; }
    SpinBoxGroup *thresholdGroup(int which) const { return which == 1 ? m_t1Group : m_t2Group; }

public slots:
    void slotChannelChanged(int channel);
    void slotThresholdTypeChanged(int channel);
    void slotSliderChanged(int channel, SliderType type);
    void slotChannelStateChanged(int channel, ChannelState state);
    void slotFilteringChanged(int channel);
    void slotSignalEnergyTypeChanged(int channel);
    void slotSelectionChanged(const QString &text);
    void slotChannelSelectionChanged();

private slots:
    void on_checkBoxUseHighPassFilter_toggled(bool checked);
    void on_checkBoxUseSignalEnergy_toggled(bool checked);
    void slotDetect();
    void slotCancelDetect();
    void on_checkBoxFilters_toggled(bool checked);
    void on_checkBoxThreshold_toggled(bool checked);
    void on_checkBoxWaveform_toggled(bool checked);

protected:
    void showEvent(QShowEvent *event) override;

private:
    void highlightDetect();
    // Every detection batch the user starts passes here first: when selected
    // channels hold sorted units, a question names how many and whether to
    // detect anyway. True when the batch may start.
    bool confirmDiscardingUnits();
    // Enables the controls for the threshold type shown for the channel.
    void applyThresholdRule(int channel);
    void applyEnergyRule(bool on);
    void applyDualRule(bool on);
    void setFilterFieldsEnabled(bool enabled);

    Ui::OptionsDetectFrame *ui;
    CheckRadioGroup *m_filterGroup;
    CheckRadioGroup *m_energyGroup;
    RadioGroup *m_thresholdGroup;
    SpinBoxGroup *m_t1Group;
    SpinBoxGroup *m_t2Group;
    SpinBoxGroup *m_lengthGroup;
    SpinBoxGroup *m_prethresholdGroup;
    SpinBoxGroup *m_refractoryGroup;
};
