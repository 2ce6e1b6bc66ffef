#include "panels/ChannelTableView.h"

#include "app/UiPalette.h"
#include "model/ChannelConfigModel.h"
#include "model/RootData.h"
#include "panels/ChannelTableProxyModel.h"
#include "panels/GroupDelegate.h"
#include "panels/ProgressButton.h"

#include <QHeaderView>
#include <QImage>
#include <QMouseEvent>

ChannelTableView::ChannelTableView(QWidget *parent)
    : QTableView(parent),
      m_delegate(new GroupDelegate(this)),
      m_proxy(new ChannelTableProxyModel(this))
{
    ChannelConfigModel *model = ChannelConfigModel::instance();
    m_proxy->setSourceModel(model);
    setModel(m_proxy);
    setMouseTracking(true);
    verticalHeader()->hide();

    QPalette pal = palette();
    pal.setBrush(QPalette::All, QPalette::Highlight, QBrush(UiPalette::highlightColor));
    pal.setBrush(QPalette::All, QPalette::HighlightedText, QBrush(Qt::black));
    // Only column 0 carries flags, so every value cell is drawn as disabled:
    // its text keeps the normal colour to stay readable. The group cell draws
    // the number of a channel without data in grey itself.
    pal.setBrush(QPalette::Disabled, QPalette::Text, pal.brush(QPalette::Active, QPalette::Text));
    setPalette(pal);

    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setItemDelegate(m_delegate);
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::SelectedClicked);
    setSelectionBehavior(QAbstractItemView::SelectRows);

    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this, &ChannelTableView::slotSelectionChanged);
    // A batch start emits clearSelection on the GUI thread and relies on the
    // table returning the queued rows to state 0 before the first entry starts:
    // this one connection must be direct.
    connect(model, &ChannelConfigModel::clearSelection, this, &ChannelTableView::slotClearSelection,
            Qt::DirectConnection);
    connect(model, &ChannelConfigModel::channelStateChanged, this, &ChannelTableView::slotChannelStateChanged,
            Qt::QueuedConnection);
    connect(model, &ChannelConfigModel::channelProgressChanged, this,
            &ChannelTableView::slotChannelProgressChanged, Qt::QueuedConnection);
    connect(model, &ChannelConfigModel::groupChannels, this, &ChannelTableView::slotGroupChannels,
            Qt::QueuedConnection);
}

QSize ChannelTableView::sizeHint() const
{
    return size();
}

ProgressButton *ChannelTableView::progressButton(int channel, int column) const
{
    return qobject_cast<ProgressButton *>(indexWidget(m_proxy->index(channel, column)));
}

void ChannelTableView::markCurrentChannel(QItemSelectionModel::SelectionFlags flags)
{
    const QModelIndex current = m_proxy->index(ChannelConfigModel::instance()->currentChannel(), 0);
    if (current.isValid())
        selectionModel()->setCurrentIndex(current, flags);
}

void ChannelTableView::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && event->modifiers() != Qt::ShiftModifier
        && columnAt(event->pos().x()) == 0) {
        // The channel current until now stays selected: a Ctrl-click adds the
        // clicked channel to it, a plain click replaces both by the clicked one.
        markCurrentChannel(QItemSelectionModel::Select | QItemSelectionModel::Current);
        ChannelConfigModel::instance()->slotRowChanged(rowAt(event->pos().y()));
    }
    QTableView::mousePressEvent(event);
}

void ChannelTableView::mouseReleaseEvent(QMouseEvent *event)
{
    if (parentWidget())
        parentWidget()->setFocus(Qt::OtherFocusReason);
    QTableView::mouseReleaseEvent(event);
}

void ChannelTableView::mouseMoveEvent(QMouseEvent *event)
{
    QTableView::mouseMoveEvent(event);
}

void ChannelTableView::keyPressEvent(QKeyEvent *event)
{
    // No keyboard navigation or editing: the keys belong to the views.
    event->accept();
}

void ChannelTableView::showEvent(QShowEvent *event)
{
    QTableView::showEvent(event);
    if (m_initialised)
        return;
    m_initialised = true;
    resizeColumnsToContents();
    resizeRowsToContents();

    const QImage select(UiPalette::imagePathPrefix + QStringLiteral("ChannelSelect") + UiPalette::imageSuffix);
    // The header's minimum section size would widen the column past the image.
    horizontalHeader()->setMinimumSectionSize(qMin(horizontalHeader()->minimumSectionSize(), select.width() + 6));
    setColumnWidth(0, select.width() + 6);

    ChannelConfigModel *model = ChannelConfigModel::instance();
    model->slotRowChanged(initialRow);
    selectionModel()->clearSelection();
    selectionModel()->select(m_proxy->index(0, 0), QItemSelectionModel::Select);

    for (int row = 0; row < model->rowCount(); ++row) {
        const QVector<QVariant> cells = model->values(row, {ColName, ColCDFileInit});
        if (cells.size() != 2)
            continue;
        auto *button = new ProgressButton(this, row, cells.at(0).toString(), false);
        if (cells.at(1).toBool())
            button->setProgress(100);
        setIndexWidget(m_proxy->index(row, 1), button);
    }
    slotGroupChannels();
}

void ChannelTableView::slotSelectionChanged(const QItemSelection &newSelection, const QItemSelection &oldSelection)
{
    // Rows are read from the ranges, not from their indexes: a row that a batch
    // has just made busy has no flags any more, and QItemSelection::indexes
    // would skip it, leaving it marked in the model. A range can also span a
    // busy row that was never selected (a Shift-click over it): only rows that
    // can be selected now enter, and only rows that entered leave, so a busy
    // channel's state is never touched by a range around it.
    const auto rowsOf = [](const QItemSelection &selection) {
        QList<int> rows;
        for (const QItemSelectionRange &range : selection)
            if (range.left() == 0)
                for (int row = range.top(); row <= range.bottom(); ++row)
                    if (!rows.contains(row))
                        rows.append(row);
        return rows;
    };
    QList<int> selected;
    for (int row : rowsOf(newSelection))
        if (m_proxy->flags(m_proxy->index(row, 0)).testFlag(Qt::ItemIsSelectable)) {
            m_passedRows.insert(row);
            selected.append(row);
        }
    QList<int> deselected;
    for (int row : rowsOf(oldSelection))
        if (m_passedRows.remove(row))
            deselected.append(row);
    ChannelConfigModel::instance()->slotSelectionChanged(selected, deselected);
    markCurrentChannel(QItemSelectionModel::Current);
}

void ChannelTableView::slotClearSelection()
{
    clearSelection();
    markCurrentChannel(QItemSelectionModel::Current);
    viewport()->update();
}

void ChannelTableView::slotGroupChannels()
{
    // A session may hold a group size below 1; it counts as 1 (no groups).
    const int groupSize =
        qMax(1, ChannelConfigModel::instance()->rootValue(RootData::KeyGroupSize, Qt::UserRole).toInt());
    clearSpans();
    if (groupSize == 1)
        return;
    const int groups = m_proxy->rowCount() / groupSize;
    for (int k = 0; k < groups; ++k)
        setSpan(k * groupSize, 0, groupSize, 1);
}

void ChannelTableView::slotChannelStateChanged(int channel, ChannelState state)
{
    const QModelIndex cell = m_proxy->index(channel, 2);
    if (!cell.isValid())
        return;
    if (state == StateDetecting) {
        // A repeated report of the same state keeps the cell and its progress.
        if (ProgressButton *existing = progressButton(channel, 2))
            if (existing->isCancellable())
                return;
        auto *button = new ProgressButton(this, channel, tr("Extracting..."), true);
        connect(button, &ProgressButton::cancelProgress, this, &ChannelTableView::slotCancelProgress);
        if (!ChannelConfigModel::instance()->value(channel, ColCDFileInit).toBool())
            button->setWaiting(true);
        setIndexWidget(cell, button);
    } else if (indexWidget(cell)) {
        setIndexWidget(cell, nullptr);
    }
    viewport()->update();
}

void ChannelTableView::slotChannelProgressChanged(int channel, int column, int percent)
{
    if (ProgressButton *button = progressButton(channel, column))
        button->setProgress(percent);
}

void ChannelTableView::slotCancelProgress(int channel)
{
    ChannelConfigModel::instance()->cancelChannel(channel);
}
