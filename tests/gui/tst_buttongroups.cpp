// The check-box group on the sort-feature mask, the check-radio group of the
// filter type and the radio group of the threshold type, against the model.
#include "tests/gui/support/ChannelModelFixture.h"

#include "model/ChannelConfigModel.h"
#include "panels/CheckBoxGroup.h"
#include "panels/CheckRadioGroup.h"
#include "panels/ColumnBinder.h"
#include "panels/RadioGroup.h"

#include <QCheckBox>
#include <QRadioButton>
#include <QVBoxLayout>
#include <QtTest>

namespace {

// Clicks 6 pixels in from the left edge at half height, close to where the indicator of a check
// box or radio button is drawn, instead of at the widget's centre.
void click(QAbstractButton *button)
{
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(6, button->height() / 2));
}

// Builds a tristate switch and three radio buttons tied to ColHpFilter through one
// CheckRadioGroup. Each test seeds the model rows before it builds the panel, so the assertions
// made right after show see the seeded values.
struct FilterPanel
{
    QWidget window;
    QCheckBox *useFilter;
    QRadioButton *butterworth, *chebyshev, *bessel;
    CheckRadioGroup *group;

    FilterPanel()
    {
        auto *layout = new QVBoxLayout(&window);
        useFilter = new QCheckBox(QStringLiteral("Use High Pass Filter"));
        // The box has to accept PartiallyChecked, because selected channels with different filters
        // show it in that state.
        useFilter->setTristate(true);
        butterworth = new QRadioButton(QStringLiteral("Butterworth"));
        chebyshev = new QRadioButton(QStringLiteral("Chebyshev1"));
        bessel = new QRadioButton(QStringLiteral("Bessel"));
        for (QWidget *w : {static_cast<QWidget *>(useFilter), static_cast<QWidget *>(butterworth),
                           static_cast<QWidget *>(chebyshev), static_cast<QWidget *>(bessel)})
            layout->addWidget(w);
        group = new CheckRadioGroup(&window, ColHpFilter);
        group->addButton(butterworth, QStringLiteral("Butterworth"));
        group->addButton(chebyshev, QStringLiteral("Chebyshev1"));
        group->addButton(bessel, QStringLiteral("Bessel"));
        // The tests show what the two names do. Checking the box from the off state commits
        // Butterworth. Unchecking it commits None. Checking it again restores the last radio
        // choice, Chebyshev1, and not Butterworth.
        group->setGroupCheckBox(useFilter, QStringLiteral("Butterworth"), QStringLiteral("None"));
        window.show();
    }
};

// Maps the stored integer through filterNames; an index outside the list gives an empty string.
QString filterOf(int row)
{
    return filterNames.value(ChannelModelFixture::raw(row, ColHpFilter).toInt());
}

} // namespace

class TestButtonGroups : public QObject
{
    Q_OBJECT
private slots:
    // Channel 0 (current) holds features {0, 1}, channel 1 {0, 2}: feature 0
    // shows checked, 1 and 2 partially checked. Checking feature 1 gives it
    // to both; channel 1 keeps its own feature 2.
    void checkBoxGroupSetsOneBitInEverySelectedChannel()
    {
        ChannelModelFixture::setUp(3, 0, {0, 1});
        // The masks are: channel 0 has bits 0 and 1, channel 1 has bits 0 and 2, and the
        // unselected channel 2 has bit 3 only.
        ChannelModelFixture::setRaw(0, ColSortFeatures, 0b011);
        ChannelModelFixture::setRaw(1, ColSortFeatures, 0b101);
        ChannelModelFixture::setRaw(2, ColSortFeatures, 0b1000);
        QWidget window;
        auto *layout = new QVBoxLayout(&window);
        QList<QCheckBox *> boxes;
        CheckBoxGroup group(&window, ColSortFeatures);
        // There are 17 boxes, one per bit from 1u << 0 to 1u << 16, and each box has its own
        // feature.
        for (int i = 0; i < 17; ++i) {
            boxes.append(new QCheckBox(featureNames.at(i)));
            layout->addWidget(boxes.last());
            group.addButton(boxes.last(), 1u << i);
        }
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QCOMPARE(boxes[0]->checkState(), Qt::Checked);
        QCOMPARE(boxes[1]->checkState(), Qt::PartiallyChecked);
        QCOMPARE(boxes[2]->checkState(), Qt::PartiallyChecked);
        QCOMPARE(boxes[3]->checkState(), Qt::Unchecked); // channel 2 is not selected

        // Feature 1 goes from partial to checked. Channel 0 keeps 0b011. Channel 1 becomes 0b101 |
        // 0b010 = 0b111. Channel 2 is not selected and is left at 0b1000.
        click(boxes[1]);
        QCOMPARE(ChannelModelFixture::raw(0, ColSortFeatures).toUInt(), 0b011u);
        QCOMPARE(ChannelModelFixture::raw(1, ColSortFeatures).toUInt(), 0b111u);
        QCOMPARE(ChannelModelFixture::raw(2, ColSortFeatures).toUInt(), 0b1000u);
        QCOMPARE(boxes[1]->checkState(), Qt::Checked);
        // Once every selected channel agrees, the box is no longer tristate, so the next click
        // goes straight to unchecked.
        QVERIFY(!boxes[1]->isTristate());

        // Unchecking feature 0 clears it everywhere in the selection.
        click(boxes[0]);
        // Bit 0 is cleared in both selected channels: 0b011 becomes 0b010 and 0b111 becomes 0b110.
        QCOMPARE(ChannelModelFixture::raw(0, ColSortFeatures).toUInt(), 0b010u);
        QCOMPARE(ChannelModelFixture::raw(1, ColSortFeatures).toUInt(), 0b110u);

        // A list of other than two entries leaves the boxes as they are.
        group.setCurrentSelection({7u});
        // These are the states left by the two clicks. If {7u} had been applied, boxes 0 to 2
        // would all be checked.
        QCOMPARE(boxes[0]->checkState(), Qt::Unchecked);
        QCOMPARE(boxes[1]->checkState(), Qt::Checked);
    }

    void checkRadioGroupSwitchesOffAndBackOn()
    {
        ChannelModelFixture::setUp(1, 0, {0});
        ChannelModelFixture::setRaw(0, ColHpFilter, 0); // None
        FilterPanel panel;
        QVERIFY(QTest::qWaitForWindowExposed(&panel.window));
        // The off value gives an unchecked box and disabled radio buttons.
        QCOMPARE(panel.useFilter->checkState(), Qt::Unchecked);
        QVERIFY(!panel.butterworth->isEnabled());

        click(panel.useFilter);
        QCOMPARE(filterOf(0), QStringLiteral("Butterworth"));
        QVERIFY(panel.butterworth->isEnabled());
        QVERIFY(panel.butterworth->isChecked());

        click(panel.chebyshev);
        QCOMPARE(filterOf(0), QStringLiteral("Chebyshev1"));
        // Turning the filter off writes None and disables the radio buttons. The next check brings
        // back Chebyshev1, not the default.
        click(panel.useFilter);
        QCOMPARE(filterOf(0), QStringLiteral("None"));
        QVERIFY(!panel.chebyshev->isEnabled());
        click(panel.useFilter);
        QCOMPARE(filterOf(0), QStringLiteral("Chebyshev1"));
        QVERIFY(panel.chebyshev->isChecked());

        // Clicking the checked button commits nothing.
        QSignalSpy commits(panel.group, &CheckRadioGroup::selectionChanged);
        click(panel.chebyshev);
        QCOMPARE(commits.count(), 0);

        // A name that is neither a button nor the off value changes nothing.
        panel.group->setCurrentSelection(QStringLiteral("Elliptic"));
        // The group keeps reporting the last committed name.
        QCOMPARE(panel.group->currentSelection(), QStringLiteral("Chebyshev1"));
        QVERIFY(panel.chebyshev->isChecked());
    }

    void checkRadioGroupBlankCommitsLastValueToSelection()
    {
        ChannelModelFixture::setUp(2, 0, {0, 1});
        // Two different stored filter values put the selection in disagreement. The box shows
        // partial, and no radio button is checked or enabled.
        ChannelModelFixture::setRaw(0, ColHpFilter, 2);
        ChannelModelFixture::setRaw(1, ColHpFilter, 3);
        FilterPanel panel;
        QVERIFY(QTest::qWaitForWindowExposed(&panel.window));
        QCOMPARE(panel.useFilter->checkState(), Qt::PartiallyChecked);
        for (QRadioButton *b : {panel.butterworth, panel.chebyshev, panel.bessel}) {
            QVERIFY(!b->isChecked());
            QVERIFY(!b->isEnabled());
        }
        // From the partial state, one click writes Butterworth to both selected channels and fully
        // checks the box.
        click(panel.useFilter);
        QCOMPARE(filterOf(0), QStringLiteral("Butterworth"));
        QCOMPARE(filterOf(1), QStringLiteral("Butterworth"));
        QCOMPARE(panel.useFilter->checkState(), Qt::Checked);
        QVERIFY(panel.butterworth->isChecked());
    }

    void radioGroup()
    {
        // Both channels are selected, so a commit reaches each of them.
        ChannelModelFixture::setUp(2, 0, {0, 1});
        QWidget window;
        auto *layout = new QVBoxLayout(&window);
        RadioGroup group(&window, ColThreshold);
        QMap<QString, QRadioButton *> buttons;
        for (const QString &name : {QStringLiteral("Single"), QStringLiteral("Dual"), QStringLiteral("NoiseRMS"),
                                    QStringLiteral("Energy")}) {
            buttons.insert(name, new QRadioButton(name));
            layout->addWidget(buttons.value(name));
            group.addButton(buttons.value(name), name);
        }
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // With the freshly seeded rows, Single is the shown threshold type.
        QVERIFY(buttons.value(QStringLiteral("Single"))->isChecked());

        QSignalSpy commits(&group, &RadioGroup::selectionChanged);
        // Clicking the button that is already checked commits nothing.
        click(buttons.value(QStringLiteral("Single")));
        QCOMPARE(commits.count(), 0);
        click(buttons.value(QStringLiteral("Dual")));
        QCOMPARE(ChannelModelFixture::shown(0, ColThreshold).toString(), QStringLiteral("Dual"));
        // The display value of channel 0 is the name, and the raw value of channel 1 is the index
        // 1. This shows that one click wrote both selected channels.
        QCOMPARE(ChannelModelFixture::raw(1, ColThreshold).toInt(), 1);

        // A name without a button, and a blank selection, check no button.
        group.setCurrentSelection(QStringLiteral("None"));
        for (QRadioButton *b : buttons)
            QVERIFY(!b->isChecked());
        // Channel 1 now stores 2 while channel 0 stores 1. The selection reads blank and no button
        // stays checked.
        ChannelModelFixture::setRaw(1, ColThreshold, 2);
        QCOMPARE(group.currentSelection(), QString());
        for (QRadioButton *b : buttons)
            QVERIFY(!b->isChecked());

        // Energy is enabled, and Single is turned off, which checks that the other buttons are
        // disabled.
        group.setButtonEnabledExclusive(buttons.value(QStringLiteral("Energy")), true);
        QVERIFY(buttons.value(QStringLiteral("Energy"))->isEnabled());
        QVERIFY(!buttons.value(QStringLiteral("Single"))->isEnabled());
    }
};

QTEST_MAIN(TestButtonGroups)
#include "tst_buttongroups.moc"
