// The white page that the main window shows while no recording is open: a
// "Welcome!" caption, links to open files (alone or concatenated) and one link
// per recent file. The page only turns link clicks into signals; the main
// window receives them queued, so the opening runs after the click returns.
#pragma once

#include <QList>
#include <QWidget>

class RecentLabel;

namespace Ui {
class WelcomePage;
}

class WelcomePage : public QWidget
{
    Q_OBJECT
public:
    explicit WelcomePage(QWidget *parent = nullptr);
    ~WelcomePage() override;

    // Adds a link to the path below the recent links added before it.
    void addRecentFile(const QString &path);
    void clearRecentFiles();

    // The recent links, in the order they were added.
    const QList<RecentLabel *> &recentLabels() const { return m_recentLabels; }

signals:
    void signalOpenLinkActivated();
    void signalOpenMergeLinkActivated();
    // The path of the recent file whose link was activated, exactly as added.
    void signalRecentLinkActivated(const QString &link);

public slots:
    void slotOpenLinkActivated(const QString &);
    void slotOpenMergeLinkActivated(const QString &);
    // Takes an activated recent link and emits the path it stands for.
    void slotRecentLinkActivated(const QString &link);

private:
    Ui::WelcomePage *ui;
    QList<RecentLabel *> m_recentLabels;
};
