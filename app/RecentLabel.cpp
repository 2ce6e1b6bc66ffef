/*
 * Wraps a path in a rich-text link and converts between a path and its link target; only the shown
 * text is HTML-escaped, because the target is already plain ASCII.
 */
#include "app/RecentLabel.h"

#include <QUrl>

namespace {
const int maxShownLength = 100;
const QString ellipsis = QStringLiteral("...");
} // namespace

RecentLabel::RecentLabel(const QString &path, QWidget *parent)
    : QLabel(parent), m_path(path)
{
    setTextFormat(Qt::RichText);
    setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    setText(QStringLiteral("<a href=\"%1\">%2</a>")
                .arg(linkTarget(path), shownText(path).toHtmlEscaped()));
}

QString RecentLabel::linkTarget(const QString &path)
{
    // The path is encoded as UTF-8, and every byte outside the unreserved set becomes "%XX", so
    // the Latin-1 conversion loses nothing.
    return QString::fromLatin1(QUrl::toPercentEncoding(path));
}

QString RecentLabel::pathFromLink(const QString &link)
{
    return QUrl::fromPercentEncoding(link.toUtf8());
}

QString RecentLabel::shownText(const QString &path)
{
    if (path.size() <= maxShownLength)
        return path;
    // A 130-character path shows as "..." plus its last 97 characters, 100 in all.
    return ellipsis + path.right(maxShownLength - ellipsis.size());
}
