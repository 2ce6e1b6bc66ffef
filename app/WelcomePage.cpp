/*
 * Builds the page from its designer form and relays its link clicks as signals. Recent links are
 * made at run time and kept in m_recentLabels in the order added, and they are deleted by
 * clearRecentFiles or by the destructor.
 */
#include "app/WelcomePage.h"

#include "app/RecentLabel.h"
#include "ui_WelcomePage.h"

WelcomePage::WelcomePage(QWidget *parent)
    : QWidget(parent), ui(new Ui::WelcomePage)
{
    ui->setupUi(this);
    connect(ui->labelOpen, &QLabel::linkActivated, this, &WelcomePage::slotOpenLinkActivated);
    connect(ui->labelOpenMerge, &QLabel::linkActivated, this,
            &WelcomePage::slotOpenMergeLinkActivated);
}

WelcomePage::~WelcomePage()
{
    clearRecentFiles();
    delete ui;
}

void WelcomePage::addRecentFile(const QString &path)
{
    auto *label = new RecentLabel(path, this);
    connect(label, &QLabel::linkActivated, this, &WelcomePage::slotRecentLinkActivated);
    // Below "Recent" (layout position 0) and the links added before.
    ui->verticalLayout_3->insertWidget(m_recentLabels.size() + 1, label);
    m_recentLabels.append(label);
}

void WelcomePage::clearRecentFiles()
{
    qDeleteAll(m_recentLabels);
    m_recentLabels.clear();
}

void WelcomePage::slotOpenLinkActivated(const QString &)
{
    emit signalOpenLinkActivated();
}

void WelcomePage::slotOpenMergeLinkActivated(const QString &)
{
    emit signalOpenMergeLinkActivated();
}

void WelcomePage::slotRecentLinkActivated(const QString &link)
{
    // The signal carries the path recovered from the link text, not the link text itself.
    emit signalRecentLinkActivated(RecentLabel::pathFromLink(link));
}
