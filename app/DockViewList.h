// The ten view docks of the main window, by the index through which the main
// window names them, with the area each is first added to and the pages that
// show it. The list is static and exists once per process; the dock tool bar
// fills in each entry's dock and tool-bar action when it builds them.
#pragma once

#include "app/DockWidget.h"

#include <QAction>
#include <QPointer>
#include <QString>

#include <array>

struct DockView
{
    QString iconName;  // image name of the dock's tool-bar button (case-sensitive)
    QString title;     // the dock's title and object name
    Qt::DockWidgetArea area;
    quint8 pageMask;   // bit 1: Detect page, bit 2: Sort page
    // Null until the dock tool bar is built, and again once the tool bar or
    // the dock is destroyed.
    QPointer<QAction> action;
    QPointer<DockWidget> dock;
};

class DockViewList
{
public:
    static constexpr int count = 10;
    enum : quint8 { detectPageBit = 1, sortPageBit = 2 };

    static std::array<DockView, count> &entries();
    // The entry of an index, or null for an index outside 0-9.
    static DockView *entry(int index);
    // The page bit of a page: 1 for page 0 (Detect), 2 for page 1 (Sort), 0
    // for any other page (Publish, and 3 while no recording is open).
    static quint8 pageBit(int page);
};
