// The Sort page's tool bars write the current channel and the preferences:
// unit visibility and point size from the widgets tool bar, the alignment
// reference, maximum shift, aligned units and edit mode from the alignment
// tool bar, whose shift limit follows the channel's samples per waveform and
// whose aligned units lose a unit hidden in the widgets tool bar.
#include "app/AlignmentToolBar.h"
#include "app/MainWidgetToolBar.h"
#include "app/ToolbarWidgetAction.h"
#include "engine/SpikeProxyModel.h"
#include "model/ChannelConfigModel.h"
#include "model/ConfigModel.h"
#include "panels/ComboWidgetAction.h"
#include "panels/ModeSlider.h"
#include "panels/ModeWidgetAction.h"
#include "panels/PointSizeSlider.h"
#include "panels/PointSizeWidgetAction.h"
#include "panels/SpinWidgetAction.h"
#include "panels/UnitSelectionAction.h"
#include "support/ChannelRows.h"
#include "views/UnitCheckBox.h"
#include "views/unitSelection.h"

#include <QComboBox>
#include <QSpinBox>
#include <QToolBar>
#include <QtTest>

namespace {

constexpr int Ch = 1;

template <typename W>
W *widgetOf(const QToolBar &bar, QAction *action)
{
    return qobject_cast<W *>(bar.widgetForAction(action));
}

QVariant raw(int column)
{
    return ChannelRows::get(Ch, column);
}

} // namespace

class TestSortToolBars : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { SpikeProxyModel::setFileAccess(nullptr); }
    void init()
    {
        ChannelRows::reset(2);
        ChannelConfigModel::instance()->slotRowChanged(Ch);
        ChannelRows::giveUnits(Ch, {0, 1, 2, 3});
        QCoreApplication::processEvents();
    }

    void widgetsToolBarWritesVisibilityAndPointSize()
    {
        MainWidgetToolBar bar;
        bar.createActions();
        const int actions = bar.actions().size();
        bar.createActions();
        QCOMPARE(bar.actions().size(), actions); // no second set
        QCOMPARE(actions, 5);                    // three actions, two separators
        bar.show();
        QVERIFY(QTest::qWaitForWindowExposed(&bar));

        auto *row = widgetOf<unitSelection>(bar, bar.unitsAction());
        QVERIFY(row);
        QCOMPARE(row->toolTip(), QStringLiteral("Show or Hide Units"));
        QTRY_COMPARE(row->toggles().size(), 3);
        UnitCheckBox *two = row->toggles().at(1);
        QCOMPARE(two->unit(), 2);
        QTest::mouseMove(two);
        QTest::mouseClick(two, Qt::LeftButton);
        ChannelConfigModel *m = ChannelConfigModel::instance();
        const QStringList visible = m->data(m->index(Ch, ColUnitsVisible), Qt::DisplayRole).toStringList();
        QVERIFY(!visible.contains(QStringLiteral("2")));
        QVERIFY(visible.contains(QStringLiteral("1")));
        QVERIFY(visible.contains(QStringLiteral("3")));

        auto *sizes = widgetOf<PointSizeSlider>(bar, bar.pointSizeAction());
        QVERIFY(sizes);
        const int other = (sizes->currentSelection() + 2) % 4;
        QSignalSpy pointSize(ConfigModel::instance(), &ConfigModel::pointSizeChanged);
        sizes->setCurrentSelection(other);
        QCOMPARE(ConfigModel::instance()->value(ConfigModel::PointSize).toInt(), other);
        QCOMPARE(pointSize.count(), 1);

        QVERIFY(bar.pcaAction()->widget());
        QCOMPARE(bar.pcaAction()->widget()->toolTip(), QStringLiteral("Update PCA for current channel"));
        QVERIFY(bar.pcaAction()->widget()->isCheckable());
    }

    void alignmentToolBarWritesTheChannel()
    {
        ChannelRows::set(Ch, ColSamplesPerWaveform, 32);
        AlignmentToolBar bar;
        bar.show();
        QVERIFY(QTest::qWaitForWindowExposed(&bar));
        auto *reference = widgetOf<QComboBox>(bar, bar.referenceAction());
        auto *shift = widgetOf<QSpinBox>(bar, bar.maxShiftAction());
        auto *mode = widgetOf<ModeSlider>(bar, bar.editModeAction());
        QVERIFY(reference && shift && mode && widgetOf<unitSelection>(bar, bar.unitsAction()));
        QCOMPARE(shift->maximum(), 32);

        reference->setCurrentIndex(2);
        QCOMPARE(raw(ColWaveformAlignment).toInt(), 2);
        shift->setValue(7);
        QCOMPARE(raw(ColMaxShift).toInt(), 7);
        mode->setProperty("currentSelection", QStringLiteral("Lines"));
        QCOMPARE(raw(ColEditMode).toInt(), 1);

        // Renewed features of 48 samples a waveform widen the shift's range.
        ChannelRows::set(Ch, ColSamplesPerWaveform, 48);
        emit ChannelConfigModel::instance()->featuresChanged(Ch);
        QCOMPARE(shift->maximum(), 48);
        QCOMPARE(shift->minimum(), 1);
        shift->setValue(48);
        QCOMPARE(raw(ColMaxShift).toInt(), 48);

        ChannelRows::set(Ch, ColUnitsAligned, QStringList{"1", "3", "x"});
        QCOMPARE(bar.getAlignUnits(), (QVector<int>{1, 3, 0}));
    }

    // A unit hidden in the widgets tool bar loses its alignment toggle and,
    // when it was aligned, its place among the aligned units, so that
    // alignment never uses a unit the user can neither see nor untick. The
    // visible units keep the unsorted unit 0, which has no toggle.
    void hidingAUnitRemovesItFromTheAlignedUnits_data()
    {
        QTest::addColumn<int>("hidden");
        QTest::addColumn<QStringList>("aligned");
        QTest::addColumn<int>("commits");
        QTest::newRow("aligned unit: written without it") << 3 << QStringList{"1"} << 1;
        QTest::newRow("unit not aligned: nothing written") << 2 << QStringList{"1", "3"} << 0;
    }
    void hidingAUnitRemovesItFromTheAlignedUnits()
    {
        QFETCH(int, hidden);
        QFETCH(QStringList, aligned);
        QFETCH(int, commits);
        ChannelRows::set(Ch, ColUnitsAligned, QStringList{"1", "3"});
        MainWidgetToolBar widgets;
        widgets.createActions();
        AlignmentToolBar alignment;
        widgets.show();
        alignment.show();
        QVERIFY(QTest::qWaitForWindowExposed(&widgets));
        QVERIFY(QTest::qWaitForWindowExposed(&alignment));
        auto *shown = widgetOf<unitSelection>(widgets, widgets.unitsAction());
        auto *aligning = widgetOf<unitSelection>(alignment, alignment.unitsAction());
        QVERIFY(shown && aligning);
        QTRY_COMPARE(shown->toggles().size(), 3);
        QTRY_COMPARE(aligning->toggles().size(), 3);
        QSignalSpy written(aligning, &unitSelection::selectionChanged);

        shown->toggles().at(hidden - 1)->click();
        QList<int> remaining{1, 2, 3};
        remaining.removeAll(hidden);
        // The alignment row hears of the visible units through a queued signal.
        QCoreApplication::processEvents();
        QCOMPARE(aligning->toggles().size(), 2);
        QList<int> toggled;
        for (const UnitCheckBox *toggle : aligning->toggles())
            toggled << toggle->unit();
        QCOMPARE(toggled, remaining);
        QCOMPARE(written.count(), commits);
        QCOMPARE(raw(ColUnitsAligned).toStringList(), aligned);

        QStringList visible{"0", "1", "2", "3"};
        visible.removeAll(QString::number(hidden));
        ChannelConfigModel *m = ChannelConfigModel::instance();
        QCOMPARE(m->data(m->index(Ch, ColUnitsVisible), Qt::DisplayRole).toStringList(), visible);
    }
};

QTEST_MAIN(TestSortToolBars)
#include "tst_sorttoolbars.moc"
