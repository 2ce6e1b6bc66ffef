// The sorting options panel: the clustering-tendency matrix with the choice
// of sort features, the automatic sorting method (T-distribution E-M with a
// penalty factor, or k-means with a number of clusters), the switch of the
// 3-D cluster view into its cluster-defining mode, and Sort, which starts the
// sorting batch of the selected channels.
//
// Every setting lives in a channel-model column (29, 31, 35, 38, 39); the
// panel keeps only the 3-D edit state from before "Define" was pressed.
// Highlighting Sort (enabled and checked) marks settings changed since the
// last click on it; a channel without any sort feature keeps Sort disabled.
#pragma once

#include "model/ChannelColumn.h"

#include <QFrame>

namespace Ui {
class OptionsSortFrame;
}
class RadioGroup;

class OptionsSortFrame : public QFrame
{
    Q_OBJECT
public:
    explicit OptionsSortFrame(QWidget *parent = nullptr);
    ~OptionsSortFrame() override;

    Ui::OptionsSortFrame *form() const { return ui; }

private slots:
    void on_checkBoxFeatures_toggled(bool checked);
    void on_checkBoxSort_toggled(bool checked);
    void on_radioButtonKMeans_toggled(bool checked);
    void on_pushButtonDefineClusters_toggled(bool checked);
    void on_pushButtonSort_clicked();
    void on_radioButtonTDistributionEM_toggled(bool checked);

public slots:
    void slotChannelChanged(int channel);
    void slotChannelStateChanged(int channel, ChannelState state);
    void slotSortFeaturesChanged(int channel);
    void slotGlEditStateChanged(int channel, GLWidgetState state);

protected:
    void showEvent(QShowEvent *event) override;

private:
    // Enables and checks Sort, unless the current channel has no sort feature.
    void highlightSort();
    bool hasSortFeatures() const;
    void setClusterFieldsEnabled(bool enabled);
    void setPenaltyFieldsEnabled(bool enabled);

    Ui::OptionsSortFrame *ui;
    RadioGroup *m_methodGroup;
    qint32 m_savedEditState = 0;
};
