/*
 * Builds the pair matrix once, on the layout the form supplies, and keeps its checked cells in
 * step with the current channel's Feature vs Feature list. A channel change only resyncs the
 * checks. A new clustering matrix recolours every cell and, when that channel's list is empty,
 * seeds the list with the darkest cells. A click rewrites the whole list from the checked cells,
 * so the model, not the cells, holds the selection between channels.
 */
#include "panels/FeatureCorrelation.h"

#include "model/ChannelConfigModel.h"
#include "model/ClusteringTendencyAccum.h"
#include "panels/CheckBoxGroup.h"
#include "panels/FeaturePushButton.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QMultiMap>

FeatureCorrelation::FeatureCorrelation(QWidget *parent) : QWidget(parent)
{
    setAttribute(Qt::WA_LayoutUsesWidgetRect);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setRetainSizeWhenHidden(true);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    ChannelConfigModel *model = ChannelConfigModel::instance();
    connect(model, &ChannelConfigModel::currentChannelChanged, this, &FeatureCorrelation::slotChannelChanged);
    connect(model, &ChannelConfigModel::clusteringTendencyChanged, this, &FeatureCorrelation::slotCorrMatrixReady);
}

FeaturePushButton *FeatureCorrelation::cell(int row, int col) const
{
    // Cells exist only below the diagonal. For row 3, col 1: 3 * 2 / 2 + 1 = 4, after the one cell
    // of row 1 and the two of row 2.
    if (row < 1 || row >= FeatureCount || col < 0 || col >= row)
        return nullptr;
    // Rows 1..row-1 hold 1 + 2 + ... + (row - 1) cells before this row.
    const int index = row * (row - 1) / 2 + col;
    return index < m_cells.size() ? m_cells.at(index) : nullptr;
}

void FeatureCorrelation::buildGrid()
{
    // Builds only once: any later call finds the boxes already collected and returns.
    if (!m_featureBoxes.isEmpty())
        return;
    m_gridLayout = qobject_cast<QGridLayout *>(layout());
    if (!m_gridLayout)
        return;
    m_gridLayout->setHorizontalSpacing(0);
    m_gridLayout->setVerticalSpacing(0);
    m_sortFeatureGroup = new CheckBoxGroup(this, ColSortFeatures);
    for (int i = 0; i < FeatureCount; ++i) {
        QLayoutItem *item = m_gridLayout->itemAtPosition(i, 0);
        auto *box = item ? qobject_cast<QCheckBox *>(item->widget()) : nullptr;
        if (!box)
            return; // a form without the feature boxes: nothing to build on
        box->setMinimumWidth(box->sizeHint().width() + 4);
        box->hide();
        m_featureBoxes.append(box);
    }
    for (int i = 0; i < FeatureCount; ++i) {
        for (int j = 0; j < i; ++j) {
            // Cells are created in row order, the order cell() computes; 17 features give 136
            // cells.
            auto *cell = new FeaturePushButton(this, i, j, Qt::gray);
            cell->hide();
            cell->setToolTip(m_featureBoxes.at(i)->text() + QStringLiteral(" vs ") + m_featureBoxes.at(j)->text());
            m_cells.append(cell);
            connect(cell, &FeaturePushButton::triggered, this, &FeatureCorrelation::slotTriggered);
        }
    }
    for (int i = 0; i < FeatureCount; ++i) {
        // Box i stands for bit i of the Sort Features mask.
        m_sortFeatureGroup->addButton(m_featureBoxes.at(i), 1u << i);
        m_featureBoxes.at(i)->show();
    }
    // Row 0 holds no pair; this spacer paints nothing but takes up its grid cell.
    auto *spacer = new FeaturePushButton(this, 0, 0, Qt::white);
    m_gridLayout->addWidget(spacer, 0, 1);
    spacer->show();
    for (FeaturePushButton *cell : qAsConst(m_cells)) {
        // Column 0 holds the check boxes, so pair (i, j) sits at grid column j + 1.
        m_gridLayout->addWidget(cell, cell->row(), cell->col() + 1);
        cell->show();
    }
    // The short first rows leave room for the texts to reach to the right.
    for (int i = 0; i < 4; ++i) {
        if (QLayoutItem *item = m_gridLayout->itemAtPosition(i, 0)) {
            item->setAlignment(Qt::AlignLeft);
            if (item->widget())
                item->widget()->raise();
        }
    }
    // The name column grows twice as fast as each cell column.
    m_gridLayout->setColumnStretch(0, 2);
    for (int c = 1; c < FeatureCount; ++c)
        m_gridLayout->setColumnStretch(c, 1);
}

void FeatureCorrelation::syncCells()
{
    ChannelConfigModel *model = ChannelConfigModel::instance();
    // Pairs are stored with the row as a string key and the column as value, the key repeated once
    // per column. A cell is checked only if its own (row, col) appears; every other cell is
    // cleared.
    const QVariantMap map = model->value(model->currentChannel(), ColFeatureVsFeature).toMap();
    QMultiMap<int, int> pairs;
    for (auto it = map.cbegin(); it != map.cend(); ++it)
        pairs.insert(it.key().toInt(), it.value().toInt());
    for (FeaturePushButton *cell : qAsConst(m_cells))
        cell->setChecked(pairs.contains(cell->row(), cell->col()));
}

void FeatureCorrelation::slotChannelChanged(int)
{
    buildGrid();
    syncCells();
}

void FeatureCorrelation::slotTriggered(bool, int, int)
{
    // A row may pair with several columns: the map holds repeated keys.
    QMultiMap<QString, QVariant> pairs;
    // Ignores which cell changed and rebuilds the list from every checked cell.
    for (FeaturePushButton *cell : qAsConst(m_cells))
        if (cell->isChecked())
            pairs.insert(QString::number(cell->row()), QString::number(cell->col()));
    ChannelConfigModel *model = ChannelConfigModel::instance();
    model->setData(model->index(model->currentChannel(), ColFeatureVsFeature), QVariantMap(pairs), Qt::UserRole);
}

void FeatureCorrelation::slotCorrMatrixReady(int channel)
{
    ChannelConfigModel *model = ChannelConfigModel::instance();
    const ClusteringTendencyAccum matrix = model->value(channel, ColClusteringMatrix).value<ClusteringTendencyAccum>();
    if (!matrix)
        return;
    buildGrid();
    // Grey value -> cell index; for equal greys the later cell wins.
    QMap<double, int> byGrey;
    // Lower grey means higher tendency, so the map's ascending order lists the strongest pairs
    // first.
    for (int index = 0; index < m_cells.size(); ++index) {
        FeaturePushButton *cell = m_cells.at(index);
        const double x = FeaturePushButton::tendencyGrey(matrix->at(cell->row(), cell->col()));
        cell->setColor(QColor::fromRgbF(x, x, x, 1.0));
        cell->show();
        byGrey.insert(x, index);
    }
    // Only an empty list is seeded; a non-empty one is kept as it is. With fewer than four
    // distinct greys, fewer pairs are taken.
    if (model->value(channel, ColFeatureVsFeature).toMap().isEmpty() && !byGrey.isEmpty()) {
        QMultiMap<QString, QVariant> pairs;
        int taken = 0;
        for (auto it = byGrey.cbegin(); it != byGrey.cend() && taken < 4; ++it, ++taken) {
            const FeaturePushButton *cell = m_cells.at(it.value());
            pairs.insert(QString::number(cell->row()), QString::number(cell->col()));
        }
        model->setData(model->index(channel, ColFeatureVsFeature), QVariantMap(pairs), Qt::UserRole);
    }
    syncCells();
}
