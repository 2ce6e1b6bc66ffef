// An integer spin box bound to one channel-model column that can show the
// blank state: an empty field while the selected channels disagree.
//
// The value travels as decimal text (currentSelection, the user property);
// the empty text is blank and is never written. The box commits at every
// value change the user makes and, once, when editing finishes after the user
// typed or stepped; leaving a blank box without an edit commits nothing and
// shows it blank again, since its stale value would overwrite every selected
// channel's own value.
#pragma once

#include <QSpinBox>

class ColumnBinder;

class SpinBoxBlank : public QSpinBox
{
    Q_OBJECT
    Q_PROPERTY(QString currentSelection READ currentSelection WRITE setCurrentSelection NOTIFY selectionChanged USER true)
public:
    explicit SpinBoxBlank(QWidget *parent = nullptr);

    // Binds the box to a column once, after construction; it then shows the
    // current channel's value.
    void bindColumn(int column);
    ColumnBinder *binder() const { return m_binder; }

    QString currentSelection() const { return m_selection; }
    void setCurrentSelection(const QString &text);

signals:
    void selectionChanged(QString text);

public slots:
    void slotValueChanged(int value);
    void slotEditingFinished();

protected:
    void stepBy(int steps) override;

private:
    QString m_selection;
    ColumnBinder *m_binder = nullptr;
    // The user typed or stepped since the box went blank or last finished editing.
    bool m_edited = false;
};
