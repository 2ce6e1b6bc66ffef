/*
 * Makes a mode slider for each place the action is shown, each bound to the same model column by
 * its own ColumnBinder. It records disabled options so that sliders made later get them too. When
 * one slider's selection changes, slotSelectionChanged moves the action's other sliders to the
 * same text with their signals blocked.
 */
#include "panels/ModeWidgetAction.h"

#include "panels/ColumnBinder.h"
#include "panels/ModeSlider.h"

#include <QSignalBlocker>

ModeWidgetAction::ModeWidgetAction(QObject *parent, int column, const QStringList &values, const QStringList &toolTips,
                                   const QStringList &imagePaths)
    : QWidgetAction(parent)
    , m_column(column)
    , m_values(values)
    , m_toolTips(toolTips)
    , m_imagePaths(imagePaths)
    , m_currentText(values.isEmpty() ? QString() : values.first())
{
}

QWidget *ModeWidgetAction::createWidget(QWidget *parent)
{
    auto *slider = new ModeSlider(parent);
    slider->setOptions(m_values, m_toolTips, m_imagePaths);
    // Options disabled before this widget existed are applied to it now; only the hash keys are
    // read.
    for (auto it = m_disabledOptions.cbegin(); it != m_disabledOptions.cend(); ++it)
        slider->setOptionEnabled(it.key(), false);
    auto *binder = new ColumnBinder(slider, m_column, "currentSelection");
    m_binders.insert(slider, binder);
    connect(slider, &ModeSlider::selectionChanged, this, &ModeWidgetAction::slotSelectionChanged);
    // After the binder refreshes the slider from the model, the other sliders follow its
    // selection.
    connect(binder, &ColumnBinder::refreshed, this, [this, slider] { slotSelectionChanged(slider->currentSelection()); });
    slider->show();
    return slider;
}

void ModeWidgetAction::deleteWidget(QWidget *widget)
{
    // Only the map entry goes here; the widget is hidden at once and deleted on a later event-loop
    // pass.
    m_binders.remove(widget);
    widget->hide();
    widget->deleteLater();
}

void ModeWidgetAction::setOptionEnabled(int index, bool enabled)
{
    if (enabled)
        m_disabledOptions.remove(index);
    else
        m_disabledOptions.insert(index, true);
    for (QWidget *widget : createdWidgets())
        if (auto *slider = qobject_cast<ModeSlider *>(widget))
            slider->setOptionEnabled(index, enabled);
}

void ModeWidgetAction::slotSelectionChanged(const QString &text)
{
    // An empty text, as from a blank column, changes neither the remembered text nor any slider.
    if (text.isEmpty())
        return;
    m_currentText = text;
    for (QWidget *widget : createdWidgets()) {
        auto *slider = qobject_cast<ModeSlider *>(widget);
        if (!slider || slider->currentSelection() == text)
            continue;
        // With signals blocked the slider emits neither valueChanged nor selectionChanged, so
        // nothing connected to it sees this change. setCurrentSelection still stores the text
        // itself, because m_selection differs from it.
        const QSignalBlocker blocker(slider);
        slider->setCurrentSelection(text);
    }
}
