// A tool-bar action whose widget is a branded button built on demand, one per
// tool bar or menu the action is added to. Kind 1 gives the button the accent
// look in every state; kind 2 the plain look that turns to the accent colours
// while checked. Any press of any of its buttons emits pressed().
//
// The action remembers only the last button it built: the setters reach that
// one. Set the icon file before adding the action anywhere.
#pragma once

#include "panels/QuarnvaleButton.h"

#include <QPointer>
#include <QWidgetAction>

class ToolbarWidgetAction : public QWidgetAction
{
    Q_OBJECT
public:
    ToolbarWidgetAction(QObject *parent, const QString &text, int kind);

    // Resource path of the image of buttons built from now on.
    void setIconFile(const QString &path);
    // Stored for buttons built later and applied at once to the last one built.
    void setWidgetToolTip(const QString &text);

    // The last button built, or null (none built yet, or it was deleted).
    QuarnvaleButton *widget() const { return m_widget; }

signals:
    void pressed();

public slots:
    void slotPressed();

protected:
    QWidget *createWidget(QWidget *parent) override;
    void deleteWidget(QWidget *widget) override;

private:
    QString m_text;
    QString m_iconFile;
    QString m_toolTip;
    int m_kind;
    // Not owned: Qt deletes the button with its tool bar, which the action
    // does not always hear of; the guarded pointer then turns null.
    QPointer<QuarnvaleButton> m_widget;
};
