// The single-value bound editors and their binder against the real channel
// model: blank state, commits to the selection, the current channel's
// change, the commit rules of blank editors and decimal text in a German locale.
#include "tests/gui/support/ChannelModelFixture.h"

#include "model/ChannelConfigModel.h"
#include "panels/CheckBoxBlank.h"
#include "panels/ColumnBinder.h"
#include "panels/DoubleSpinBoxBlank.h"
#include "panels/SpinBoxBlank.h"

#include <QLineEdit>
#include <QtTest>

class TestBoundEditors : public QObject
{
    Q_OBJECT
private slots:
    // Restores the C locale after each test, since decimalCommitsInCLocale switches the default to
    // German.
    void cleanup() { QLocale::setDefault(QLocale::c()); }

    void spinBoxBlankTypingCommitsToEverySelectedChannel()
    {
        // Three channels, with channel 0 current and channels 0 and 1 selected.
        ChannelModelFixture::setUp(3, 0, {0, 1});
        ChannelModelFixture::setRaw(0, ColHpOrder, 2);
        ChannelModelFixture::setRaw(1, ColHpOrder, 4);
        // Channel 2 stays outside the selection, to show that the commit does not reach it.
        ChannelModelFixture::setRaw(2, ColHpOrder, 6);
        QWidget window;
        auto *box = new SpinBoxBlank(&window);
        box->setRange(1, 12);
        box->bindColumn(ColHpOrder);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // The selected channels disagree (2 and 4), so the box shows blank text.
        QCOMPARE(box->text(), QString());
        QCOMPARE(box->currentSelection(), QString());

        box->setFocus();
        // Selects the blank text so the typed "9" replaces it.
        QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(box, QStringLiteral("9"));
        // Typing commits at once, without Return, to each selected channel.
        QCOMPARE(ChannelModelFixture::raw(0, ColHpOrder).toInt(), 9);
        QCOMPARE(ChannelModelFixture::raw(1, ColHpOrder).toInt(), 9);
        QCOMPARE(ChannelModelFixture::raw(2, ColHpOrder).toInt(), 6); // not selected
        QCOMPARE(box->text(), QStringLiteral("9"));
    }

    // Leaving a blank box, or clicking into it, must not write the box's
    // stale value over every selected channel's own value.
    void blankBoxFocusChangeWritesNothing()
    {
        ChannelModelFixture::setUp(2, 0, {0, 1});
        ChannelModelFixture::setRaw(0, ColSeWidth, 3);
        ChannelModelFixture::setRaw(1, ColSeWidth, 7);
        QWidget window;
        auto *box = new SpinBoxBlank(&window);
        auto *other = new QLineEdit(&window);
        other->move(0, 40);
        box->bindColumn(ColSeWidth);
        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        // Counts commits, to show that clicks and focus changes send none.
        QSignalSpy commits(box, &SpinBoxBlank::selectionChanged);

        QTest::mouseClick(box, Qt::LeftButton);
        box->setFocus();
        other->setFocus();
        QTRY_VERIFY(other->hasFocus());
        QCOMPARE(commits.count(), 0);
        QCOMPARE(ChannelModelFixture::raw(0, ColSeWidth).toInt(), 3);
        QCOMPARE(ChannelModelFixture::raw(1, ColSeWidth).toInt(), 7);
        QCOMPARE(box->text(), QString()); // still blank

        // Stepping is a real edit: it commits to both.
        box->setFocus();
        QTest::keyClick(box, Qt::Key_Up);
        // A step from blank writes one value to both channels, so afterwards they are equal.
        QCOMPARE(ChannelModelFixture::raw(0, ColSeWidth).toInt(), ChannelModelFixture::raw(1, ColSeWidth).toInt());
        QVERIFY(!box->text().isEmpty());
    }

    // A change of the current channel shows the new channel's value and
    // never writes, for each kind of single-value editor.
    void currentChannelChangeNeverWrites()
    {
        ChannelModelFixture::setUp(2, 0, {0});
        ChannelModelFixture::setRaw(0, ColCutoffFreq, 100);
        ChannelModelFixture::setRaw(1, ColCutoffFreq, 200);
        ChannelModelFixture::setRaw(0, ColRmsMult, 2.5);
        ChannelModelFixture::setRaw(1, ColRmsMult, 4.25);
        ChannelModelFixture::setRaw(0, ColSymetrical, true);
        ChannelModelFixture::setRaw(1, ColSymetrical, false);
        QWidget window;
        auto *spin = new SpinBoxBlank(&window);
        spin->setRange(1, 15000);
        auto *dbl = new DoubleSpinBoxBlank(&window);
        dbl->setRange(-10, 10);
        auto *check = new CheckBoxBlank(&window);
        spin->bindColumn(ColCutoffFreq);
        dbl->bindColumn(ColRmsMult);
        check->bindColumn(ColSymetrical);
        // Each editor shows the current channel 0's value.
        QCOMPARE(spin->value(), 100);
        QCOMPARE(dbl->value(), 2.5);
        QVERIFY(check->isChecked());

        QSignalSpy spinCommits(spin, &SpinBoxBlank::selectionChanged);
        QSignalSpy dblCommits(dbl, &DoubleSpinBoxBlank::selectionChanged);
        QSignalSpy checkCommits(check, &CheckBoxBlank::selectionChanged);
        // Making channel 1 current reloads the editors from channel 1.
        ChannelModelFixture::clickRow(1);
        QCOMPARE(spin->value(), 200);
        QCOMPARE(dbl->value(), 4.25);
        QVERIFY(!check->isChecked());
        // Reloading the editors sends no commit from any of them.
        QCOMPARE(spinCommits.count() + dblCommits.count() + checkCommits.count(), 0);
        QCOMPARE(ChannelModelFixture::raw(0, ColCutoffFreq).toInt(), 100);
        QCOMPARE(ChannelModelFixture::raw(0, ColRmsMult).toDouble(), 2.5);
        // The check box values are stored as 1 and 0 and stay as they were.
        QCOMPARE(ChannelModelFixture::raw(0, ColSymetrical).toInt(), 1);
        QCOMPARE(ChannelModelFixture::raw(1, ColSymetrical).toInt(), 0);
    }

    // Outside the selection-wide set, or on a current channel that is not
    // selected, an edit reaches the current channel only.
    void writesCurrentChannelOnly_data()
    {
        QTest::addColumn<int>("column");
        QTest::addColumn<QList<int>>("selected");
        // Even with both channels selected, the current channel 0 alone changes.
        QTest::newRow("column outside the selection-wide set") << int(ColMaxShift) << QList<int>{0, 1};
        // The model alone would write the selected channel 1 instead of the
        // channel the editor shows.
        QTest::newRow("current channel not selected") << int(ColHpOrder) << QList<int>{1};
    }
    void writesCurrentChannelOnly()
    {
        QFETCH(int, column);
        QFETCH(QList<int>, selected);
        ChannelModelFixture::setUp(2, 0, selected);
        // Both channels start at 2, so a write to the wrong one would show up as a 3.
        ChannelModelFixture::setRaw(0, column, 2);
        ChannelModelFixture::setRaw(1, column, 2);
        SpinBoxBlank box;
        box.setRange(0, 20);
        box.bindColumn(column);
        QCOMPARE(box.value(), 2);
        box.show();
        box.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&box));
        box.setFocus();
        QTest::keyClick(&box, Qt::Key_Up);
        // The up arrow steps 2 to 3 on channel 0 only.
        QCOMPARE(ChannelModelFixture::raw(0, column).toInt(), 3);
        QCOMPARE(ChannelModelFixture::raw(1, column).toInt(), 2);
    }

    // Under a German locale the box shows "4,00"; the model must still get 4.
    void decimalCommitsInCLocale()
    {
        // The German locale writes decimals with a comma, so the box shows "3,75".
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        ChannelModelFixture::setUp(2, 0, {0, 1});
        ChannelModelFixture::setRaw(0, ColRmsMult, 3.75);
        ChannelModelFixture::setRaw(1, ColRmsMult, 3.75);
        DoubleSpinBoxBlank box;
        box.setRange(-10, 10);
        // A 0.25 step takes 3.75 exactly to 4.
        box.setSingleStep(0.25);
        box.bindColumn(ColRmsMult);
        box.show();
        box.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&box));
        QCOMPARE(box.text(), QStringLiteral("3,75"));
        QSignalSpy commits(&box, &DoubleSpinBoxBlank::selectionChanged);

        box.setFocus();
        QTest::keyClick(&box, Qt::Key_Up);
        // The committed text uses a dot, whatever the locale.
        QCOMPARE(commits.last().at(0).toString(), QStringLiteral("4.00"));
        QCOMPARE(ChannelModelFixture::raw(0, ColRmsMult).toDouble(), 4.0);
        QCOMPARE(ChannelModelFixture::raw(1, ColRmsMult).toDouble(), 4.0);

        // Selects all the text, types German decimal text and commits it with Return.
        QTest::keyClick(&box, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(&box, QStringLiteral("0,5"));
        QTest::keyClick(&box, Qt::Key_Return);
        QCOMPARE(commits.last().at(0).toString(), QStringLiteral("0.5")); // "g", six digits
        QCOMPARE(ChannelModelFixture::raw(0, ColRmsMult).toDouble(), 0.5);
        QCOMPARE(ChannelModelFixture::raw(1, ColRmsMult).toDouble(), 0.5);
    }

    void checkBoxBlankClickCommitsTrueToSelection()
    {
        ChannelModelFixture::setUp(2, 0, {0, 1});
        ChannelModelFixture::setRaw(0, ColSymetrical, true);
        ChannelModelFixture::setRaw(1, ColSymetrical, false);
        CheckBoxBlank box;
        box.bindColumn(ColSymetrical);
        // The channels disagree (true and false), so the box starts tristate and partially
        // checked.
        QVERIFY(box.isTristate());
        QCOMPARE(box.checkState(), Qt::PartiallyChecked);
        box.show();
        box.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&box));
        // Clicks near the left edge, half way down, on the indicator.
        QTest::mouseClick(&box, Qt::LeftButton, {}, QPoint(6, box.height() / 2));
        // From partially checked, one click commits true to both channels.
        QCOMPARE(ChannelModelFixture::raw(0, ColSymetrical).toInt(), 1);
        QCOMPARE(ChannelModelFixture::raw(1, ColSymetrical).toInt(), 1);
        // Once the channels agree, the box is no longer tristate.
        QVERIFY(!box.isTristate());
        QCOMPARE(box.checkState(), Qt::Checked);
    }

    // The binder refuses what the model would misread and follows writes
    // made by anyone else without committing back.
    void binderRules_data()
    {
        QTest::addColumn<int>("column");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<bool>("committable");
        QTest::newRow("blank text") << int(ColHpOrder) << QVariant(QString()) << false;
        QTest::newRow("German decimal text") << int(ColRmsMult) << QVariant(QStringLiteral("0,50")) << false;
        QTest::newRow("C decimal text") << int(ColRmsMult) << QVariant(QStringLiteral("0.50")) << true;
        // "Triple" is not in this column's value list.
        QTest::newRow("name outside the value list") << int(ColThreshold) << QVariant(QStringLiteral("Triple"))
                                                      << false;
        QTest::newRow("enumerated name") << int(ColThreshold) << QVariant(QStringLiteral("Dual")) << true;
    }
    void binderRules()
    {
        QFETCH(int, column);
        QFETCH(QVariant, value);
        QFETCH(bool, committable);
        ChannelModelFixture::setUp(1, 0, {0});
        SpinBoxBlank box;
        box.bindColumn(column);
        // isCommittable and commitValue must agree for every row.
        QCOMPARE(box.binder()->isCommittable(value), committable);
        const QVariant before = ChannelModelFixture::raw(0, column);
        QCOMPARE(box.binder()->commitValue(value), committable);
        // A refused commit leaves the model value unchanged.
        if (!committable)
            QCOMPARE(ChannelModelFixture::raw(0, column), before);
    }

    void binderFollowsOtherWritersWithoutCommitting()
    {
        ChannelModelFixture::setUp(2, 0, {0, 1});
        SpinBoxBlank box;
        box.setRange(0, 1000);
        box.bindColumn(ColSeWidth);
        QSignalSpy commits(&box, &SpinBoxBlank::selectionChanged);
        ChannelConfigModel *m = ChannelConfigModel::instance();
        // Writes through the model directly, as another editor would. The box follows and shows
        // 17.
        m->setData(m->index(0, ColSeWidth), QStringLiteral("17"), Qt::EditRole);
        QCOMPARE(box.value(), 17);
        // One channel changed alone: the selection disagrees, the box goes blank.
        ChannelModelFixture::setRaw(1, ColSeWidth, 5);
        QCOMPARE(box.text(), QString());
        QVERIFY(box.binder()->isBlank());
        // Leaving the selection leaves the current channel's own value.
        QList<int> none, deselected{1};
        // Deselecting channel 1 leaves channel 0 alone in the selection, so the box shows 17
        // again.
        m->slotSelectionChanged(none, deselected);
        QCOMPARE(box.text(), QStringLiteral("17"));
        // None of the changes made by other writers produced a commit.
        QCOMPARE(commits.count(), 0);
    }
};

QTEST_MAIN(TestBoundEditors)
#include "tst_boundeditors.moc"
