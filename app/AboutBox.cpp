/*
 * Builds the About box's rich text from a fixed version string and translated notices, and shows
 * it in a modal information box with the program's image. exec() calls text() again for the
 * content each time it opens.
 */
#include "app/AboutBox.h"

#include <QMessageBox>
#include <QPixmap>
#include <QString>

namespace {
// The version the box names; the application object carries its own.
const char kVersionText[] = "1.03.00";
} // namespace

QString AboutBox::text()
{
    // The version line comes first, then the translated notice, and then the toolkit and filter
    // notices as rows of a full-width two-column table, with the name on the left and the text on
    // the right.
    QString html = QStringLiteral("<p align='left'>") + QStringLiteral("<b>KIVO Version: </ b>")
        + QLatin1String(kVersionText) + QStringLiteral("<br>") + QStringLiteral(" </p>");
    html += QObject::tr("Kivo Workbench, copyright Quarnvale Instruments. All rights reserved. This program is "
                        "provided as is, without warranty of any kind.")
        + QStringLiteral("<br>");
    html += QStringLiteral("<table width='100%'>");
    html += QStringLiteral("<tr><td><b>Qt: </b></td><td>")
        + QObject::tr("This program uses the Qt toolkit under the GNU Lesser General Public License version 3. "
                      "Qt is a registered trademark of The Qt Company Ltd.")
        + QStringLiteral("</td></tr>");
    html += QStringLiteral("<tr><td><b>High-pass filters: </b></td><td>")
        + QObject::tr("The high-pass filters (Butterworth, Chebyshev I and Bessel, each a cascade of "
                      "second-order sections) are designed by this program itself.")
        + QStringLiteral("</td></tr>");
    html += QStringLiteral("</table>");
    return html;
}

void AboutBox::exec()
{
    QMessageBox box(QMessageBox::Information, QObject::tr("About KIVO..."), text(), QMessageBox::Ok);
    // Rich text is set explicitly so that the tags built by text() are rendered rather than left
    // to the box's format guess.
    box.setTextFormat(Qt::RichText);
    box.setIconPixmap(QPixmap(QStringLiteral(":/new/Bitmaps/Bitmaps/KIVO.png")));
    box.exec();
}
