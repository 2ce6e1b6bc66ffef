// One recent-file link of the welcome page. The link target is the file path
// percent-encoded, so that every character of the path ("&", "<", "#", "%",
// blanks) comes back unchanged from the activated link; the shown text is the
// path, shortened from the left to 100 characters and HTML-escaped.
//
// Style sheets select the label by its class name "RecentLabel".
#pragma once

#include <QLabel>

class RecentLabel : public QLabel
{
    Q_OBJECT
public:
    RecentLabel(const QString &path, QWidget *parent);

    QString path() const { return m_path; }

    static QString linkTarget(const QString &path);
    // The inverse of linkTarget.
    static QString pathFromLink(const QString &link);
    // The path itself up to 100 characters, else "..." and its last 97.
    static QString shownText(const QString &path);

private:
    QString m_path;
};
