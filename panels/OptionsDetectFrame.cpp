/*
 * Builds the detection-options form and ties each control to a channel-model column through radio,
 * check-radio and spin-box groups or bindColumn, so the model holds every setting. Model signals
 * feed slots that work out again which controls are enabled, through applyThresholdRule (which
 * calls applyDualRule and applyEnergyRule). The slots also refresh the current channel's state
 * display and call highlightDetect. Detect runs confirmDiscardingUnits before starting a batch,
 * and Cancel Detect cancels every detection. showEvent repeats the enabling rules when the panel
 * appears.
 */
#include "panels/OptionsDetectFrame.h"

#include "model/ChannelConfigModel.h"
#include "model/UnitSet.h"
#include "panels/CheckRadioGroup.h"
#include "panels/RadioGroup.h"
#include "panels/SpinBoxGroup.h"
#include "ui_OptionsDetectFrame.h"

#include <QMessageBox>
#include <QSignalBlocker>

#include <algorithm>

namespace {

// Microvolts per ADC count, and the count that is 100 % of the ADC range.
constexpr double MicroVoltsPerCount = 0.25;
constexpr double FullScaleCounts = 8191;

// The channels a detection batch takes (the selected ones) whose unit set
// holds a unit besides 0 (unsorted) and -1 (invalidated). Detecting such a
// channel again stores every spike anew as unsorted, so its units are lost.
int selectedChannelsWithSortedUnits()
{
    ChannelConfigModel *model = ChannelConfigModel::instance();
    int count = 0;
    for (int row = 0; row < model->rowCount(); ++row) {
        // Only selected rows take part in a batch, so only they are counted.
        if (model->value(row, ColState).toInt() != StateSelected)
            continue;
        const UnitAccum units = model->value(row, ColUnits).value<UnitAccum>();
        // A channel without a unit set has nothing to lose.
        if (!units)
            continue;
        const QVector<int> numbers = units->unitNumbers(false);
        // A channel counts once, however many such units it holds.
        if (std::any_of(numbers.cbegin(), numbers.cend(), [](int unit) { return unit != 0; }))
            ++count;
    }
    return count;
}

} // namespace

OptionsDetectFrame::OptionsDetectFrame(QWidget *parent) : QFrame(parent), ui(new Ui::OptionsDetectFrame)
{
    ui->setupUi(this);
    ui->labelMicroVolts->setText(QString(QChar(0x03BC)) + QStringLiteral("V"));
    ui->labeluVSquared->setText(QStringLiteral("(") + QChar(0x03BC) + QStringLiteral("V)") + QChar(0x00B2));

    m_filterGroup = new CheckRadioGroup(this, ColHpFilter);
    m_filterGroup->addButton(ui->radioButtonButterworth, QStringLiteral("Butterworth"));
    m_filterGroup->addButton(ui->radioButtonElliptic, QStringLiteral("Chebyshev1"));
    m_filterGroup->addButton(ui->radioButtonBessel, QStringLiteral("Bessel"));
    m_filterGroup->setGroupCheckBox(ui->checkBoxUseHighPassFilter, QStringLiteral("Butterworth"),
                                    QStringLiteral("None"));
    m_energyGroup = new CheckRadioGroup(this, ColSe);
    m_energyGroup->addButton(ui->radioButtonSignalEnergy, QStringLiteral("SignalEnergy"));
    m_energyGroup->addButton(ui->radioButtonNonlinearSignalenergy, QStringLiteral("NonLinearSignalEnergy"));
    m_energyGroup->addButton(ui->radioButtonSignedSignalEnergy, QStringLiteral("SignedSignalEnergy"));
    m_energyGroup->setGroupCheckBox(ui->checkBoxUseSignalEnergy, QStringLiteral("SignalEnergy"),
                                    QStringLiteral("None"));
    // These texts must be the same as those applyThresholdRule compares against; a type stored
    // under any other name leaves the controls as they are.
    m_thresholdGroup = new RadioGroup(this, ColThreshold);
    m_thresholdGroup->addButton(ui->radioButtonSingle, QStringLiteral("Single"));
    m_thresholdGroup->addButton(ui->radioButtonDual, QStringLiteral("Dual"));
    m_thresholdGroup->addButton(ui->radioButtonNoiseRMS, QStringLiteral("NoiseRMS"));
    m_thresholdGroup->addButton(ui->radioButtonSE, QStringLiteral("Energy"));

    // The three boxes show one stored count in three units. 400 counts show as 100 µV, 400 counts
    // and about 4.88 % of 8191. The 3000-count limit is 750 µV, about 36.6 %.
    m_t1Group = new SpinBoxGroup(this, ColT1);
    m_t1Group->addSpinBox(ui->spinBoxMicroVolts1, SpinBoxScale::ScaleFactor, MicroVoltsPerCount);
    m_t1Group->addSpinBox(ui->spinBoxADCCounts1, SpinBoxScale::ScaleRaw);
    m_t1Group->addSpinBox(ui->doubleSpinBoxADCRange1, SpinBoxScale::ScalePercent, FullScaleCounts);
    // A 0.02 % step is about 1.6 counts of the 8191.
    ui->doubleSpinBoxADCRange1->setSingleStep(0.02);
    m_t2Group = new SpinBoxGroup(this, ColT2);
    m_t2Group->addSpinBox(ui->spinBoxMicroVolts2, SpinBoxScale::ScaleFactor, MicroVoltsPerCount);
    m_t2Group->addSpinBox(ui->spinBoxADCCounts2, SpinBoxScale::ScaleRaw);
    m_t2Group->addSpinBox(ui->doubleSpinBoxADCRange2, SpinBoxScale::ScalePercent, FullScaleCounts);
    ui->doubleSpinBoxADCRange2->setSingleStep(0.02);

    // Durations are stored in microseconds and shown in samples as well.
    auto durationGroup = [this](int column, QAbstractSpinBox *micro, QAbstractSpinBox *samples) {
        auto *group = new SpinBoxGroup(this, column);
        group->addSpinBox(micro, SpinBoxScale::ScaleRaw);
        group->addSpinBox(samples, SpinBoxScale::ScaleSamples, 1e-6, ColSampleRate);
        group->setDeferredCommit(true);
        return group;
    };
    m_lengthGroup = durationGroup(ColWfLength, ui->spinBoxLength, ui->spinBoxLengthSamples);
    m_prethresholdGroup = durationGroup(ColPrethreshold, ui->spinBoxPreThreshold, ui->spinBoxPreThresholdSamples);
    m_refractoryGroup = durationGroup(ColRefractoryPeriod, ui->spinBoxDeadTime, ui->spinBoxDeadTimeSamples);

    ui->spinBoxCutOffFreq->bindColumn(ColCutoffFreq);
    ui->spinBoxFilterOrder->bindColumn(ColHpOrder);
    ui->spinBoxSignalEnergy->bindColumn(ColSeWidth);
    ui->spinBoxMultiplier->bindColumn(ColRmsMult);
    ui->spinBoxSignalEnergyThreshold->bindColumn(ColTEnergy);
    {
        // A limit, not a setting: it must not commit.
        const QSignalBlocker blocker(ui->spinBoxCutOffFreq);
        // setMinimum can raise a value below 1 to 1 and emit valueChanged. The blocker stops that
        // from reaching the binding made just above.
        ui->spinBoxCutOffFreq->setMinimum(1);
    }
    ui->checkBoxSymetrical->bindColumn(ColSymetrical);

    connect(ui->pushButtonDetect, &QPushButton::clicked, this, &OptionsDetectFrame::slotDetect);
    ui->pushButtonDetect->setCheckable(true);
    connect(ui->pushButtonCancelDetect, &QPushButton::clicked, this, &OptionsDetectFrame::slotCancelDetect);

    // Unchecked collapse boxes mean every section is shown; the toggled slots hide a section while
    // its box is checked.
    ui->checkBoxFilters->setChecked(false);
    ui->checkBoxThreshold->setChecked(false);
    ui->checkBoxWaveform->setChecked(false);
    ui->widgetFilters->show();
    ui->widgetThreshold->show();
    ui->widgetWaveforms->show();
    ui->pushButtonDetect->setEnabled(true);
    // The panel opens with Detect highlighted. Cancel stays disabled until slotChannelStateChanged
    // finds the model detecting.
    ui->pushButtonDetect->setChecked(true);
    ui->pushButtonCancelDetect->setEnabled(false);

    ChannelConfigModel *model = ChannelConfigModel::instance();
    connect(model, &ChannelConfigModel::currentChannelChanged, this, &OptionsDetectFrame::slotChannelChanged);
    connect(model, &ChannelConfigModel::thresholdTypeChanged, this, &OptionsDetectFrame::slotThresholdTypeChanged);
    connect(model, &ChannelConfigModel::channelStateChanged, this, &OptionsDetectFrame::slotChannelStateChanged);
    connect(model, &ChannelConfigModel::sliderChanged, this, &OptionsDetectFrame::slotSliderChanged);
    connect(model, &ChannelConfigModel::filteringChanged, this, &OptionsDetectFrame::slotFilteringChanged);
    connect(model, &ChannelConfigModel::signalEnergyTypeChanged, this,
            &OptionsDetectFrame::slotSignalEnergyTypeChanged);
    connect(model, &ChannelConfigModel::channelSelectionChanged, this,
            &OptionsDetectFrame::slotChannelSelectionChanged);
    // Any change in a group's choice counts as a changed detection setting and highlights Detect.
    connect(m_filterGroup, &CheckRadioGroup::selectionChanged, this, &OptionsDetectFrame::slotSelectionChanged);
    connect(m_energyGroup, &CheckRadioGroup::selectionChanged, this, &OptionsDetectFrame::slotSelectionChanged);
    connect(m_thresholdGroup, &RadioGroup::selectionChanged, this, &OptionsDetectFrame::slotSelectionChanged);
    for (SpinBoxGroup *group : {m_t1Group, m_t2Group, m_lengthGroup, m_prethresholdGroup, m_refractoryGroup})
        connect(group, &SpinBoxGroup::selectionChanged, this, &OptionsDetectFrame::slotSelectionChanged);

    ui->checkBoxFilters->raise();
}

OptionsDetectFrame::~OptionsDetectFrame()
{
    delete ui;
}

void OptionsDetectFrame::highlightDetect()
{
    // Detect is checkable, so a click unchecks it. It stays checked only while settings have
    // changed since the last batch started.
    ui->pushButtonDetect->setEnabled(true);
    ui->pushButtonDetect->setChecked(true);
}

void OptionsDetectFrame::setFilterFieldsEnabled(bool enabled)
{
    // The cut-off and order fields follow the high-pass check box, from its toggled slot and from
    // showEvent.
    for (QWidget *w : {static_cast<QWidget *>(ui->labelCutOffFreq), static_cast<QWidget *>(ui->spinBoxCutOffFreq),
                       static_cast<QWidget *>(ui->labelFilterOrder), static_cast<QWidget *>(ui->spinBoxFilterOrder)})
        w->setEnabled(enabled);
}

void OptionsDetectFrame::applyEnergyRule(bool on)
{
    if (!on) {
        // Set by program: no click, so the signal-energy type is not written.
        const QSignalBlocker blocker(ui->checkBoxUseSignalEnergy);
        // The blocker also keeps on_checkBoxUseSignalEnergy_toggled from running, so this call
        // does not come back into itself.
        ui->checkBoxUseSignalEnergy->setChecked(false);
    }
    for (QWidget *w : {static_cast<QWidget *>(ui->labelEnergyWindow), static_cast<QWidget *>(ui->labeluVSquared),
                       static_cast<QWidget *>(ui->spinBoxSignalEnergy),
                       static_cast<QWidget *>(ui->spinBoxSignalEnergyThreshold)})
        w->setEnabled(on);
}

void OptionsDetectFrame::applyDualRule(bool on)
{
    ui->checkBoxSymetrical->setEnabled(on);
    m_t2Group->setBoxesEnabled(on);
    // The same limit is used for single and dual thresholds; only the sign split differs.
    const double limit = ThresholdLimitCounts;
    if (!on) {
        m_t1Group->setModelRange(-limit, limit);
        m_t2Group->setModelRange(-limit, limit);
        return;
    }
    ChannelConfigModel *model = ChannelConfigModel::instance();
    // Zero counts as positive. A stored T1 of 250 gives T1 0 to 3000 and T2 −3000 to 0; a T1 of
    // −100 gives T1 −3000 to 0 and T2 0 to 3000.
    const bool t1Positive = model->value(model->currentChannel(), ColT1).toLongLong() >= 0;
    m_t1Group->setModelRange(t1Positive ? 0 : -limit, t1Positive ? limit : 0);
    m_t2Group->setModelRange(t1Positive ? -limit : 0, t1Positive ? 0 : limit);
}

void OptionsDetectFrame::applyThresholdRule(int channel)
{
    ChannelConfigModel *model = ChannelConfigModel::instance();
    // The type is read as the model's display text for the column.
    const QString type = model->data(model->index(channel, ColThreshold), Qt::DisplayRole).toString();
    bool t1 = false, dual = false, multiplier = false, energy = false;
    if (type == QLatin1String("Single")) {
        t1 = true;
    } else if (type == QLatin1String("Dual")) {
        t1 = dual = true;
    } else if (type == QLatin1String("NoiseRMS")) {
        multiplier = true;
    } else if (type == QLatin1String("Energy")) {
        energy = true;
    } else if (!type.isEmpty() && type != QLatin1String("None")) {
        return; // a name this panel does not know changes nothing
    }
    for (QWidget *w : {static_cast<QWidget *>(ui->labelMicroVolts), static_cast<QWidget *>(ui->labelADCCounts),
                       static_cast<QWidget *>(ui->labelPercentADCRange)})
        w->setEnabled(t1);
    m_t1Group->setBoxesEnabled(t1);
    applyDualRule(dual);
    ui->labelMultiplier->setEnabled(multiplier);
    ui->spinBoxMultiplier->setEnabled(multiplier);
    // Energy enables the energy fields directly. Any other type goes through
    // applyEnergyRule(false), which also clears the signal-energy check box.
    if (energy) {
        for (QWidget *w : {static_cast<QWidget *>(ui->labelEnergyWindow), static_cast<QWidget *>(ui->labeluVSquared),
                           static_cast<QWidget *>(ui->spinBoxSignalEnergy),
                           static_cast<QWidget *>(ui->spinBoxSignalEnergyThreshold)})
            w->setEnabled(true);
    } else {
        applyEnergyRule(false);
    }
    m_thresholdGroup->setButtonEnabledExclusive(ui->radioButtonSE, energy);
}

void OptionsDetectFrame::slotChannelChanged(int channel)
{
    applyThresholdRule(channel);
    highlightDetect();
    // The state display is refreshed here, since a change of channel sends no state signal for the
    // new channel.
    const int state = ChannelConfigModel::instance()->value(channel, ColState).toInt();
    slotChannelStateChanged(channel, ChannelState(state));
    // highlightDetect enables Detect regardless of state, so this is done last, leaving Detect
    // disabled while the new channel is detecting.
    ui->pushButtonDetect->setEnabled(state != StateDetecting);
    ui->pushButtonDetect->setChecked(true);
}

void OptionsDetectFrame::slotThresholdTypeChanged(int channel)
{
    highlightDetect();
    applyThresholdRule(channel);
    // update repaints the whole panel after the controls' enabled states change.
    update();
}

void OptionsDetectFrame::slotChannelSelectionChanged()
{
    applyThresholdRule(ChannelConfigModel::instance()->currentChannel());
    highlightDetect();
}

void OptionsDetectFrame::slotFilteringChanged(int)
{
    highlightDetect();
}

void OptionsDetectFrame::slotSignalEnergyTypeChanged(int)
{
    highlightDetect();
}

void OptionsDetectFrame::slotSelectionChanged(const QString &)
{
    highlightDetect();
}

void OptionsDetectFrame::slotSliderChanged(int, SliderType type)
{
    // Only these five slider types highlight Detect; other slider changes leave it as it is.
    if (int(type) >= 1 && int(type) <= 5)
        highlightDetect();
}

void OptionsDetectFrame::slotChannelStateChanged(int channel, ChannelState state)
{
    ChannelConfigModel *model = ChannelConfigModel::instance();
    // Sections and labels describe the current channel only, so state changes on other channels
    // change just the Cancel button.
    if (channel == model->currentChannel()) {
        const bool detecting = state == StateDetecting;
        ui->widgetFilters->setEnabled(!detecting);
        ui->widgetThreshold->setEnabled(!detecting);
        ui->widgetWaveforms->setEnabled(!detecting);
        if (!detecting) {
            const quint64 n = model->value(channel, ColWaveforms).toULongLong();
            // A count of 0 shows the "No Waveforms" text; 12 shows "12 Waveforms Detected".
            ui->labelDetected->setText(n == 0 ? tr("No Waveforms Detected")
                                              : QString::number(n) + tr(" Waveforms Detected"));
            ui->pushButtonDetect->setText(tr("Detect"));
            ui->pushButtonDetect->setEnabled(true);
        } else {
            ui->pushButtonDetect->setText(tr("Detecting..."));
            ui->labelDetected->clear();
            ui->pushButtonDetect->setEnabled(false);
        }
    }
    // Cancel follows whether any detection runs, not just the current channel's.
    ui->pushButtonCancelDetect->setEnabled(model->isDetecting());
}

bool OptionsDetectFrame::confirmDiscardingUnits()
{
    const int channels = selectedChannelsWithSortedUnits();
    // With no sorted units at stake the batch starts without asking.
    if (channels == 0)
        return true;
    const QString text =
        channels == 1
            ? tr("1 channel holds sorted units. Detecting again discards its units. Detect anyway?")
            : tr("%1 channels hold sorted units. Detecting again discards their units. Detect anyway?").arg(channels);
    QMessageBox box(QMessageBox::Question, tr("Discard Sorted Units"), text, QMessageBox::Yes | QMessageBox::No, this);
    // No is the default button, so pressing Enter keeps the units.
    box.setDefaultButton(QMessageBox::No);
    return box.exec() == QMessageBox::Yes;
}

void OptionsDetectFrame::slotDetect()
{
    ui->pushButtonDetect->setFocus(Qt::OtherFocusReason);
    // The question comes before the batch, so a refusal leaves every channel and its units
    // untouched.
    if (!confirmDiscardingUnits()) {
        // Nothing was detected: the click's toggle is taken back, so the
        // highlight still marks settings changed since the last detection.
        ui->pushButtonDetect->toggle();
        return;
    }
    ChannelConfigModel::instance()->startBatch(4);
}

void OptionsDetectFrame::slotCancelDetect()
{
    ChannelConfigModel::instance()->cancelAllDetection();
}

void OptionsDetectFrame::on_checkBoxUseHighPassFilter_toggled(bool checked)
{
    setFilterFieldsEnabled(checked);
}

void OptionsDetectFrame::on_checkBoxUseSignalEnergy_toggled(bool checked)
{
    applyEnergyRule(checked);
}

// Each collapse check box hides its section while checked.
void OptionsDetectFrame::on_checkBoxFilters_toggled(bool checked)
{
    ui->widgetFilters->setVisible(!checked);
}

void OptionsDetectFrame::on_checkBoxThreshold_toggled(bool checked)
{
    ui->widgetThreshold->setVisible(!checked);
}

void OptionsDetectFrame::on_checkBoxWaveform_toggled(bool checked)
{
    ui->widgetWaveforms->setVisible(!checked);
}

void OptionsDetectFrame::showEvent(QShowEvent *event)
{
    QFrame::showEvent(event);
    // Every rule is applied again from the current channel and the check boxes each time the panel
    // appears.
    applyThresholdRule(ChannelConfigModel::instance()->currentChannel());
    highlightDetect();
    setFilterFieldsEnabled(ui->checkBoxUseHighPassFilter->checkState() == Qt::Checked);
    // This runs after applyThresholdRule, which may have cleared the signal-energy box. The energy
    // fields therefore end up following that box as it stands at this point.
    applyEnergyRule(ui->checkBoxUseSignalEnergy->checkState() == Qt::Checked);
}
