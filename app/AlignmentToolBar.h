// The waveform tool bar of the Sort page: how the waveforms of chosen units
// are aligned (reference, maximum shift in samples, units), the Align button,
// and the waveform edit mode (select, or draw cut lines).
//
// Every control is bound to a column of the current channel and follows it by
// itself. The maximum shift is limited to the samples per waveform of the
// channel that is current when the tool bar is made, and of each channel whose
// features are renewed afterwards. GUI thread only.
#pragma once

#include <QToolBar>
#include <QVector>

class ComboWidgetAction;
class ModeWidgetAction;
class SpinWidgetAction;
class ToolbarWidgetAction;
class UnitSelectionAction;

class AlignmentToolBar : public QToolBar
{
    Q_OBJECT
public:
    explicit AlignmentToolBar(QWidget *parent = nullptr);

    // The units of column 43 of the current channel; an entry that is no
    // number gives 0.
    QVector<int> getAlignUnits() const;

    ToolbarWidgetAction *alignAction() const { return m_align; }
    ComboWidgetAction *referenceAction() const { return m_reference; }
    SpinWidgetAction *maxShiftAction() const { return m_maxShift; }
    UnitSelectionAction *unitsAction() const { return m_units; }
    ModeWidgetAction *editModeAction() const { return m_editMode; }

public slots:
    void slotFeaturesChanged(int channel);
    void slotChannelChanged(int channel);
    // Starts the alignment job of the current channel at once; the job reads
    // the reference, the shift and the units when it runs.
    void slotAlign();

private:
    ToolbarWidgetAction *m_align;
    ComboWidgetAction *m_reference;
    SpinWidgetAction *m_maxShift;
    UnitSelectionAction *m_units;
    ModeWidgetAction *m_editMode;
};
