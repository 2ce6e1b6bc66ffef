/*
 * Carries values between one editor property and one model cell. bindProperty resolves the
 * property, connects its notify signal to commit and the model's change and reset signals to the
 * binder, and then reads once. The on-slots only decide whether a model change touches the bound
 * cell before calling refresh. commitValue applies isCommittable before calling setData.
 */
#include "panels/ColumnBinder.h"

#include "model/ChannelConfigModel.h"

#include <QAbstractItemModel>
#include <QLocale>
#include <QMetaMethod>
#include <QSignalBlocker>

ColumnBinder::ColumnBinder(QObject *editor, int column, const char *property, int role)
    : QObject(editor)
    , m_editor(editor)
    , m_model(ChannelConfigModel::instance())
    , m_row(ChannelConfigModel::instance()->currentChannel())
    , m_column(column)
    , m_role(role)
    , m_channelModel(true)
{
    ChannelConfigModel *model = ChannelConfigModel::instance();
    // Only the channel-model constructor follows the current channel and the selection; the
    // fixed-row constructor connects neither.
    connect(model, &ChannelConfigModel::currentChannelChanged, this, &ColumnBinder::onCurrentChannelChanged);
    connect(model, &ChannelConfigModel::channelSelectionChanged, this, &ColumnBinder::onSelectionChanged);
    bindProperty(property);
}

ColumnBinder::ColumnBinder(QObject *editor, QAbstractItemModel *model, int row, int column, const char *property,
                           int role)
    : QObject(editor)
    , m_editor(editor)
    , m_model(model)
    , m_row(row)
    , m_column(column)
    , m_role(role)
    , m_channelModel(false)
{
    bindProperty(property);
}

void ColumnBinder::bindProperty(const char *property)
{
    const QMetaObject *meta = m_editor->metaObject();
    // A null name takes the class's USER property. An unknown name gives index -1 and an invalid
    // property, which the assert reports in debug builds.
    m_property = property ? meta->property(meta->indexOfProperty(property)) : meta->userProperty();
    Q_ASSERT_X(m_property.isValid(), "ColumnBinder", "the editor has no such property");
    if (m_property.hasNotifySignal()) {
        // commit() is found by its signature, so that the notify signal, whose arguments differ
        // from editor to editor, can be connected by index.
        const int commitSlot = metaObject()->indexOfSlot("commit()");
        QMetaObject::connect(m_editor, m_property.notifySignalIndex(), this, commitSlot);
    }
    connect(m_model, &QAbstractItemModel::dataChanged, this, &ColumnBinder::onDataChanged);
    connect(m_model, &QAbstractItemModel::modelReset, this, &ColumnBinder::onModelReset);
    refresh();
}

bool ColumnBinder::rowExists() const
{
    return m_row >= 0 && m_row < m_model->rowCount();
}

QVariant ColumnBinder::modelValue() const
{
    if (!rowExists())
        return QVariant();
    return m_model->data(m_model->index(m_row, m_column), m_role);
}

QVariant ColumnBinder::rawValue(int column) const
{
    if (!rowExists())
        return QVariant();
    return m_model->data(m_model->index(m_row, column), Qt::UserRole);
}

void ColumnBinder::refresh()
{
    // Without rows the editor keeps what its form set.
    if (!m_editor || !rowExists())
        return;
    const QVariant value = modelValue();
    // The empty text is how the model reports a disagreeing selection, and isBlank reports it
    // afterwards.
    m_blank = value.type() == QVariant::String && value.toString().isEmpty();
    {
        const QSignalBlocker blocker(m_editor);
        m_property.write(m_editor, value);
    }
    emit refreshed(value);
}

bool ColumnBinder::commit()
{
    if (!m_editor)
        return false;
    return commitValue(m_property.read(m_editor));
}

bool ColumnBinder::isCommittable(const QVariant &value) const
{
    if (!value.isValid())
        return false;
    // Values that are not text, the fixed-row model and raw-role writes all skip the text checks.
    if (value.type() != QVariant::String || !m_channelModel || m_role == Qt::UserRole)
        return true;
    const QString text = value.toString();
    if (text.isEmpty())
        return false;
    switch (form()) {
    case ColumnForm::Enum: return valueNames().contains(text);
    case ColumnForm::Unsigned:
    case ColumnForm::Signed:
    case ColumnForm::Double: {
        bool ok = false;
        // Example: "0.5" reads in the C locale, but "0,50" does not, so German-formatted text is
        // refused.
        QLocale::c().toDouble(text, &ok);
        return ok;
    }
    default: return true;
    }
}

QVariant ColumnBinder::rawFor(const QVariant &value) const
{
    // A CheckBoxGroup's [all, any] list yields its all mask: the bits that every channel then
    // takes.
    if (value.type() == QVariant::List)
        return value.toList().value(0);
    if (form() == ColumnForm::Enum && value.type() == QVariant::String) {
        // A name's position in valueNames is its raw value. An unknown name gives -1 and so an
        // invalid variant, which is then not written.
        const int index = valueNames().indexOf(value.toString());
        return index >= 0 ? QVariant(index) : QVariant();
    }
    return value;
}

bool ColumnBinder::commitValue(const QVariant &value)
{
    if (!rowExists() || !isCommittable(value))
        return false;
    const QModelIndex index = m_model->index(m_row, m_column);
    // The model writes a selection-wide edit into the selected channels only;
    // an idle current channel, the one the editor shows, is written alone.
    if (isSelectionWide() && m_role != Qt::UserRole && rawValue(ColState).toInt() == StateIdle) {
        // A value with no raw form writes nothing and returns false.
        const QVariant raw = rawFor(value);
        return raw.isValid() && m_model->setData(index, raw, Qt::UserRole);
    }
    return m_model->setData(index, value, m_role);
}

void ColumnBinder::onDataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight)
{
    if (m_column < topLeft.column() || m_column > bottomRight.column())
        return;
    // A selection-wide value merges every selected row, so a change of any row counts.
    if (!isSelectionWide() && (m_row < topLeft.row() || m_row > bottomRight.row()))
        return;
    refresh();
}

void ColumnBinder::onCurrentChannelChanged(int channel)
{
    m_row = channel;
    refresh();
}

void ColumnBinder::onSelectionChanged()
{
    // A column that shows a single row ignores selection changes.
    if (isSelectionWide())
        refresh();
}

void ColumnBinder::onModelReset()
{
    // A reset may remove or renumber rows, so a channel binder rereads the current channel. A
    // fixed row is kept, and refresh skips it while that row does not exist.
    if (m_channelModel)
        m_row = ChannelConfigModel::instance()->currentChannel();
    refresh();
}
