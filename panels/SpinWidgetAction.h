// A tool-bar action whose widgets are spin boxes bound to one numeric column
// of the current channel (the maximum alignment shift).
//
// Every box the action makes has its own ColumnBinder; the model receives the
// box's value at each change the user makes. Changing the range clamps what
// the boxes show but writes nothing: a range is not a setting.
#pragma once

#include <QHash>
#include <QWidgetAction>

class ColumnBinder;

class SpinWidgetAction : public QWidgetAction
{
    Q_OBJECT
public:
    SpinWidgetAction(QObject *parent, int column, int minimum, int maximum, const QString &toolTip);

    int column() const { return m_column; }
    int currentValue() const { return m_currentValue; }
    void setRange(int minimum, int maximum);

public slots:
    void slotValueChanged(int value);

protected:
    QWidget *createWidget(QWidget *parent) override;
    void deleteWidget(QWidget *widget) override;

private:
    int m_column;
    int m_minimum;
    int m_maximum;
    QString m_toolTip;
    int m_currentValue = 0;
    QHash<QWidget *, ColumnBinder *> m_binders;
};
