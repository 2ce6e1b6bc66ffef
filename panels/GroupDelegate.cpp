/*
 * Draws and edits cells holding a GroupSelection and leaves any other value to
 * QStyledItemDelegate. Opening the editor already marks the group row under the mouse and writes
 * it to the channel model. The GroupEditor then takes further clicks, and on editingFinished the
 * delegate commits the editor's selection and closes it. Every write maps a proxied index back to
 * the channel model and uses the group-selection role. drawSelection and pickRow are static so the
 * editor paints and hit-tests with the same code as the cell.
 */
#include "panels/GroupDelegate.h"

#include "model/ChannelConfigModel.h"
#include "model/GroupSelection.h"
#include "panels/GroupEditor.h"

#include <QAbstractProxyModel>
#include <QCursor>
#include <QPainter>

namespace {

const QColor displayedFrameColor("#EAF6FF");

// Positions of the busy-state images in GroupSelection::stateImages.
const QImage *stateImage(int state)
{
    const QVector<QImage> &images = GroupSelection::stateImages();
    int at = -1;
    switch (state) {
    case StateDetecting: at = 6; break;
    case StateSorting: at = 7; break;
    case StateBusy: at = 8; break;
    default: return nullptr;
    }
    // A missing or null image makes the cell fall back to its text label.
    if (at >= images.size() || images.at(at).isNull())
        return nullptr;
    return &images.at(at);
}

// The channel-model index behind a (possibly proxied) index of the table.
QModelIndex sourceIndex(const QModelIndex &index)
{
    // Indices from a proxy are mapped to the source; any other index is used as it is.
    if (const auto *proxy = qobject_cast<const QAbstractProxyModel *>(index.model()))
        return proxy->mapToSource(index);
    return index;
}

void writeSelection(const QModelIndex &index, const GroupSelection &value)
{
    const QModelIndex source = sourceIndex(index);
    if (source.isValid())
        ChannelConfigModel::instance()->setData(source, QVariant::fromValue(value),
                                                ChannelConfigModel::GroupSelectionRole);
}

} // namespace

GroupDelegate::GroupDelegate(QObject *parent)
    : QStyledItemDelegate(parent)
{
}

bool GroupDelegate::selectionOf(const QModelIndex &index, GroupSelection *value)
{
    const QVariant v = index.data(Qt::DisplayRole);
    // The stored type is compared exactly, so a value that is merely convertible to GroupSelection
    // counts as another kind.
    if (v.userType() != qMetaTypeId<GroupSelection>())
        return false;
    *value = v.value<GroupSelection>();
    return true;
}

int GroupDelegate::pickRow(int y, int height, int groupSize)
{
    if (height <= 0)
        return 0;
    const int size = qMax(1, groupSize);
    // The 64-bit product avoids overflow for large y, and a y outside the cell clamps to the first
    // or last row. Example: y = 25 in a 40-pixel cell of group size 3 gives 75 / 40 = 1.
    return qBound(0, int(qint64(y) * size / height), size - 1);
}

void GroupDelegate::drawSelection(QPainter *painter, const QRect &rect, const GroupSelection &value,
                                  const QPalette &palette, bool enabled)
{
    // save and restore keep the pen, brush and hints set here out of the view's later painting.
    painter->save();
    const int x1 = rect.left(), y1 = rect.top(), x2 = rect.right(), y2 = rect.bottom();
    // A selected channel gets the palette's highlight; every other cell gets white.
    painter->fillRect(rect, value.state == StateSelected ? palette.brush(QPalette::Highlight) : QBrush(Qt::white));

    QPen outline(Qt::black, 0);
    if (value.displayed) {
        const QRect frame(QPoint(x1 + 1, y1 + 1), QPoint(x2 - 2, y2 - 1));
        painter->fillRect(frame, displayedFrameColor);
        painter->setPen(outline);
        painter->setBrush(Qt::NoBrush);
        painter->drawRect(frame);
        const int groupSize = qMax(1, value.groupSize);
        if (value.rowInGroup != -1 && groupSize > 1) {
            // Each group row gets an equal band d: height 40 and group size 4 give d = 10, so row
            // 2 draws its box from y1 + 23 to y1 + 29.
            const int d = (y2 - y1 + 1) / groupSize;
            const QRect box(QPoint(x1 + 3, y1 + d * value.rowInGroup + 3),
                            QPoint(x2 - 4, y1 + d * (value.rowInGroup + 1) - 1));
            painter->fillRect(box, Qt::white);
            painter->drawRect(box);
        }
    }

    if (const QImage *image = stateImage(value.state)) {
        painter->setRenderHint(QPainter::Antialiasing);
        // An image that fits keeps its size, centred; a larger one is scaled
        // into the cell.
        QRect target = rect;
        if (image->width() < rect.width() && image->height() <= rect.height()) {
            const int e = (rect.width() - image->width()) / 2;
            const int f = (rect.height() - image->height()) / 2;
            target = QRect(rect.left() + e, rect.top() + f, image->width(), image->height());
        }
        painter->drawImage(target, *image);
    } else {
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setPen(enabled ? QPen(Qt::black) : QPen(Qt::gray, 0));
        painter->drawText(rect, Qt::AlignHCenter | Qt::AlignVCenter, value.groupLabel);
    }
    painter->restore();
}

void GroupDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    GroupSelection value;
    if (!selectionOf(index, &value)) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    drawSelection(painter, option.rect, value, option.palette, option.state.testFlag(QStyle::State_Enabled));
}

QSize GroupDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    return QStyledItemDelegate::sizeHint(option, index);
}

QWidget *GroupDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                                     const QModelIndex &index) const
{
    GroupSelection value;
    if (!selectionOf(index, &value))
        return QStyledItemDelegate::createEditor(parent, option, index);
    // The cursor is read when the editor opens, so the click that started the edit picks the row;
    // y is measured from the cell's top.
    const int y = parent->mapFromGlobal(QCursor::pos()).y() - option.rect.top();
    value.setRowInGroup(pickRow(y, option.rect.height(), value.groupSize));
    // Written at once, before the editor exists, so the model shows the marked row even if editing
    // ends here.
    writeSelection(index, value);
    auto *editor = new GroupEditor(parent);
    connect(editor, &GroupEditor::editingFinished, this, &GroupDelegate::commitAndCloseEditor);
    return editor;
}

void GroupDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const
{
    GroupSelection value;
    auto *groupEditor = qobject_cast<GroupEditor *>(editor);
    if (!groupEditor || !selectionOf(index, &value)) {
        QStyledItemDelegate::setEditorData(editor, index);
        return;
    }
    // The editor keeps the index so it can write its own changes later.
    groupEditor->setSelection(value, index);
}

void GroupDelegate::setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const
{
    GroupSelection value;
    auto *groupEditor = qobject_cast<GroupEditor *>(editor);
    if (!groupEditor || !selectionOf(index, &value)) {
        QStyledItemDelegate::setModelData(editor, model, index);
        return;
    }
    writeSelection(index, groupEditor->selection());
}

void GroupDelegate::commitAndCloseEditor()
{
    // Only a GroupEditor's signal is handled; the sender is the editor to commit.
    auto *editor = qobject_cast<GroupEditor *>(sender());
    if (!editor)
        return;
    emit commitData(editor);
    emit closeEditor(editor, QAbstractItemDelegate::NoHint);
}
