// One entry of a unit menu: a widget action shown as a MenuPushButton in the
// entry's colour. A click on the button emits triggered with the entry's index
// (its position as the menu numbers it) and name (what the entry stands for,
// such as "unit3" or "invalidate").
#pragma once

#include <QColor>
#include <QWidgetAction>

class ActionItem : public QWidgetAction
{
    Q_OBJECT
public:
    ActionItem(QObject *parent, int index, const QString &caption, const QString &name, const QColor &colour);

    int index() const { return m_index; }
    QString caption() const { return m_caption; }
    QString name() const { return m_name; }
    QColor colour() const { return m_colour; }

signals:
    void triggered(bool checked, int idx, QString name);

public slots:
    void slotTriggered(bool checked);

protected:
    QWidget *createWidget(QWidget *parent) override;

private:
    const int m_index;
    const QString m_caption;
    const QString m_name;
    const QColor m_colour;
};
