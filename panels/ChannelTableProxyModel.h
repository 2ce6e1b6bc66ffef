// The channel table's view of the channel model: every column that the table
// shows (ChannelConfigModel::isTableColumn), in ascending order, over the flat
// list of channels.
//
// Its display role asks the channel model for the group-selection role, which
// gives column 0's GroupSelection and, for the other columns, each channel's
// own value rather than the value merged over the selected channels. Flags
// and setData reach the channel model through mapToSource. The column map is
// built when the source is set; the channel model never changes its columns.
#pragma once

#include <QAbstractProxyModel>
#include <QVector>

class ChannelTableProxyModel : public QAbstractProxyModel
{
    Q_OBJECT
public:
    explicit ChannelTableProxyModel(QObject *parent = nullptr);

    void setSourceModel(QAbstractItemModel *model) override;

    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QModelIndex index(int row, int column, const QModelIndex &parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex &index) const override;
    QModelIndex mapToSource(const QModelIndex &proxyIndex) const override;
    QModelIndex mapFromSource(const QModelIndex &sourceIndex) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    // The source column shown in each proxy column.
    const QVector<qint32> &columnMap() const { return m_columns; }

public slots:
    void slotDataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight, const QVector<int> &roles);

private:
    QVector<qint32> m_columns;
};
