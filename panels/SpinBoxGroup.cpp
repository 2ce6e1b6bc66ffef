/*
 * Keeps several spin boxes showing one model value, each in its own scale, and turns an edit of
 * any box back into model text. Values coming in go through setCurrentSelection, which widens the
 * range when needed and fills every box through showModelText and setBoxValue with the boxes'
 * signals blocked. User edits arrive in takeBoxValue, which converts the box's value to model
 * units and updates the other boxes. It then commits at once, or leaves m_edited set for
 * onEditingFinished. m_selection is the one shared value, and each entry's text remembers what its
 * box last showed, so that signals carrying an unchanged value are dropped.
 */
#include "panels/SpinBoxGroup.h"

#include "panels/ColumnBinder.h"

#include <QDoubleSpinBox>
#include <QEvent>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QSpinBox>

#include <cmath>

// Model to display, for example: ScalePercent with factor 2048 turns a model value of 512 into 25,
// and ScaleSamples with factor 1 and rate 30000 turns 0.001 into 30.
bool SpinBoxScale::toDisplay(double model, double sampleRate, double *display) const
{
    *display = 0;
    switch (kind) {
    case ScaleRaw: *display = model; return true;
    case ScaleFactor: *display = model * factor; return true;
    case ScaleSamples: *display = model * factor * sampleRate; return true;
    case ScalePercent:
        // A factor of 0 would divide by zero, so display stays 0 and false tells the caller.
        if (factor == 0)
            return false;
        *display = model * 100.0 / factor;
        return true;
    default: return false;
    }
}

// The inverse of toDisplay: 25 percent with factor 2048 gives back 512, and 30 samples at rate
// 30000 with factor 1 give 0.001.
bool SpinBoxScale::toModel(double display, double sampleRate, double *model) const
{
    *model = 0;
    switch (kind) {
    case ScaleRaw: *model = display; return true;
    case ScaleFactor:
        if (factor == 0)
            return false;
        *model = display / factor;
        return true;
    case ScaleSamples:
        // While the rate column reads 0, no typed sample count can be turned into model units.
        if (factor == 0 || sampleRate == 0)
            return false;
        *model = display / factor / sampleRate;
        return true;
    case ScalePercent: *model = display * factor / 100.0; return true;
    default: return false;
    }
}

SpinBoxGroup::SpinBoxGroup(QWidget *parent, int column) : QWidget(parent)
{
    m_binder = new ColumnBinder(this, column);
}

void SpinBoxGroup::addSpinBox(QAbstractSpinBox *box, int kind, double factor, int sampleRateColumn)
{
    // The entry starts with the text 0; the box's own starting value is not read.
    Entry entry{box, SpinBoxScale(), QStringLiteral("0")};
    entry.scale.kind = kind;
    entry.scale.factor = factor;
    entry.scale.sampleRateColumn = sampleRateColumn;
    if (auto *spin = qobject_cast<QSpinBox *>(box)) {
        connect(spin, QOverload<int>::of(&QSpinBox::valueChanged), this, [this, box] { takeBoxValue(box); });
    } else if (auto *spin = qobject_cast<QDoubleSpinBox *>(box)) {
        // Only double boxes carry decimals; integer boxes keep 0, so the model text they produce
        // has no fraction.
        entry.scale.decimals = spin->decimals();
        connect(spin, QOverload<double>::of(&QDoubleSpinBox::valueChanged), this, [this, box] { takeBoxValue(box); });
    } else {
        // A box of any other type is left unconnected and is never entered.
        return;
    }
    connect(box, &QAbstractSpinBox::editingFinished, this, &SpinBoxGroup::onEditingFinished);
    // Filtering the box and its line edits lets a mouse press anywhere in the box reach
    // eventFilter.
    box->installEventFilter(this);
    for (QLineEdit *edit : box->findChildren<QLineEdit *>())
        edit->installEventFilter(this);
    m_entries.append(entry);
    // A group filled after binding shows the bound value (or blank) in its new box too.
    m_binder->refresh();
}

void SpinBoxGroup::setBoxesEnabled(bool enabled)
{
    for (const Entry &entry : qAsConst(m_entries))
        entry.box->setEnabled(enabled);
}

double SpinBoxGroup::sampleRate(const SpinBoxScale &scale) const
{
    if (scale.kind != SpinBoxScale::ScaleSamples)
        return 0;
    // The rate is read through the binder on each call, so a changed rate is used the next time a
    // value is shown or read.
    return m_binder ? m_binder->rawValue(scale.sampleRateColumn).toDouble() : 0;
}

QString SpinBoxGroup::boxText(const Entry &entry) const
{
    if (auto *spin = qobject_cast<QSpinBox *>(entry.box))
        return QString::number(spin->value());
    if (auto *spin = qobject_cast<QDoubleSpinBox *>(entry.box))
        return QString::number(spin->value(), 'f', spin->decimals());
    return QString();
}

void SpinBoxGroup::setBoxValue(Entry &entry, double display)
{
    // entry.text is set before the early return, so takeBoxValue sees the value as already shown
    // and drops the matching signal.
    entry.text = QString::number(display, 'f', entry.scale.decimals);
    // The box the user types into keeps its text (and cursor) when it already
    // holds the value.
    if (entry.box->hasFocus() && !entry.box->text().isEmpty() && boxText(entry) == entry.text)
        return;
    // Signals are blocked so that showing a value never re-enters takeBoxValue and never commits.
    const QSignalBlocker blocker(entry.box);
    if (auto *spin = qobject_cast<QSpinBox *>(entry.box))
        spin->setValue(int(std::lround(entry.text.toDouble())));
    else if (auto *spin = qobject_cast<QDoubleSpinBox *>(entry.box))
        spin->setValue(entry.text.toDouble());
}

void SpinBoxGroup::showModelText(const QString &modelText, QAbstractSpinBox *skip)
{
    const double model = modelText.toDouble();
    for (Entry &entry : m_entries) {
        // The box being edited is skipped, so the user's text stays as typed.
        if (entry.box == skip)
            continue;
        double display = 0;
        // A failed conversion leaves display at 0, which is then shown.
        entry.scale.toDisplay(model, sampleRate(entry.scale), &display);
        setBoxValue(entry, display);
    }
}

void SpinBoxGroup::setCurrentSelection(const QString &text)
{
    m_selection = text;
    // A stored value clears any pending deferred edit.
    m_edited = false;
    if (m_entries.isEmpty())
        return;
    // This only widens the range; a value inside it leaves the boxes' ranges alone.
    takeIntoRange(text, false);
    if (!text.isEmpty()) {
        showModelText(text, nullptr);
        return;
    }
    // For blank, each box is cleared with signals blocked; the entry texts keep the last shown
    // values, which referenceText later brings back.
    for (const Entry &entry : qAsConst(m_entries)) {
        const QSignalBlocker blocker(entry.box);
        entry.box->clear();
    }
}

void SpinBoxGroup::takeBoxValue(QAbstractSpinBox *box)
{
    for (Entry &entry : m_entries) {
        if (entry.box != box)
            continue;
        const QString text = boxText(entry);
        // An unchanged value is dropped unless the group is blank, so typing the last shown value
        // into a blank box still commits it.
        if (text == entry.text && !m_selection.isEmpty())
            return;
        entry.text = text;
        double model = 0;
        // A scale that cannot be inverted commits nothing, although the box's text has already
        // been recorded.
        if (!entry.scale.toModel(text.toDouble(), sampleRate(entry.scale), &model))
            return;
        // Formatted with the edited box's decimals, so the model text has that box's precision.
        const QString modelText = QString::number(model, 'f', entry.scale.decimals);
        // A display change that rounds back to the stored model text commits nothing.
        if (modelText == m_selection)
            return;
        m_selection = modelText;
        m_edited = true;
        showModelText(m_selection, box);
        // Immediate groups commit now and clear m_edited; deferred groups keep it set for
        // onEditingFinished.
        if (!m_deferred) {
            m_edited = false;
            emit selectionChanged(m_selection);
        }
        return;
    }
}

void SpinBoxGroup::onEditingFinished()
{
    // Sent on every finish, before any commit, with the value stored at that moment.
    emit editingFinished(m_selection);
    // Only a pending edit is committed, once, with the flag cleared first.
    if (m_edited) {
        m_edited = false;
        emit selectionChanged(m_selection);
        return;
    }
    // Nothing was changed: the boxes show the stored value (or the blank state) again.
    if (m_binder)
        m_binder->refresh();
}

QString SpinBoxGroup::referenceText() const
{
    for (const Entry &entry : m_entries)
        if (entry.scale.kind == SpinBoxScale::ScaleRaw)
            return entry.text;
    // Needs at least one entry; eventFilter calls this only when there is one.
    const Entry &first = m_entries.first();
    double model = 0;
    // Otherwise the first box's last text is converted back into model units.
    first.scale.toModel(first.text.toDouble(), sampleRate(first.scale), &model);
    return QString::number(model, 'f', first.scale.decimals);
}

void SpinBoxGroup::setModelRange(double minimum, double maximum)
{
    m_hasRange = true;
    m_rangeMinimum = minimum;
    m_rangeMaximum = maximum;
    // apply is true, so the boxes get the new range even when the stored value lies inside it.
    takeIntoRange(m_selection, true);
    // Setting ranges with signals blocked may have clamped a box's value, so the stored value is
    // shown again in every box.
    setCurrentSelection(m_selection);
}

void SpinBoxGroup::takeIntoRange(const QString &modelText, bool apply)
{
    if (!m_hasRange)
        return;
    // A threshold dragged on a line or read from a file may lie past the
    // range the user types in. Clamped, the boxes would show a value that is
    // not the one in use, and the first edit would write the clamped value.
    if (!modelText.isEmpty()) {
        const double value = modelText.toDouble();
        // Example: a range of 0 to 100 and a stored 150 give 0 to 150, and the boxes get it
        // although apply was false.
        if (value < m_rangeMinimum || value > m_rangeMaximum) {
            m_rangeMinimum = std::min(m_rangeMinimum, value);
            m_rangeMaximum = std::max(m_rangeMaximum, value);
            apply = true;
        }
    }
    // An unchanged range is not set again: setting a range stops the
    // auto-repeat of a held arrow button.
    if (!apply)
        return;
    const double minimum = m_rangeMinimum;
    const double maximum = m_rangeMaximum;
    for (Entry &entry : m_entries) {
        double lo = 0, hi = 0;
        const double rate = sampleRate(entry.scale);
        entry.scale.toDisplay(minimum, rate, &lo);
        entry.scale.toDisplay(maximum, rate, &hi);
        // A scale with a negative factor reverses the order; the swap keeps lo below hi.
        if (lo > hi)
            std::swap(lo, hi);
        const QSignalBlocker blocker(entry.box);
        if (auto *spin = qobject_cast<QSpinBox *>(entry.box)) {
            // Integer boxes round inwards to whole numbers; the 1e-9 keeps float error from moving
            // a limit, so 2.0000000001 still gives 2, not 3.
            spin->setRange(int(std::ceil(lo - 1e-9)), int(std::floor(hi + 1e-9)));
        } else if (auto *spin = qobject_cast<QDoubleSpinBox *>(entry.box)) {
            // Rounded outwards, so that the box can still show the model's limits.
            const double scale = std::pow(10.0, spin->decimals());
            // Example with 2 decimals: 1.234 to 5.671 becomes 1.23 to 5.68.
            spin->setRange(std::floor(lo * scale + 1e-9) / scale, std::ceil(hi * scale - 1e-9) / scale);
        }
    }
}

bool SpinBoxGroup::eventFilter(QObject *watched, QEvent *event)
{
    // This runs before the box handles the press, so the click lands on a box that already shows a
    // value.
    if (event->type() == QEvent::MouseButtonPress && !m_entries.isEmpty()) {
        // A blank group shows the last value again so that the user can edit
        // it; nothing is written until the user changes it.
        const QString shown = m_selection.isEmpty() ? referenceText() : m_selection;
        // The value brought back may lie outside the current range, so it widens the range first
        // and no box clamps it.
        takeIntoRange(shown, false);
        showModelText(shown, nullptr);
    }
    // The event is never consumed; the box handles the press as usual.
    return QWidget::eventFilter(watched, event);
}
