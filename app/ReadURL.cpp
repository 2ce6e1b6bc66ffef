#include "app/ReadURL.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

namespace {

// A version file is served from one place; a chain of redirects is not one.
constexpr int kMaxRedirects = 5;

} // namespace

ReadURL::ReadURL(const QString &url, QObject *parent)
    : QObject(parent)
    , m_manager(new QNetworkAccessManager(this))
    , m_timer(new QTimer(this))
    , m_url(url, QUrl::TolerantMode)
{
    m_timer->setSingleShot(true);
    connect(m_timer, &QTimer::timeout, this, [this] {
        if (m_reply)
            m_reply->abort(); // ends as a cancelled reply, reported as an error
    });
    connect(m_manager, &QNetworkAccessManager::finished, this, &ReadURL::slotFinished);
}

void ReadURL::setUrl(const QString &url)
{
    m_url = QUrl(url, QUrl::TolerantMode);
}

bool ReadURL::start()
{
    abandonReply();
    m_text.clear();
    m_error = false;
    m_body.clear();
    m_tooLarge = false;

    QT_WARNING_PUSH
    QT_WARNING_DISABLE_DEPRECATED
    // Only a manager that knows there is no network refuses; hosts without a
    // network-configuration service report the state as unknown.
    if (m_manager->networkAccessible() == QNetworkAccessManager::NotAccessible)
        return false;
    QT_WARNING_POP

    QNetworkRequest request(m_url);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setMaximumRedirectsAllowed(kMaxRedirects);
    m_reply = m_manager->get(request);
    connect(m_reply, &QIODevice::readyRead, this, &ReadURL::readAvailable);
    m_timer->start(m_timeoutMs);
    return true;
}

void ReadURL::readAvailable()
{
    if (!m_reply || m_tooLarge)
        return;
    // One byte past the limit is enough to know the body is too large.
    const qint64 room = maxBytes - m_body.size() + 1;
    m_body += m_reply->read(room);
    if (m_body.size() > maxBytes) {
        m_tooLarge = true;
        m_reply->abort();
    }
}

void ReadURL::slotFinished(QNetworkReply *pReply)
{
    pReply->deleteLater();
    if (pReply != m_reply)
        return; // abandoned by a later start
    readAvailable();
    m_timer->stop();
    m_reply = nullptr;

    const int status = pReply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (pReply->error() != QNetworkReply::NoError || status != 200 || m_tooLarge) {
        m_error = true;
        m_body.clear();
    } else {
        m_text = QString::fromUtf8(m_body);
    }
    emit finished();
}

void ReadURL::abandonReply()
{
    m_timer->stop();
    QNetworkReply *reply = m_reply;
    m_reply = nullptr;
    if (reply)
        reply->abort(); // its finished reaches slotFinished, which drops it
}
