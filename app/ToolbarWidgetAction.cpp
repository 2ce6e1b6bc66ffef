/*
 * For each container the action is added to, QWidgetAction calls createWidget, and it calls
 * deleteWidget when the action is removed. The action keeps text, kind, icon and tool tip so that
 * every button is built alike, and it forwards each button's press through slotPressed.
 */
#include "app/ToolbarWidgetAction.h"

#include "panels/QuarnvaleButton.h"

ToolbarWidgetAction::ToolbarWidgetAction(QObject *parent, const QString &text, int kind)
    : QWidgetAction(parent), m_text(text), m_kind(kind)
{
}

void ToolbarWidgetAction::setIconFile(const QString &path)
{
    m_iconFile = path;
}

void ToolbarWidgetAction::setWidgetToolTip(const QString &text)
{
    m_toolTip = text;
    // Buttons built before the last one keep their old tool tip.
    if (m_widget)
        m_widget->setToolTip(text);
}

void ToolbarWidgetAction::slotPressed()
{
    emit pressed();
}

QWidget *ToolbarWidgetAction::createWidget(QWidget *parent)
{
    auto *button = new QuarnvaleButton(parent, m_text);
    connect(button, &QPushButton::pressed, this, &ToolbarWidgetAction::slotPressed);
    // Only kind 1 changes the colours here; every other kind keeps the button's own default look.
    if (m_kind == 1)
        button->useCheckedColors();
    if (!m_iconFile.isEmpty()) {
        button->setImage(m_iconFile);
        button->updateImageSize();
    }
    // A tool tip set before any button existed is applied here.
    if (!m_toolTip.isEmpty())
        button->setToolTip(m_toolTip);
    m_widget = button;
    button->show();
    return button;
}

void ToolbarWidgetAction::deleteWidget(QWidget *widget)
{
    widget->hide();
    widget->deleteLater();
    // Another tool bar's button, if it is the one remembered, stays reachable.
    if (widget == m_widget)
        m_widget = nullptr;
}
