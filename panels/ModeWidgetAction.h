// A tool-bar action whose widgets are mode sliders bound to one enumerated
// column of the current channel (edit mode, 3-D edit state).
//
// Every slider the action makes has its own ColumnBinder on the column; the
// model receives the chosen option's text. A choice in one slider moves the
// action's other sliders without committing them again; a blank column, or
// a value the model refuses, leaves the sliders where the model puts them.
#pragma once

#include <QHash>
#include <QStringList>
#include <QWidgetAction>

class ColumnBinder;

class ModeWidgetAction : public QWidgetAction
{
    Q_OBJECT
public:
    ModeWidgetAction(QObject *parent, int column, const QStringList &values, const QStringList &toolTips,
                     const QStringList &imagePaths);

    int column() const { return m_column; }
    QString currentText() const { return m_currentText; }
    // Enables or disables one option in every slider made, now and later.
    void setOptionEnabled(int index, bool enabled);

public slots:
    void slotSelectionChanged(const QString &text);

protected:
    QWidget *createWidget(QWidget *parent) override;
    void deleteWidget(QWidget *widget) override;

private:
    int m_column;
    QStringList m_values;
    QStringList m_toolTips;
    QStringList m_imagePaths;
    QString m_currentText;
    QHash<int, bool> m_disabledOptions;
    QHash<QWidget *, ColumnBinder *> m_binders;
};
