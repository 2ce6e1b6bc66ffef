// The zoom and scroll steps that the zoom tool bar emits and the plot views
// apply. The values are stable: they travel as plain integers too.
#pragma once

#include <QMetaType>

enum zoomType : int {
    zoomInVertically = 0,
    zoomOutVertically = 1,
    zoomInHorizontally = 2,
    zoomOutHorizontally = 3,
    scrollLeft = 4,
    scrollRight = 5,
    fitToView = 6,
};

Q_DECLARE_METATYPE(zoomType)
