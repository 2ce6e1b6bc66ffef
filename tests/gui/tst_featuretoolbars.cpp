// The feature axis tool bars: each control writes its column of the current
// channel, the combo boxes carry the axis colours and tips, and "Select
// Clusters" is offered only while the channel sorts with k-means.
#include "app/Feature2DToolBar.h"
#include "app/Feature3DToolBar.h"
#include "app/ToolbarWidgetAction.h"
#include "model/ChannelConfigModel.h"
#include "panels/ComboWidgetAction.h"
#include "panels/ModeSlider.h"
#include "panels/ModeWidgetAction.h"
#include "tests/gui/support/ChannelModelFixture.h"
#include "tests/gui/support/GuiTestMain.h"
#include "tests/gui/support/Screenshot.h"

#include <QComboBox>
#include <QVBoxLayout>
#include <QtTest>

namespace {

// Returns the widget the tool bar made for the action, or null when that widget is not a
// QComboBox, so callers check the result before using it.
QComboBox *comboOf(QToolBar &bar, QAction *action)
{
    return qobject_cast<QComboBox *>(bar.widgetForAction(action));
}

} // namespace

class TestFeatureToolBars : public QObject
{
    Q_OBJECT
private slots:
    // Runs before every test function, so each one starts from a freshly reset channel model; the
    // tests below read and write rows 0 and 1 of it.
    void init() { ChannelModelFixture::reset(2); }

    // Each row names the bar (threeD), the axis index into that bar's actions, the model column
    // the combo must write, and the tooltip and style sheet the combo must carry; the 2-D rows
    // stop at axis 1 because the 2-D bar has only x and y.
    void axisCombosWriteTheirColumns_data()
    {
        QTest::addColumn<bool>("threeD");
        QTest::addColumn<int>("axis");
        QTest::addColumn<int>("column");
        QTest::addColumn<QString>("tip");
        QTest::addColumn<QString>("colour");
        QTest::newRow("2-D x") << false << 0 << int(ColTwoDX) << "x-axis" << "color: red;";
        QTest::newRow("2-D y") << false << 1 << int(ColTwoDY) << "y-axis" << "color: green;";
        QTest::newRow("3-D x") << true << 0 << int(ColThreeDX) << "x-axis" << "color: red;";
        QTest::newRow("3-D y") << true << 1 << int(ColThreeDY) << "y-axis" << "color: green;";
        QTest::newRow("3-D z") << true << 2 << int(ColThreeDZ) << "z-axis" << "color: blue;";
    }
    void axisCombosWriteTheirColumns()
    {
        QFETCH(bool, threeD);
        QFETCH(int, axis);
        QFETCH(int, column);
        QFETCH(QString, tip);
        QFETCH(QString, colour);
        Feature2DToolBar bar2;
        Feature3DToolBar bar3;
        // The cast gives both branches of the conditional the common type QToolBar&; both bars are
        // built, but only the chosen one is inspected.
        QToolBar &bar = threeD ? static_cast<QToolBar &>(bar3) : bar2;
        QAction *action = threeD ? QList<QAction *>{bar3.xAxisAction(), bar3.yAxisAction(), bar3.zAxisAction()}[axis]
                                 : QList<QAction *>{bar2.xAxisAction(), bar2.yAxisAction()}[axis];
        QComboBox *box = comboOf(bar, action);
        QVERIFY(box);
        // The combo index is the feature number itself: item FeatureTime reads Time, and choosing
        // index FeatureArea below stores FeatureArea in the model.
        QCOMPARE(box->count(), 18);
        QCOMPARE(box->itemText(FeatureTime), QStringLiteral("Time"));
        QCOMPARE(box->toolTip(), tip);
        QCOMPARE(box->styleSheet(), colour);

        // The spy is made after the checks and just before the change, so a count of 1 means one
        // axis signal for one choice.
        QSignalSpy axes(ChannelConfigModel::instance(),
                        threeD ? &ChannelConfigModel::threeDAxisChanged : &ChannelConfigModel::twoDAxisChanged);
        box->setCurrentIndex(FeatureArea);
        QCOMPARE(ChannelModelFixture::raw(0, column).toInt(), int(FeatureArea));
        // Row 1 must not hold FeatureArea afterwards, so the write reached row 0 only.
        QCOMPARE(ChannelModelFixture::raw(1, column).toInt() == int(FeatureArea), false);
        QCOMPARE(axes.count(), 1);
        // The box follows the model.
        ChannelModelFixture::setRaw(0, column, int(FeatureTime));
        QTRY_COMPARE(box->currentIndex(), int(FeatureTime));
    }

    void editStateWritesItsColumn()
    {
        Feature3DToolBar bar;
        auto *slider = qobject_cast<ModeSlider *>(bar.widgetForAction(bar.editStateAction()));
        QVERIFY(slider);
        QCOMPARE(slider->values(), (QStringList{QStringLiteral("Rotate"), QStringLiteral("Edit"),
                                                QStringLiteral("Clusters")}));
        // The sort method is set to k-means first, since Clusters is offered only then (see
        // clustersOnlyWithKmeans); processEvents lets the slider take that in before it is used.
        ChannelModelFixture::setRaw(0, ColSortMethod, int(SortKmeans));
        QCoreApplication::processEvents();
        slider->setCurrentSelection(QStringLiteral("Edit"));
        // Emitting selectionChanged by hand is what drives the write here; each choice is then
        // read back from ColThreeDEditState.
        emit slider->selectionChanged(QStringLiteral("Edit"));
        QCOMPARE(ChannelModelFixture::raw(0, ColThreeDEditState).toInt(), int(GLEdit));
        slider->setCurrentSelection(QStringLiteral("Clusters"));
        emit slider->selectionChanged(QStringLiteral("Clusters"));
        QCOMPARE(ChannelModelFixture::raw(0, ColThreeDEditState).toInt(), int(GLClusters));
    }

    void clustersOnlyWithKmeans()
    {
        // Channel 0 uses another method and channel 1 k-means before the bar exists, so the bar's
        // first state comes from channel 0: Clusters starts disabled while Edit stays enabled.
        ChannelModelFixture::setRaw(0, ColSortMethod, int(SortTDistributionEM));
        ChannelModelFixture::setRaw(1, ColSortMethod, int(SortKmeans));
        Feature3DToolBar bar;
        auto *slider = qobject_cast<ModeSlider *>(bar.widgetForAction(bar.editStateAction()));
        QVERIFY(slider);
        QVERIFY(!slider->isOptionEnabled(GLClusters));
        QVERIFY(slider->isOptionEnabled(GLEdit));
        // Switching the method enables it at once, through the edit-state signal.
        ChannelModelFixture::setRaw(0, ColSortMethod, int(SortKmeans));
        QTRY_VERIFY(slider->isOptionEnabled(GLClusters));
        // Channel 0 is left in the Clusters state before channel 1 becomes current.
        ChannelModelFixture::setRaw(0, ColThreeDEditState, int(GLClusters));
        // A channel that does not sort with k-means disables it again, even
        // though the previous channel was in the Clusters state.
        ChannelModelFixture::setRaw(1, ColSortMethod, int(SortValleySeeking));
        ChannelModelFixture::makeCurrent(1);
        QTRY_VERIFY(!slider->isOptionEnabled(GLClusters));
    }

    void resetButtonPresses()
    {
        Feature3DToolBar bar;
        // The bar is shown and exposed so the simulated click reaches a visible button.
        bar.show();
        QVERIFY(QTest::qWaitForWindowExposed(&bar));
        QSignalSpy pressed(bar.resetAction(), &ToolbarWidgetAction::pressed);
        QWidget *button = bar.widgetForAction(bar.resetAction());
        QVERIFY(button);
        QCOMPARE(button->toolTip(), QStringLiteral("Reset Rotation"));
        QTest::mouseClick(button, Qt::LeftButton);
        QCOMPARE(pressed.count(), 1);
    }

    void screenshots()
    {
        // The holder owns both bars and the layout through parenting, so they are deleted with it
        // at the end of the test.
        QWidget holder;
        auto *layout = new QVBoxLayout(&holder);
        auto *bar2 = new Feature2DToolBar(&holder);
        auto *bar3 = new Feature3DToolBar(&holder);
        layout->addWidget(bar2);
        layout->addWidget(bar3);
        holder.resize(520, 110);
        holder.show();
        QVERIFY(QTest::qWaitForWindowExposed(&holder));
        GuiTest::saveScreenshot(&holder, QStringLiteral("featuretoolbars"));
    }
};

KIVO_GUI_TEST_MAIN(TestFeatureToolBars)
#include "tst_featuretoolbars.moc"
