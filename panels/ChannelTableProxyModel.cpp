/*
 * Shows the channel model as a flat table of only its table columns. Proxy column i stands for
 * source column m_columns[i], and indexes carry just row and proxy column. Mapping goes through
 * that ascending list both ways. Any row insert, removal or reset in the source resets the whole
 * proxy rather than forwarding rows. Changed cells are narrowed to shown columns before they pass
 * on. Until a source is set the proxy has no columns.
 */
#include "panels/ChannelTableProxyModel.h"

#include "model/ChannelConfigModel.h"

#include <algorithm>

ChannelTableProxyModel::ChannelTableProxyModel(QObject *parent)
    : QAbstractProxyModel(parent)
{
}

void ChannelTableProxyModel::setSourceModel(QAbstractItemModel *model)
{
    // Every connection from the former source to this proxy is dropped, so its resets and changes
    // no longer reach the table.
    if (QAbstractItemModel *old = sourceModel())
        disconnect(old, nullptr, this, nullptr);
    QAbstractProxyModel::setSourceModel(model);
    if (model) {
        connect(model, &QAbstractItemModel::dataChanged, this, &ChannelTableProxyModel::slotDataChanged);
        // The channel list is replaced as a whole (a new recording or session):
        // the table starts again from the new rows.
        connect(model, &QAbstractItemModel::modelAboutToBeReset, this, &ChannelTableProxyModel::beginResetModel);
        connect(model, &QAbstractItemModel::modelReset, this, &ChannelTableProxyModel::endResetModel);
        connect(model, &QAbstractItemModel::rowsAboutToBeInserted, this, &ChannelTableProxyModel::beginResetModel);
        connect(model, &QAbstractItemModel::rowsInserted, this, &ChannelTableProxyModel::endResetModel);
        connect(model, &QAbstractItemModel::rowsAboutToBeRemoved, this, &ChannelTableProxyModel::beginResetModel);
        connect(model, &QAbstractItemModel::rowsRemoved, this, &ChannelTableProxyModel::endResetModel);
    }
    // The rebuild is wrapped in a reset because the column count may change with the source.
    beginResetModel();
    m_columns.clear();
    // c rises, so m_columns stays ascending; the binary searches in slotDataChanged rely on that.
    if (model)
        for (int c = 0; c < model->columnCount(); ++c)
            if (ChannelConfigModel::isTableColumn(c))
                m_columns.append(c);
    endResetModel();
}

int ChannelTableProxyModel::columnCount(const QModelIndex &) const
{
    return m_columns.size();
}

int ChannelTableProxyModel::rowCount(const QModelIndex &parent) const
{
    if (!sourceModel() || parent.isValid())
        return 0; // the channel list is flat
    return sourceModel()->rowCount();
}

QModelIndex ChannelTableProxyModel::index(int row, int column, const QModelIndex &parent) const
{
    if (column < 0 || column >= m_columns.size() || !hasIndex(row, column, parent))
        return QModelIndex();
    return createIndex(row, column);
}

QModelIndex ChannelTableProxyModel::parent(const QModelIndex &) const
{
    return QModelIndex();
}

QModelIndex ChannelTableProxyModel::mapToSource(const QModelIndex &proxyIndex) const
{
    if (!sourceModel() || !proxyIndex.isValid() || proxyIndex.column() >= m_columns.size())
        return QModelIndex();
    return sourceModel()->index(proxyIndex.row(), m_columns.at(proxyIndex.column()));
}

QModelIndex ChannelTableProxyModel::mapFromSource(const QModelIndex &sourceIndex) const
{
    if (!sourceIndex.isValid())
        return QModelIndex();
    // A hidden source column is not in m_columns, gives -1 and so maps to no proxy index.
    const int column = m_columns.indexOf(sourceIndex.column());
    if (column < 0)
        return QModelIndex();
    return index(sourceIndex.row(), column);
}

QVariant ChannelTableProxyModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || !sourceModel())
        return QVariant();
    // Only DisplayRole is swapped for the group-selection role; every other role goes to the
    // source unchanged.
    return sourceModel()->data(mapToSource(index),
                               role == Qt::DisplayRole ? int(ChannelConfigModel::GroupSelectionRole) : role);
}

QVariant ChannelTableProxyModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (section < 0 || section >= m_columns.size())
        return QStringLiteral("*");
    if (!sourceModel())
        return QVariant();
    return sourceModel()->headerData(m_columns.at(section), orientation, role);
}

// The channel model reports a changed row over all its columns, hidden ones
// included: the corners are narrowed to the shown columns inside the range,
// since a hidden corner has no proxy index and would make the view ignore the
// change.
void ChannelTableProxyModel::slotDataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight,
                                             const QVector<int> &roles)
{
    if (!topLeft.isValid() || !bottomRight.isValid())
        return;
    // Example with m_columns {0, 2, 5, 7}: a change over source columns 0 to 38 gives first at 0
    // and last past 7, stepped back to 7, so proxy columns 0 to 3 are reported. A change over 3 to
    // 4 gives first at 5 and last at 2 after the step, and returns because no shown column lies
    // inside.
    const auto first = std::lower_bound(m_columns.cbegin(), m_columns.cend(), topLeft.column());
    auto last = std::upper_bound(m_columns.cbegin(), m_columns.cend(), bottomRight.column());
    // first at the end means every shown column lies left of topLeft; last at the start means
    // every one lies right of bottomRight.
    if (first == m_columns.cend() || last == m_columns.cbegin())
        return;
    --last;
    if (*first > *last)
        return;
    emit dataChanged(index(topLeft.row(), int(first - m_columns.cbegin())),
                     index(bottomRight.row(), int(last - m_columns.cbegin())), roles);
}
