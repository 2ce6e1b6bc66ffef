// A tool-bar action whose widgets are combo boxes bound to one enumerated
// column of the current channel (alignment reference, feature axes).
//
// Every widget the action makes (one per tool bar or menu that shows it) has
// its own ColumnBinder on the column; the model receives the chosen item's
// text, the value's display name. A choice in one box moves the action's
// other boxes to the same item without committing them again. A blank column
// leaves the boxes on their last item.
#pragma once

#include <QHash>
#include <QStringList>
#include <QWidgetAction>

class ColumnBinder;

class ComboWidgetAction : public QWidgetAction
{
    Q_OBJECT
public:
    ComboWidgetAction(QObject *parent, int column, const QStringList &items, const QString &toolTip,
                      const QString &styleSheet);

    int column() const { return m_column; }
    QString currentText() const { return m_currentText; }

public slots:
    void slotSelectionChanged(const QString &text);

protected:
    QWidget *createWidget(QWidget *parent) override;
    void deleteWidget(QWidget *widget) override;

private:
    int m_column;
    QStringList m_items;
    QString m_toolTip;
    QString m_styleSheet;
    QString m_currentText;
    QHash<QWidget *, ColumnBinder *> m_binders;
};
