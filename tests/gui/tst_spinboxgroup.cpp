// The spin box group: unit conversions, commits in model units, deferred
// commits, the blank state, and the stored value as the reference that
// clicks, focus changes and range changes never rewrite nor clamp.
#include "tests/gui/support/ChannelModelFixture.h"

#include "model/ChannelConfigModel.h"
#include "panels/SpinBoxGroup.h"

#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QSpinBox>
#include <QVBoxLayout>
#include <QtTest>

namespace {

// The three threshold boxes of one row of the detection panel.
struct ThresholdBoxes
{
    // The window owns the layout, the boxes and the group, so all of them go with the struct.
    QWidget window;
    QDoubleSpinBox *microVolts;
    QSpinBox *counts;
    QDoubleSpinBox *percent;
    // elsewhere is outside the group and only takes focus away from the boxes.
    QLineEdit *elsewhere;
    SpinBoxGroup *group;

    // column is the model column that every box of the group shows and writes.
    explicit ThresholdBoxes(int column)
    {
        auto *layout = new QVBoxLayout(&window);
        microVolts = new QDoubleSpinBox;
        microVolts->setRange(-8191, 8191);
        counts = new QSpinBox;
        counts->setRange(-32764, 32764);
        percent = new QDoubleSpinBox;
        percent->setRange(-100, 100);
        elsewhere = new QLineEdit;
        // The casts give the initializer list a single element type, QWidget *.
        for (QWidget *w : {static_cast<QWidget *>(microVolts), static_cast<QWidget *>(counts),
                           static_cast<QWidget *>(percent), static_cast<QWidget *>(elsewhere)})
            layout->addWidget(w);
        group = new SpinBoxGroup(&window, column);
        // 0.25 scales counts to the microvolts box: 300 counts show as 75.
        group->addSpinBox(microVolts, SpinBoxScale::ScaleFactor, 0.25);
        group->addSpinBox(counts, SpinBoxScale::ScaleRaw);
        // The percent box shows counts relative to 8191: 300 counts show as 300 / 8191 × 100 =
        // 3.66.
        group->addSpinBox(percent, SpinBoxScale::ScalePercent, 8191);
        window.show();
        // The window must be active for setFocus and the key clicks to reach the boxes; each test
        // waits for this with qWaitForWindowActive.
        window.activateWindow();
    }
};

} // namespace

class TestSpinBoxGroup : public QObject
{
    Q_OBJECT
private slots:
    // threshold_clicksNeverDrift sets a German default locale, so each test puts back the C locale
    // afterwards.
    void cleanup() { QLocale::setDefault(QLocale::c()); }

    void conversions_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<double>("factor");
        QTest::addColumn<double>("rate");
        QTest::addColumn<double>("model");
        QTest::addColumn<double>("display");
        QTest::addColumn<bool>("invertible");
        QTest::newRow("counts") << int(SpinBoxScale::ScaleRaw) << 1.0 << 0.0 << 300.0 << 300.0 << true;
        // 300 counts × 0.25 = 75 microvolts, and 75 / 0.25 gives back 300.
        QTest::newRow("microvolts") << int(SpinBoxScale::ScaleFactor) << 0.25 << 0.0 << 300.0 << 75.0 << true;
        QTest::newRow("percent of 8191") << int(SpinBoxScale::ScalePercent) << 8191.0 << 0.0 << 8191.0 << 100.0 << true;
        // 1600 µs × 1e-6 × 30000 samples per second = 48 samples, and 48 / (1e-6 × 30000) = 1600.
        QTest::newRow("samples at 30 kHz") << int(SpinBoxScale::ScaleSamples) << 1e-6 << 30000.0 << 1600.0 << 48.0
                                           << true;
        // With a rate of 0 the display is 0 and toModel reports failure, since it would have to
        // divide by zero.
        QTest::newRow("samples at rate 0") << int(SpinBoxScale::ScaleSamples) << 1e-6 << 0.0 << 1600.0 << 0.0 << false;
        // A factor of 0 likewise shows 0 and cannot be inverted.
        QTest::newRow("factor 0") << int(SpinBoxScale::ScaleFactor) << 0.0 << 0.0 << 300.0 << 0.0 << false;
    }
    void conversions()
    {
        QFETCH(int, kind);
        QFETCH(double, factor);
        QFETCH(double, rate);
        QFETCH(double, model);
        QFETCH(double, display);
        QFETCH(bool, invertible);
        SpinBoxScale scale;
        scale.kind = kind;
        scale.factor = factor;
        // The -1 sentinel makes a call that never writes the output show up as a mismatch.
        double shown = -1;
        scale.toDisplay(model, rate, &shown);
        QCOMPARE(shown, display);
        double back = -1;
        // toModel returns whether the conversion succeeded; back is compared only when it did.
        QCOMPARE(scale.toModel(display, rate, &back), invertible);
        if (invertible)
            QCOMPARE(back, model);
    }

    void threshold_showsAndCommitsInCounts()
    {
        // Both channels are in the selection passed as the last argument, and both hold 300, so
        // the boxes show a value instead of blanks.
        ChannelModelFixture::setUp(2, 0, {0, 1});
        ChannelModelFixture::setRaw(0, ColT1, 300);
        ChannelModelFixture::setRaw(1, ColT1, 300);
        ThresholdBoxes boxes(ColT1);
        QVERIFY(QTest::qWaitForWindowActive(&boxes.window));
        QCOMPARE(boxes.counts->value(), 300);
        QCOMPARE(boxes.microVolts->value(), 75.0);
        QCOMPARE(boxes.percent->text(), QStringLiteral("3.66"));

        boxes.microVolts->setFocus();
        // Ctrl+A selects the whole text so that the typed digits replace it.
        QTest::keyClick(boxes.microVolts, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(boxes.microVolts, QStringLiteral("100"));
        // Without Return, after only the typing, 100 µV / 0.25 = 400 counts is already stored, on
        // both selected channels.
        QCOMPARE(ChannelModelFixture::raw(0, ColT1).toLongLong(), 400);
        QCOMPARE(ChannelModelFixture::raw(1, ColT1).toLongLong(), 400);
        QCOMPARE(boxes.counts->value(), 400);
        // 400 / 8191 × 100 = 4.883, shown as 4.88.
        QCOMPARE(boxes.percent->text(), QStringLiteral("4.88"));
    }

    // 301 counts reads 75.25 uV and 3.67 %; 3.67 % of 8191 is 300.6 counts,
    // which a round trip would store as 300. Clicks and focus changes must
    // leave the stored value alone, in any locale.
    void threshold_clicksNeverDrift_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::newRow("C") << QStringLiteral("C");
        // In de_DE the box shows "3,67" with a comma, which the group must read without drifting
        // the stored value.
        QTest::newRow("German") << QStringLiteral("de_DE");
    }
    void threshold_clicksNeverDrift()
    {
        QFETCH(QString, locale);
        // The locale is set before the boxes are built so that they format and parse in it.
        QLocale::setDefault(QLocale(locale));
        ChannelModelFixture::setUp(1, 0, {0});
        ChannelModelFixture::setRaw(0, ColT1, 301);
        ThresholdBoxes boxes(ColT1);
        QVERIFY(QTest::qWaitForWindowActive(&boxes.window));
        // This test counts selectionChanged emissions as commits.
        QSignalSpy commits(boxes.group, &SpinBoxGroup::selectionChanged);
        for (QAbstractSpinBox *box : {static_cast<QAbstractSpinBox *>(boxes.percent),
                                      static_cast<QAbstractSpinBox *>(boxes.microVolts),
                                      static_cast<QAbstractSpinBox *>(boxes.counts)}) {
            // The click lands inside the text area, and focus then moves in and out of each box in
            // turn.
            QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(5, box->height() / 2));
            box->setFocus();
            boxes.elsewhere->setFocus();
        }
        // No commit was sent, the stored 301 is intact, and the counts box still shows 301.
        QCOMPARE(commits.count(), 0);
        QCOMPARE(ChannelModelFixture::raw(0, ColT1).toLongLong(), 301);
        QCOMPARE(boxes.counts->value(), 301);

        // A real edit in a German locale still reaches the model in counts.
        boxes.microVolts->setFocus();
        // One step up adds 1 to 75.25 µV; 76.25 / 0.25 = 305 counts.
        QTest::keyClick(boxes.microVolts, Qt::Key_Up);
        QCOMPARE(ChannelModelFixture::raw(0, ColT1).toLongLong(), 305);
    }

    void blank_pressRefillsWithoutWriting()
    {
        ChannelModelFixture::setUp(2, 0, {0, 1});
        ChannelModelFixture::setRaw(0, ColT1, 300);
        // The two selected channels differ (300 and 500), so every box is blank.
        ChannelModelFixture::setRaw(1, ColT1, 500);
        ThresholdBoxes boxes(ColT1);
        QVERIFY(QTest::qWaitForWindowActive(&boxes.window));
        QCOMPARE(boxes.counts->text(), QString());
        QCOMPARE(boxes.microVolts->text(), QString());
        QCOMPARE(boxes.percent->text(), QString());

        // A press into the blank percent box fills all three boxes for editing, yet writes
        // nothing.
        QTest::mouseClick(boxes.percent, Qt::LeftButton, {}, QPoint(5, 5));
        QVERIFY(!boxes.counts->text().isEmpty());
        boxes.elsewhere->setFocus();
        QCOMPARE(ChannelModelFixture::raw(0, ColT1).toLongLong(), 300);
        QCOMPARE(ChannelModelFixture::raw(1, ColT1).toLongLong(), 500);
        // Once focus leaves without an edit, the group blanks again and both channels keep their
        // own values.
        QCOMPARE(boxes.counts->text(), QString()); // blank again

        // Typing is an edit: both channels take it.
        boxes.counts->setFocus();
        QTest::keyClick(boxes.counts, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(boxes.counts, QStringLiteral("800"));
        QCOMPARE(ChannelModelFixture::raw(0, ColT1).toLongLong(), 800);
        QCOMPARE(ChannelModelFixture::raw(1, ColT1).toLongLong(), 800);
        // 800 counts × 0.25 = 200 µV.
        QCOMPARE(boxes.microVolts->value(), 200.0);
    }

    // A press into a blank group brings back the last value shown, even one
    // past the range set while the group was blank.
    void blank_refillTakesInTheLastValue()
    {
        // Only channel 0 is selected here, so the boxes show its 4000.
        ChannelModelFixture::setUp(2, 0, {0});
        ChannelModelFixture::setRaw(0, ColT1, 4000);
        ChannelModelFixture::setRaw(1, ColT1, 100);
        ThresholdBoxes boxes(ColT1);
        QVERIFY(QTest::qWaitForWindowActive(&boxes.window));
        QCOMPARE(boxes.counts->value(), 4000);
        ChannelModelFixture::select({0, 1});
        // The range is set while the group is blank, so nothing shown needs it to stay wide and
        // the maximum becomes 3000.
        boxes.group->setModelRange(-3000, 3000);
        QCOMPARE(boxes.counts->text(), QString());
        QCOMPARE(boxes.counts->maximum(), 3000);

        // The refill brings back 4000 above the maximum of 3000: 4000 × 0.25 = 1000.00 µV and 4000
        // / 8191 × 100 = 48.83 %.
        QTest::mouseClick(boxes.counts, Qt::LeftButton, {}, QPoint(5, 5));
        QCOMPARE(boxes.counts->text(), QStringLiteral("4000"));
        QCOMPARE(boxes.microVolts->text(), QStringLiteral("1000.00"));
        QCOMPARE(boxes.percent->text(), QStringLiteral("48.83"));
        // Neither channel is written by the refill.
        QCOMPARE(ChannelModelFixture::raw(0, ColT1).toLongLong(), 4000);
        QCOMPARE(ChannelModelFixture::raw(1, ColT1).toLongLong(), 100);
    }

    void deferredGroupCommitsWhenEditingFinishes()
    {
        // The 30000 makes the stored 1600 show as 48 samples, as the conversion rows traced.
        ChannelModelFixture::setUp(1, 0, {0}, 30000);
        ChannelModelFixture::setRaw(0, ColWfLength, 1600);
        QWidget window;
        auto *layout = new QVBoxLayout(&window);
        auto *micro = new QSpinBox;
        micro->setRange(0, 60000);
        auto *samples = new QSpinBox;
        samples->setRange(0, 128);
        layout->addWidget(micro);
        layout->addWidget(samples);
        SpinBoxGroup group(&window, ColWfLength);
        group.addSpinBox(micro, SpinBoxScale::ScaleRaw);
        // The samples box reads its rate from the ColSampleRate column of the model.
        group.addSpinBox(samples, SpinBoxScale::ScaleSamples, 1e-6, ColSampleRate);
        // With deferred commits an edit updates the other boxes at once but reaches the model only
        // when editing finishes.
        group.setDeferredCommit(true);
        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        QCOMPARE(samples->value(), 48);
        QSignalSpy finished(&group, &SpinBoxGroup::editingFinished);
        QSignalSpy commits(&group, &SpinBoxGroup::selectionChanged);

        samples->setFocus();
        QTest::keyClick(samples, Qt::Key_A, Qt::ControlModifier);
        // 60 samples / (1e-6 × 30000) = 2000 µs shows at once in the other box while the model
        // still holds 1600.
        QTest::keyClicks(samples, QStringLiteral("60"));
        QCOMPARE(micro->value(), 2000);
        QCOMPARE(ChannelModelFixture::raw(0, ColWfLength).toInt(), 1600);
        QCOMPARE(commits.count(), 0);
        // Return finishes the edit: one commit writes 2000, and editingFinished carries the value
        // as the text "2000".
        QTest::keyClick(samples, Qt::Key_Return);
        QCOMPARE(ChannelModelFixture::raw(0, ColWfLength).toInt(), 2000);
        QCOMPARE(commits.count(), 1);
        QVERIFY(!finished.isEmpty());
        QCOMPARE(finished.last().at(0).toString(), QStringLiteral("2000"));
    }

    // A sample rate of 0 cannot turn samples into microseconds: the edit is
    // not taken and nothing fails. (The model refuses a rate of 0, so the
    // group reads its rate from a column that holds 0.)
    void sampleRateZeroCommitsNothing()
    {
        ChannelModelFixture::setUp(1, 0, {0}, 30000);
        // This column holds 0 and serves only as a rate column of 0.
        const int zeroRateColumn = ColInvalidWaveforms;
        QCOMPARE(ChannelModelFixture::raw(0, zeroRateColumn).toInt(), 0);
        const QVariant before = ChannelModelFixture::raw(0, ColPrethreshold);
        QSpinBox micro, samples;
        samples.setRange(0, 128);
        micro.setRange(0, 60000);
        // The group has no parent window and the boxes are never shown; the value is set directly
        // rather than typed.
        SpinBoxGroup group(nullptr, ColPrethreshold);
        group.addSpinBox(&micro, SpinBoxScale::ScaleRaw);
        group.addSpinBox(&samples, SpinBoxScale::ScaleSamples, 1e-6, zeroRateColumn);
        QSignalSpy commits(&group, &SpinBoxGroup::selectionChanged);
        // A rate of 0 shows every stored value as 0 samples.
        QCOMPARE(samples.value(), 0);
        // 20 samples cannot be turned into microseconds at rate 0, so no commit is sent and the
        // stored value stays as it was.
        samples.setValue(20);
        QCOMPARE(commits.count(), 0);
        QCOMPARE(ChannelModelFixture::raw(0, ColPrethreshold), before);
    }

    // Ranges are given in counts and converted per unit; a stored value past
    // them widens them instead of being clamped, and nothing is written.
    void rangeChangeWritesNothing()
    {
        ChannelModelFixture::setUp(2, 0, {0, 1});
        ChannelModelFixture::setRaw(0, ColT1, 4000);
        ChannelModelFixture::setRaw(1, ColT1, 4000);
        ThresholdBoxes boxes(ColT1);
        QVERIFY(QTest::qWaitForWindowActive(&boxes.window));
        QSignalSpy commits(boxes.group, &SpinBoxGroup::selectionChanged);
        QSignalSpy changes(ChannelConfigModel::instance(), &QAbstractItemModel::dataChanged);
        // -3000..3000 counts; the maximum widens to the stored 4000, giving 4000 × 0.25 = 1000 µV
        // and 4000 / 8191 × 100 = 48.834 %.
        boxes.group->setModelRange(-3000, 3000);
        QCOMPARE(boxes.counts->minimum(), -3000);
        QCOMPARE(boxes.counts->maximum(), 4000);
        QCOMPARE(boxes.microVolts->maximum(), 1000.0);
        QCOMPARE(boxes.percent->maximum(), 48.84); // 48.834 %, rounded outwards
        // -3000 / 8191 × 100 = -36.626, rounded outwards to -36.63.
        QCOMPARE(boxes.percent->minimum(), -36.63);
        QCOMPARE(boxes.counts->value(), 4000);
        QCOMPARE(boxes.percent->text(), QStringLiteral("48.83"));
        QCOMPARE(commits.count(), 0);
        // Neither a commit nor any dataChanged at all follows the range change.
        QCOMPARE(changes.count(), 0);
        QCOMPARE(ChannelModelFixture::raw(0, ColT1).toLongLong(), 4000);
        QCOMPARE(ChannelModelFixture::raw(1, ColT1).toLongLong(), 4000);
    }

    void channelChangeRefreshesWithoutCommitting()
    {
        ChannelModelFixture::setUp(2, 0, {0});
        ChannelModelFixture::setRaw(0, ColT1, 300);
        ChannelModelFixture::setRaw(1, ColT1, -1200);
        ThresholdBoxes boxes(ColT1);
        QSignalSpy commits(boxes.group, &SpinBoxGroup::selectionChanged);
        // Showing channel 1 loads -1200 counts, or -1200 × 0.25 = -300 µV, without sending a
        // commit; channel 0 keeps 300.
        ChannelModelFixture::clickRow(1);
        QCOMPARE(boxes.counts->value(), -1200);
        QCOMPARE(boxes.microVolts->value(), -300.0);
        QCOMPARE(commits.count(), 0);
        QCOMPARE(ChannelModelFixture::raw(0, ColT1).toLongLong(), 300);
    }
};

QTEST_MAIN(TestSpinBoxGroup)
#include "tst_spinboxgroup.moc"
