// The tool-bar widget actions bound to the model: widgets in several tool
// bars kept alike, one commit per user change, the current channel followed
// without writes, blank columns, ranges and the point-size preference.
#include "tests/gui/support/ChannelModelFixture.h"

#include "model/ChannelConfigModel.h"
#include "model/ConfigModel.h"
#include "panels/ComboWidgetAction.h"
#include "panels/ModeSlider.h"
#include "panels/ModeWidgetAction.h"
#include "panels/PointSizeSlider.h"
#include "panels/PointSizeWidgetAction.h"
#include "panels/SpinWidgetAction.h"

#include <QComboBox>
#include <QSpinBox>
#include <QToolBar>
#include <QtTest>

namespace {

// Writes of one column: the model announces each with a dataChanged of that
// column alone (a change of the current row covers every column instead).
int changesOf(const QSignalSpy &spy, int column)
{
    int n = 0;
    for (const QList<QVariant> &args : spy)
        if (args.at(0).toModelIndex().column() == column && args.at(1).toModelIndex().column() == column)
            ++n;
    return n;
}

template <typename W>
W *widgetIn(QToolBar &bar, QAction *action)
{
    return qobject_cast<W *>(bar.widgetForAction(action));
}

} // namespace

class TestWidgetActions : public QObject
{
    Q_OBJECT
private slots:
    void comboBoxesInTwoToolBars()
    {
        ChannelModelFixture::setUp(2, 0, {0});
        ChannelModelFixture::setRaw(1, ColWaveformAlignment, 2);
        QToolBar first, second;
        ComboWidgetAction action(&first, ColWaveformAlignment, alignmentNames, QStringLiteral("Align to"), QString());
        first.addAction(&action);
        second.addAction(&action);
        auto *a = widgetIn<QComboBox>(first, &action);
        auto *b = widgetIn<QComboBox>(second, &action);
        QVERIFY(a && b && a != b);
        QCOMPARE(a->toolTip(), QStringLiteral("Align to"));
        QCOMPARE(a->itemData(2).toInt(), 2);

        QSignalSpy changes(ChannelConfigModel::instance(), &QAbstractItemModel::dataChanged);
        a->setCurrentIndex(1); // as the user's choice does
        QCOMPARE(ChannelModelFixture::raw(0, ColWaveformAlignment).toInt(), 1);
        QCOMPARE(b->currentText(), QStringLiteral("Global Min"));
        QCOMPARE(changesOf(changes, ColWaveformAlignment), 1);

        // The current channel's change moves both boxes and writes nothing.
        changes.clear();
        ChannelModelFixture::clickRow(1);
        QCOMPARE(a->currentText(), QStringLiteral("Global Max"));
        QCOMPARE(b->currentText(), QStringLiteral("Global Max"));
        QCOMPARE(ChannelModelFixture::raw(0, ColWaveformAlignment).toInt(), 1);
        QCOMPARE(ChannelModelFixture::raw(1, ColWaveformAlignment).toInt(), 2);
        QCOMPARE(changesOf(changes, ColWaveformAlignment), 0);

        // A box made later shows the current channel at once.
        QToolBar third;
        third.addAction(&action);
        QCOMPARE(widgetIn<QComboBox>(third, &action)->currentText(), QStringLiteral("Global Max"));
    }

    // Two selected channels with different x-axes: the box stays on its last
    // item and nothing is written.
    void blankAxisLeavesComboUnchanged()
    {
        ChannelModelFixture::setUp(2, 0, {0});
        ChannelModelFixture::setRaw(0, ColTwoDX, 3);
        ChannelModelFixture::setRaw(1, ColTwoDX, 5);
        QToolBar bar;
        ComboWidgetAction action(&bar, ColTwoDX, featureNames, QStringLiteral("x-axis"), QStringLiteral("color: red;"));
        bar.addAction(&action);
        auto *box = widgetIn<QComboBox>(bar, &action);
        QCOMPARE(box->currentText(), QStringLiteral("PCA 4"));
        QList<int> added{1}, none;
        ChannelConfigModel::instance()->slotSelectionChanged(added, none);
        QCOMPARE(box->currentText(), QStringLiteral("PCA 4"));
        QCOMPARE(ChannelModelFixture::raw(0, ColTwoDX).toInt(), 3);
        QCOMPARE(ChannelModelFixture::raw(1, ColTwoDX).toInt(), 5);

        // A choice then reaches both selected channels.
        box->setCurrentIndex(7);
        QCOMPARE(ChannelModelFixture::raw(0, ColTwoDX).toInt(), 7);
        QCOMPARE(ChannelModelFixture::raw(1, ColTwoDX).toInt(), 7);
    }

    void modeSlidersFollowEditState()
    {
        ChannelModelFixture::setUp(1, 0, {0});
        QToolBar first, second;
        ModeWidgetAction action(&first, ColThreeDEditState, glEditStateNames,
                                {QStringLiteral("Rotate"), QStringLiteral("Edit"), QStringLiteral("Select Clusters")},
                                {QStringLiteral(":/new/Bitmaps/Bitmaps/Rotate.png"),
                                 QStringLiteral(":/new/Bitmaps/Bitmaps/Select.png"),
                                 QStringLiteral(":/new/Bitmaps/Bitmaps/Clusters.png")});
        first.addAction(&action);
        action.setOptionEnabled(2, false);
        second.addAction(&action);
        auto *a = widgetIn<ModeSlider>(first, &action);
        auto *b = widgetIn<ModeSlider>(second, &action);
        QVERIFY(!a->isOptionEnabled(2));
        QVERIFY(!b->isOptionEnabled(2)); // made after the option was disabled
        QCOMPARE(a->currentSelection(), QStringLiteral("Rotate"));

        a->setValue(22); // the handle moved onto "Edit"
        QCOMPARE(ChannelModelFixture::raw(0, ColThreeDEditState).toInt(), 1);
        QCOMPARE(b->currentSelection(), QStringLiteral("Edit"));

        // The model refuses "Clusters" without k-means; the sliders show what it kept.
        ChannelModelFixture::setRaw(0, ColSortMethod, SortTDistributionEM);
        action.setOptionEnabled(2, true);
        a->setValue(44);
        QCOMPARE(ChannelModelFixture::raw(0, ColThreeDEditState).toInt(), 1);
    }

    // A narrower range clamps the shown value but is not a setting: nothing
    // reaches the model.
    void spinRangeWritesNothing()
    {
        ChannelModelFixture::setUp(1, 0, {0});
        ChannelModelFixture::setRaw(0, ColMaxShift, 20);
        QToolBar bar;
        SpinWidgetAction action(&bar, ColMaxShift, 1, 48, QStringLiteral("Maximum Samples to Shift Waveforms"));
        bar.addAction(&action);
        auto *box = widgetIn<QSpinBox>(bar, &action);
        QCOMPARE(box->value(), 20);
        action.setRange(1, 10);
        QCOMPARE(box->value(), 10);
        QCOMPARE(ChannelModelFixture::raw(0, ColMaxShift).toInt(), 20);
        box->setValue(7);
        QCOMPARE(ChannelModelFixture::raw(0, ColMaxShift).toInt(), 7);
    }

    void pointSizePreference()
    {
        ConfigModel *config = ConfigModel::instance();
        config->setValue(ConfigModel::PointSize, QStringLiteral("1"));
        QToolBar bar;
        PointSizeWidgetAction action(&bar);
        action.setToolTip(QStringLiteral("Point Size"));
        bar.addAction(&action);
        auto *slider = widgetIn<PointSizeSlider>(bar, &action);
        QCOMPARE(slider->currentSelection(), 1);
        QCOMPARE(slider->toolTip(), QStringLiteral("Point Size"));
        bar.show();
        QVERIFY(QTest::qWaitForWindowExposed(&bar));
        QSignalSpy sizes(config, &ConfigModel::pointSizeChanged);
        QTest::mouseClick(slider, Qt::LeftButton, {}, QPoint(3 * 18 + 5, 10));
        QCOMPARE(config->value(ConfigModel::PointSize), QStringLiteral("3"));
        QCOMPARE(sizes.count(), 1);
        QCOMPARE(sizes.last().at(0).toInt(), 3);
    }
};

QTEST_MAIN(TestWidgetActions)
#include "tst_widgetactions.moc"
