// Fetches one small text file over HTTP for the update check: one GET at a
// time, its body kept as text, any failure kept as an error flag.
//
// A reply counts only when it ends with status 200 and a body of at most
// maxBytes; redirects are followed unless they lead to a less safe scheme
// (https to http), and a request still running after the timeout is aborted.
// Anything else, a refused connection included, leaves text empty and sets
// the error. Starting again abandons the running request: its reply is
// dropped without a finished(), so each start gives at most one finished().
// GUI thread only; replies arrive through the event loop.
#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QUrl>

class QNetworkAccessManager;
class QNetworkReply;
class QTimer;

class ReadURL : public QObject
{
    Q_OBJECT
public:
    // The version file is a few lines; anything larger is not one.
    static constexpr qint64 maxBytes = 4096;
    static constexpr int defaultTimeoutMs = 15000;

    // The address is parsed in tolerant mode.
    explicit ReadURL(const QString &url, QObject *parent = nullptr);

    void setUrl(const QString &url);
    QUrl url() const { return m_url; }
    // Milliseconds from the start of a request to its abort.
    void setTimeout(int milliseconds) { m_timeoutMs = milliseconds; }

    // Clears text and error and sends the GET; false, with nothing sent, when
    // the manager reports no network access.
    bool start();
    // A request has been sent and its reply has not been handled yet.
    bool isRunning() const { return m_reply != nullptr; }

    QString text() const { return m_text; }
    bool hasError() const { return m_error; }

signals:
    // The reply of the last start has been handled.
    void finished();

public slots:
    void slotFinished(QNetworkReply *pReply);

private:
    void readAvailable();
    void abandonReply();

    QNetworkAccessManager *m_manager;
    QTimer *m_timer;
    QUrl m_url;
    QString m_text;
    bool m_error = false;
    QNetworkReply *m_reply = nullptr;
    QByteArray m_body;
    bool m_tooLarge = false;
    int m_timeoutMs = defaultTimeoutMs;
};
