// Binds radio buttons, one per value of an enumerated channel-model column
// (threshold type, sort method). A value that names no button, and the empty
// text of a blank column, shows every button unchecked. Values travel as the
// column's display names. The group does not own the buttons.
#pragma once

#include <QMap>
#include <QString>
#include <QWidget>

class ColumnBinder;
class QRadioButton;

class RadioGroup : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(QString currentSelection READ currentSelection WRITE setCurrentSelection NOTIFY selectionChanged USER true)
public:
    RadioGroup(QWidget *parent, int column);

    // An empty value is ignored.
    void addButton(QRadioButton *button, const QString &value);
    // The button takes enabled, every other registered button the opposite.
    void setButtonEnabledExclusive(QRadioButton *button, bool enabled);

    QString currentSelection() const { return m_selection; }
    void setCurrentSelection(const QString &text);
    ColumnBinder *binder() const { return m_binder; }

signals:
    void selectionChanged(QString text);

public slots:
    void slotClicked(bool checked);

private:
    void uncheckAll();

    QMap<QString, QRadioButton *> m_buttons;
    QString m_selection;
    ColumnBinder *m_binder = nullptr;
};
