// The named colours that the GUI's widgets and graphics items draw with, and
// the rule that builds the path of an image in the resource bundle.
//
// The constants are built during static initialisation of UiPalette.cpp, need
// no application object, and never change; read them by value. Code that runs
// during static initialisation of another file must not read them, since the
// order of static initialisation between files is unspecified.
//
// The four accent constants share one value but stay separate, one per family
// of users, so that one family can change its accent without the others.
#pragma once

#include <QColor>
#include <QString>

namespace UiPalette {

// Vertical gradients (stop 0 at the top, stop 1 at the bottom) of an
// unchecked button, tool-bar widget or slider cell: normal, then under the mouse.
extern const QColor buttonTopColor;
extern const QColor buttonBottomColor;
extern const QColor buttonHoverTopColor;
extern const QColor buttonHoverBottomColor;

// The accent gradient of a checked or accent-look button, in the same order.
extern const QColor buttonCheckedTopColor;
extern const QColor buttonCheckedBottomColor;
extern const QColor buttonCheckedHoverTopColor;
extern const QColor buttonCheckedHoverBottomColor;

extern const QColor buttonDisabledColor;

// Gradient pen that frames each cell of a multiple-choice slider.
extern const QColor sliderFrameTopColor;
extern const QColor sliderFrameBottomColor;

// Window and window-text colours of the frame inside a dock title bar.
extern const QColor titleBarColor;
extern const QColor titleBarTextColor;

extern const QColor continuousTraceColor;
// Samples of the continuous trace that lie inside a detected spike.
extern const QColor continuousSpikeColor;
// Text brush of the tool tips that graphics items draw themselves.
extern const QColor toolTipColor;

// Accent: aligned text markers and the time overview strip's frames.
extern const QColor markerColor;
// Accent: separators between concatenated files and waveform edit lines.
extern const QColor plotLineColor;
// Accent: progress-button bar and channel-table highlight.
extern const QColor highlightColor;
// Accent: threshold lines, vertical marker lines and horizontal unit lines.
extern const QColor sliderLineColor;

// ":/new/Bitmaps/Bitmaps/" and ".png": every image of the bundle lies there.
extern const QString imagePathPrefix;
extern const QString imageSuffix;

// The bundle path of a dock view's icon, from the view's icon name (which is
// case-sensitive: "TimeLine", not "Timeline").
QString dockIconPath(const QString &iconName);

} // namespace UiPalette
