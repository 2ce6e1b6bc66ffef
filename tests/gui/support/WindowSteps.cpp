/*
 * Small helpers over a MainWindow and the ChannelConfigModel singleton: window tests use them to
 * build recording options, look up actions and model cells, and press page buttons.
 */
#include "tests/gui/support/WindowSteps.h"

#include "app/MainWindow.h"
#include "app/ToolbarWidgetAction.h"
#include "model/ChannelConfigModel.h"
#include "panels/QuarnvaleButton.h"

#include <QAction>
#include <QtTest>

namespace WindowSteps {

SyntheticRecording::Options smallRecording(int channels)
{
    SyntheticRecording::Options o;
    o.channels = channels;
    o.samples = 60000;
    o.spikesPerUnit = 15;
    return o;
}

QAction *action(const MainWindow &w, const char *name)
{
    return w.findChild<QAction *>(QLatin1String(name));
}

QVariant cell(int row, int column)
{
    return ChannelConfigModel::instance()->value(row, column);
}

void clickPage(const MainWindow &w, int page)
{
    // page must be a valid index into pageActions(); a failing QVERIFY returns from this function
    // only, not from the calling test.
    QuarnvaleButton *button = w.pageActions()[size_t(page)]->widget();
    QVERIFY(button && button->isEnabled());
    // Moves the pointer over the button first, as a user's hover would.
    QTest::mouseMove(button);
    QTest::mouseClick(button, Qt::LeftButton);
}

} // namespace WindowSteps
