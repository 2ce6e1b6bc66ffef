/*
 * Defines the palette constants, most from hex strings and a few from Qt's named colours. It also
 * builds bundle image paths by joining the prefix, the name and the suffix.
 */
#include "app/UiPalette.h"

namespace UiPalette {

// QColor parses each hex string once, during static initialisation.
const QColor buttonTopColor(QStringLiteral("#e9e9e9"));
const QColor buttonBottomColor(QStringLiteral("#b7b7b7"));
const QColor buttonHoverTopColor(QStringLiteral("#f5f5f5"));
const QColor buttonHoverBottomColor(QStringLiteral("#bbbbbb"));

const QColor buttonCheckedTopColor(QStringLiteral("#00b3f9"));
const QColor buttonCheckedBottomColor(QStringLiteral("#008ec6"));
const QColor buttonCheckedHoverTopColor(QStringLiteral("#00b7ff"));
const QColor buttonCheckedHoverBottomColor(QStringLiteral("#0099d0"));

// Disabled buttons use Qt's fixed gray rather than a gradient.
const QColor buttonDisabledColor(Qt::gray);

const QColor sliderFrameTopColor(QStringLiteral("#1da7c2"));
const QColor sliderFrameBottomColor(QStringLiteral("#0072a3"));

const QColor titleBarColor(QStringLiteral("#DBDBDB"));
const QColor titleBarTextColor(QStringLiteral("#B9B9B9"));

// Half the value of Qt::darkGray: #404040.
const QColor continuousTraceColor(QColor(Qt::darkGray).darker(200));
// Spike samples and tool tips use the same light gray but are kept as separate constants.
const QColor continuousSpikeColor(Qt::lightGray);
const QColor toolTipColor(Qt::lightGray);

const QColor markerColor(QStringLiteral("#009FE3"));
const QColor plotLineColor(QStringLiteral("#009FE3"));
const QColor highlightColor(QStringLiteral("#009FE3"));
const QColor sliderLineColor(QStringLiteral("#009FE3"));

const QString imagePathPrefix(QStringLiteral(":/new/Bitmaps/Bitmaps/"));
const QString imageSuffix(QStringLiteral(".png"));

QString dockIconPath(const QString &iconName)
{
    // For example, dockIconPath("TimeLine") gives ":/new/Bitmaps/Bitmaps/TimeLine.png". The result
    // is not checked against the bundle.
    return imagePathPrefix + iconName + imageSuffix;
}

} // namespace UiPalette
