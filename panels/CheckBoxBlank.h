// A check box bound to one boolean channel-model column: partially checked
// while the selected channels disagree, two-state otherwise.
//
// The check state travels as decimal text (0 unchecked, 2 checked); the
// partially checked state is the blank state and is never committed, since
// the model would read its "1" as true.
#pragma once

#include <QCheckBox>

class ColumnBinder;

class CheckBoxBlank : public QCheckBox
{
    Q_OBJECT
    Q_PROPERTY(QString currentSelection READ currentSelection WRITE setCurrentSelection NOTIFY selectionChanged USER true)
public:
    explicit CheckBoxBlank(QWidget *parent = nullptr);

    void bindColumn(int column);
    ColumnBinder *binder() const { return m_binder; }

    QString currentSelection() const { return m_selection; }
    // "true" checks the box, any other non-empty text unchecks it, the empty
    // text makes it partially checked.
    void setCurrentSelection(const QString &text);

signals:
    void selectionChanged(QString text);

public slots:
    void slotValueChanged(int state);

private:
    QString m_selection;
    ColumnBinder *m_binder = nullptr;
};
