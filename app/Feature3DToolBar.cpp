/*
 * Builds the 3-D view's axis combos, reset button and edit-state buttons. It keeps the "Select
 * Clusters" option enabled only while the channel's sort method equals SortKmeans. Both model
 * signals arrive queued, so the rule runs from the event loop after the emitter returns. The
 * constructor applies the rule once directly for the channel that is current at that moment.
 */
#include "app/Feature3DToolBar.h"

#include "app/ToolbarWidgetAction.h"
#include "model/ChannelConfigModel.h"
#include "panels/ComboWidgetAction.h"
#include "panels/ModeWidgetAction.h"

Feature3DToolBar::Feature3DToolBar(QWidget *parent) : QToolBar(parent)
{
    setStyleSheet(QStringLiteral("QToolBar {border-bottom: none; border-top: none;}"));
    m_xAxis = new ComboWidgetAction(this, ColThreeDX, featureNames, QStringLiteral("x-axis"),
                                    QStringLiteral("color: red;"));
    m_yAxis = new ComboWidgetAction(this, ColThreeDY, featureNames, QStringLiteral("y-axis"),
                                    QStringLiteral("color: green;"));
    m_zAxis = new ComboWidgetAction(this, ColThreeDZ, featureNames, QStringLiteral("z-axis"),
                                    QStringLiteral("color: blue;"));
    m_reset = new ToolbarWidgetAction(this, QString(), 1);
    m_reset->setWidgetToolTip(QStringLiteral("Reset Rotation"));
    m_reset->setIconFile(QStringLiteral(":/new/Bitmaps/Bitmaps/Reset.png"));
    // The option values come from the column's own value names, in the same order as the three
    // labels and icons.
    m_editState = new ModeWidgetAction(
        this, ColThreeDEditState, columnValueNames(ColThreeDEditState),
        {QStringLiteral("Rotate"), QStringLiteral("Edit"), QStringLiteral("Select Clusters")},
        {QStringLiteral(":/new/Bitmaps/Bitmaps/Rotate.png"), QStringLiteral(":/new/Bitmaps/Bitmaps/Select.png"),
         QStringLiteral(":/new/Bitmaps/Bitmaps/Clusters.png")});

    addAction(m_xAxis);
    addAction(m_yAxis);
    addAction(m_zAxis);
    addSeparator();
    addAction(m_reset);
    addSeparator();
    addAction(m_editState);

    ChannelConfigModel *model = ChannelConfigModel::instance();
    connect(model, &ChannelConfigModel::currentChannelChanged, this, &Feature3DToolBar::slotChannelChanged,
            Qt::QueuedConnection);
    connect(model, &ChannelConfigModel::glEditStateChanged, this, &Feature3DToolBar::slotGlEditStateChanged,
            Qt::QueuedConnection);
    setContentsMargins(0, 0, 0, 0);
    // Called directly because the queued signals only cover later changes.
    slotChannelChanged(model->currentChannel());
}

void Feature3DToolBar::slotGlEditStateChanged(int channel, GLWidgetState)
{
    // Only the sort method of the named channel decides; the edit state passed in is not read.
    const int method = ChannelConfigModel::instance()->value(channel, ColSortMethod).toInt();
    m_editState->setOptionEnabled(GLClusters, method == SortKmeans);
}

void Feature3DToolBar::slotChannelChanged(int channel)
{
    const int method = ChannelConfigModel::instance()->value(channel, ColSortMethod).toInt();
    // Delegates so that both signals share one rule; the state argument is not read there.
    slotGlEditStateChanged(channel, GLWidgetState(method));
}
