/*
 * Builds the sorting options panel and keeps its enabled and checked states in step with the
 * current channel of the channel configuration model. The spin boxes and the method radio group
 * are bound to model columns, and four model signals drive the four slots below.
 * slotChannelChanged replays the other three slots for a newly selected channel, with the
 * edit-state slot last. The Define button switches the current channel's 3-D edit state into
 * GLClusters and back, restoring the state saved in m_savedEditState. Sort hands control to the
 * model's batch.
 */
#include "panels/OptionsSortFrame.h"

#include "app/UiPalette.h"
#include "model/ChannelConfigModel.h"
#include "panels/RadioGroup.h"
#include "ui_OptionsSortFrame.h"

#include <QSignalBlocker>

OptionsSortFrame::OptionsSortFrame(QWidget *parent) : QFrame(parent), ui(new Ui::OptionsSortFrame)
{
    ui->setupUi(this);
    // The group writes and reads ColSortMethod, and each string is the column value that checks
    // its button.
    m_methodGroup = new RadioGroup(this, ColSortMethod);
    m_methodGroup->addButton(ui->radioButtonKMeans, QStringLiteral("Kmeans"));
    m_methodGroup->addButton(ui->radioButtonTDistributionEM, QStringLiteral("TDistributionEM"));
    m_savedEditState = 0;
    ui->pushButtonDefineClusters->setImage(UiPalette::imagePathPrefix + QStringLiteral("Clusters")
                                           + UiPalette::imageSuffix);
    ui->pushButtonDefineClusters->setCheckable(true);
    ui->gridLayout->setContentsMargins(0, 0, 0, 0);
    ui->verticalLayout->setContentsMargins(0, 0, 0, 0);
    // Sort starts enabled and checked, which is the highlighted look of unapplied settings.
    ui->pushButtonSort->setCheckable(true);
    ui->pushButtonSort->setEnabled(true);
    ui->pushButtonSort->setChecked(true);

    // Both sections start visible; their check boxes start unchecked because a checked box hides
    // its section (see the toggled slots below).
    ui->checkBoxFeatures->setChecked(false);
    ui->checkBoxFeatures->raise();
    ui->widgetClusteringTendency->show();
    ui->widgetFeatureCorrelation->show();
    ui->checkBoxSort->setChecked(false);
    ui->widgetSort->show();
    ui->widgetFeatureCorrelation->raise();

    // Each spin box shows and commits its own column for the current channel.
    ui->spinBoxClusters->bindColumn(ColNbrUnitsToSort);
    ui->doubleSpinBoxPenaltyFactor->bindColumn(ColPenaltyFactor);

    // The connections come after setupUi, because every slot touches widgets of the form.
    ChannelConfigModel *model = ChannelConfigModel::instance();
    connect(model, &ChannelConfigModel::currentChannelChanged, this, &OptionsSortFrame::slotChannelChanged);
    connect(model, &ChannelConfigModel::channelStateChanged, this, &OptionsSortFrame::slotChannelStateChanged);
    connect(model, &ChannelConfigModel::sortFeaturesChanged, this, &OptionsSortFrame::slotSortFeaturesChanged);
    connect(model, &ChannelConfigModel::glEditStateChanged, this, &OptionsSortFrame::slotGlEditStateChanged);
}

OptionsSortFrame::~OptionsSortFrame()
{
    delete ui;
}

bool OptionsSortFrame::hasSortFeatures() const
{
    ChannelConfigModel *model = ChannelConfigModel::instance();
    // The column is a bit mask, so any set bit counts: a mask of 0 gives false and a mask of 5
    // gives true.
    return model->value(model->currentChannel(), ColSortFeatures).toUInt() != 0;
}

void OptionsSortFrame::highlightSort()
{
    // Without a sort feature there is nothing to sort by: Sort stays off.
    if (!hasSortFeatures())
        return;
    ui->pushButtonSort->setEnabled(true);
    ui->pushButtonSort->setChecked(true);
    ui->pushButtonSort->update();
}

void OptionsSortFrame::setClusterFieldsEnabled(bool enabled)
{
    ui->labelClusters->setEnabled(enabled);
    ui->spinBoxClusters->setEnabled(enabled);
    ui->pushButtonDefineClusters->setEnabled(enabled);
}

void OptionsSortFrame::setPenaltyFieldsEnabled(bool enabled)
{
    ui->labelPenaltyFactor->setEnabled(enabled);
    ui->doubleSpinBoxPenaltyFactor->setEnabled(enabled);
}

void OptionsSortFrame::on_checkBoxFeatures_toggled(bool checked)
{
    // A checked box collapses the section, and unchecking it shows the section again.
    ui->widgetClusteringTendency->setVisible(!checked);
    ui->widgetFeatureCorrelation->setVisible(!checked);
}

void OptionsSortFrame::on_checkBoxSort_toggled(bool checked)
{
    ui->widgetSort->setVisible(!checked);
}

void OptionsSortFrame::on_radioButtonKMeans_toggled(bool checked)
{
    // toggled fires for the button being checked and for the one being unchecked, so each method's
    // fields follow their own button.
    setClusterFieldsEnabled(checked);
    highlightSort();
}

void OptionsSortFrame::on_radioButtonTDistributionEM_toggled(bool checked)
{
    setPenaltyFieldsEnabled(checked);
    highlightSort();
}

void OptionsSortFrame::on_pushButtonDefineClusters_toggled(bool checked)
{
    // Raw writes: the current channel alone enters or leaves the mode.
    ChannelConfigModel *model = ChannelConfigModel::instance();
    // The index is taken before the write so that both branches address the same cell.
    const QModelIndex index = model->index(model->currentChannel(), ColThreeDEditState);
    if (checked) {
        // The state from before the mode is kept so that unchecking restores it; a second check
        // without an uncheck overwrites the saved value.
        m_savedEditState = model->value(model->currentChannel(), ColThreeDEditState).toInt();
        model->setData(index, int(GLClusters), Qt::UserRole);
    } else {
        model->setData(index, m_savedEditState, Qt::UserRole);
    }
    // Entering or leaving the mode counts as a change that still needs a sort.
    highlightSort();
}

void OptionsSortFrame::on_pushButtonSort_clicked()
{
    ChannelConfigModel::instance()->startBatch(5);
}

void OptionsSortFrame::slotChannelChanged(int channel)
{
    ChannelConfigModel *model = ChannelConfigModel::instance();
    slotSortFeaturesChanged(channel);
    // The stored state is cast back to ChannelState so that Sort's text and enabled state match
    // this channel.
    slotChannelStateChanged(channel, ChannelState(model->value(channel, ColState).toInt()));
    highlightSort();
    // Last: a channel in the cluster-defining mode keeps its cluster count
    // locked, whatever the method fields above enabled.
    slotGlEditStateChanged(channel, GLWidgetState(model->value(channel, ColThreeDEditState).toInt()));
}

void OptionsSortFrame::slotChannelStateChanged(int channel, ChannelState state)
{
    // Only the current channel's state matters to this panel, so signals for other channels are
    // dropped.
    if (channel != ChannelConfigModel::instance()->currentChannel())
        return;
    const bool sorting = state == StateSorting;
    // While sorting, the whole frame is disabled and Sort reads "Sorting...", disabled and
    // unchecked; otherwise Sort is highlighted only if a sort feature exists.
    setEnabled(!sorting);
    const bool sortable = !sorting && hasSortFeatures();
    ui->pushButtonSort->setText(sorting ? tr("Sorting...") : tr("Sort"));
    ui->pushButtonSort->setEnabled(sortable);
    ui->pushButtonSort->setChecked(sortable);
    ui->pushButtonSort->update();
}

void OptionsSortFrame::slotSortFeaturesChanged(int channel)
{
    const quint32 mask = ChannelConfigModel::instance()->value(channel, ColSortFeatures).toUInt();
    bool kmeans = false;
    // With features, the method radios come back and each field set follows its checked radio;
    // with a mask of 0, Sort and both methods are switched off.
    if (mask != 0) {
        highlightSort();
        ui->radioButtonTDistributionEM->setEnabled(true);
        setPenaltyFieldsEnabled(ui->radioButtonTDistributionEM->isChecked());
        ui->radioButtonKMeans->setEnabled(true);
        kmeans = ui->radioButtonKMeans->isChecked();
    } else {
        ui->pushButtonSort->setEnabled(false);
        ui->pushButtonSort->setChecked(false);
        ui->pushButtonSort->update();
        ui->radioButtonTDistributionEM->setEnabled(false);
        ui->radioButtonKMeans->setEnabled(false);
        setPenaltyFieldsEnabled(false);
    }
    // The cluster fields are enabled only when features exist and k-means is checked.
    setClusterFieldsEnabled(kmeans);
}

void OptionsSortFrame::slotGlEditStateChanged(int, GLWidgetState state)
{
    // The blocker keeps setChecked from running on_pushButtonDefineClusters_toggled, which would
    // write the edit state back to the model and overwrite m_savedEditState.
    const QSignalBlocker blocker(ui->pushButtonDefineClusters);
    // In the cluster-defining mode, the cluster count is locked and Define shows as pressed, even
    // when the mode was entered from outside this panel.
    if (state == GLClusters) {
        ui->spinBoxClusters->setEnabled(false);
        ui->pushButtonDefineClusters->setChecked(true);
    } else {
        // K-means disabled (no sort feature) keeps its fields disabled.
        if (ui->radioButtonKMeans->isChecked() && ui->radioButtonKMeans->isEnabled())
            ui->spinBoxClusters->setEnabled(true);
        ui->pushButtonDefineClusters->setChecked(false);
    }
}

void OptionsSortFrame::showEvent(QShowEvent *event)
{
    QFrame::showEvent(event);
    // On every show, the field sets are re-derived from the radio checks alone.
    setClusterFieldsEnabled(ui->radioButtonKMeans->isChecked());
    setPenaltyFieldsEnabled(ui->radioButtonTDistributionEM->isChecked());
}
