// Binds radio buttons, one per value of an enumerated channel-model column,
// and a group check box that switches the setting off (the column's off
// value, such as "None") and on again (the value last on).
//
// States: on (group box checked, buttons enabled, one checked), off (group box
// unchecked, buttons disabled) and blank while the selected channels
// disagree (group box partially checked, buttons unchecked and disabled).
// Values travel as the column's display names. The group does not own the
// buttons.
#pragma once

#include <QMap>
#include <QPointer>
#include <QString>
#include <QWidget>

class ColumnBinder;
class QCheckBox;
class QRadioButton;

class CheckRadioGroup : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(QString currentSelection READ currentSelection WRITE setCurrentSelection NOTIFY selectionChanged)
public:
    CheckRadioGroup(QWidget *parent, int column);

    // An empty value is ignored.
    void addButton(QRadioButton *button, const QString &value);
    void setGroupCheckBox(QCheckBox *box, const QString &firstValue, const QString &offValue);

    QString currentSelection() const { return m_selection; }
    void setCurrentSelection(const QString &text);
    QString lastValue() const { return m_lastValue; }
    ColumnBinder *binder() const { return m_binder; }

signals:
    void selectionChanged(QString text);

public slots:
    void slotClicked(bool checked);
    void slotGroupClicked(bool checked);

private:
    // Enables or disables the buttons and returns the value the group then takes.
    QString switchGroup(bool on);
    void uncheckAll();

    QMap<QString, QRadioButton *> m_buttons;
    QPointer<QCheckBox> m_groupBox;
    QString m_selection;
    QString m_lastValue;
    QString m_offValue;
    ColumnBinder *m_binder = nullptr;
};
