// An entry of the recent-files menu. Its text is the full path of a recording,
// and triggering it emits triggered(QString) with the text it has at that moment.
#pragma once

#include <QAction>

class RecentFileItem : public QAction
{
    Q_OBJECT
public:
    RecentFileItem(const QString &text, QObject *parent);

signals:
    // Hides QAction::triggered(bool) by name; connect to that one as
    // &QAction::triggered.
    void triggered(const QString &filename);

public slots:
    void slotTriggered(bool checked);
};
