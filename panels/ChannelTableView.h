// The channel table of the "Channels" dock: one row per channel, where the user
// makes a channel current (the one the views show), selects the channels that
// detection, sorting and the option panels act on, and sees each channel's
// state, import progress and detection progress with its cancel icon.
//
// Only column 0 of a channel that is neither busy nor empty can be selected
// (the channel model's flags), so a row selection is its column-0 cell; the
// table passes each selection change to the channel model, which sets the
// channels' states. The main window makes one table per imported recording and
// sets initialRow before the first show. GUI thread only; the model's state and
// progress signals, which job threads emit, arrive queued.
#pragma once

#include "model/ChannelColumn.h"

#include <QItemSelection>
#include <QSet>
#include <QTableView>

class ChannelTableProxyModel;
class GroupDelegate;
class ProgressButton;

class ChannelTableView : public QTableView
{
    Q_OBJECT
public:
    explicit ChannelTableView(QWidget *parent = nullptr);

    // The row made current at the first show.
    int initialRow = 0;

    ChannelTableProxyModel *proxyModel() const { return m_proxy; }
    // The progress cell of a channel's name (column 1) or detection (column 2);
    // null when the cell holds none.
    ProgressButton *progressButton(int channel, int column) const;

    QSize sizeHint() const override;

public slots:
    void slotSelectionChanged(const QItemSelection &newSelection, const QItemSelection &oldSelection);
    void slotChannelStateChanged(int channel, ChannelState state);
    void slotChannelProgressChanged(int channel, int column, int percent);
    void slotCancelProgress(int channel);
    void slotClearSelection();
    void slotGroupChannels();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    // Column 0 of the current channel's row becomes the current index.
    void markCurrentChannel(QItemSelectionModel::SelectionFlags flags);

    GroupDelegate *m_delegate;
    ChannelTableProxyModel *m_proxy;
    bool m_initialised = false;
    // The rows this table has passed to the channel model as selected and not
    // yet as deselected.
    QSet<int> m_passedRows;
};
