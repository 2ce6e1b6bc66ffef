// The zoom gestures a user makes on a plot view (wheel notches, double
// clicks, the "+" and "-" keys, the tool bar's vertical steps) as one table
// that the views' tests share, with the change each makes to the visible
// rectangle, and the walk to the smallest extent a zoom may leave and back.
//
// Contract: the view is shown, exposed and active, has its data
// (isSceneSet) and takes the base's zoom gestures; call the checks from a
// test function (they fetch the current row and report through QTest).
#pragma once

class BaseGraphicsView;

class ZoomGestures
{
public:
    // Columns "gesture" (QString), "vertical" (bool) and "ratio" (double:
    // the visible extent in that direction after the gesture / before).
    static void addRows();
    // Zooms the view in horizontally by 2 first (room to zoom out), makes the
    // row's gesture at the viewport's centre and checks that the visible
    // rectangle and the picture changed by the ratio in the row's direction
    // only, and that nothing was written into the channel model.
    static void checkRow(BaseGraphicsView *view);
    // Column "vertical" (bool), one row for each direction.
    static void addDirections();
    // Zooms in step by step in the row's direction (wheel notches, or the
    // vertical tool-bar step) until a step is refused: that happens at the
    // last step that leaves more than ViewZoom::minimumVisible units of the
    // scene in that direction, and changes nothing. Then zooms out as far:
    // the whole width of the scene shows again, or more than its height.
    static void zoomToTheLimitAndBack(BaseGraphicsView *view);
};
