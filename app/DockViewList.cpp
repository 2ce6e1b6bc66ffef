/*
 * Holds the dock table as a function-local static built on first use, and answers lookups by index
 * and the page bit of a page number.
 */
#include "app/DockViewList.h"

std::array<DockView, DockViewList::count> &DockViewList::entries()
{
    // Mask 3 shows a dock on both pages, 1 on Detect only and 2 on Sort only; the action and dock
    // start null.
    static std::array<DockView, count> list{{
        {QStringLiteral("Channels"), QStringLiteral("Channels"), Qt::RightDockWidgetArea, 3, {}, {}},
        {QStringLiteral("TimeLine"), QStringLiteral("Timeline"), Qt::BottomDockWidgetArea, 3, {}, {}},
        {QStringLiteral("Frequency"), QStringLiteral("Frequency Spectrum"), Qt::TopDockWidgetArea, 1, {}, {}},
        {QStringLiteral("PeakHeightsHistogram"), QStringLiteral("Histograms"), Qt::TopDockWidgetArea, 1, {}, {}},
        {QStringLiteral("2DClusters"), QStringLiteral("2D Clusters"), Qt::TopDockWidgetArea, 2, {}, {}},
        {QStringLiteral("3DClusters"), QStringLiteral("3D Clusters"), Qt::TopDockWidgetArea, 2, {}, {}},
        {QStringLiteral("Units"), QStringLiteral("Units"), Qt::TopDockWidgetArea, 2, {}, {}},
        {QStringLiteral("Features"), QStringLiteral("Feature vs Feature"), Qt::TopDockWidgetArea, 2, {}, {}},
        {QStringLiteral("WaveForms"), QStringLiteral("Waveforms"), Qt::TopDockWidgetArea, 2, {}, {}},
        {QStringLiteral("CrossCorrelograms"), QStringLiteral("Cross Correlograms"), Qt::TopDockWidgetArea, 2, {}, {}},
    }};
    return list;
}

DockView *DockViewList::entry(int index)
{
    // Compared as unsigned, so negative indices fall outside too.
    if (unsigned(index) >= unsigned(count))
        return nullptr;
    // entries() returns the same static array on every call, so this pointer stays valid for the
    // whole process.
    return &entries()[size_t(index)];
}

quint8 DockViewList::pageBit(int page)
{
    // Only pages 0 and 1 have a bit; any other page number gives 0, which matches no mask.
    switch (page) {
    case 0:
        return detectPageBit;
    case 1:
        return sortPageBit;
    default:
        return 0;
    }
}
