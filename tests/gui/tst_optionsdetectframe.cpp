// The detection options panel against the channel model: every bound
// control in both directions over two selected channels, the threshold-type
// rule, dual-threshold ranges that never write, threshold boxes that show a
// stored value past their range, the status line, and the detection batch
// started and cancelled from the panel, asking first when it would discard
// sorted units.
#include "tests/gui/support/ChannelModelFixture.h"
#include "tests/gui/support/ModalAnswers.h"
#include "tests/gui/support/Screenshot.h"

#include "model/ChannelConfigModel.h"
#include "model/UnitSet.h"
#include "panels/OptionsDetectFrame.h"
#include "panels/OptionsSlider.h"
#include "panels/OptionsSortFrame.h"
#include "panels/SpinBoxGroup.h"
#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>

#include <QtTest>

namespace {

// Writes the same raw value to channels 0 and 1, the two channels init() selects, so the whole
// selection agrees on the setting.
void setBoth(int column, const QVariant &value)
{
    ChannelModelFixture::setRaw(0, column, value);
    ChannelModelFixture::setRaw(1, column, value);
}

// Stores the type as its position in thresholdNames on both selected channels; a name that is not
// in the list would store -1.
void setThresholdType(const QString &type)
{
    setBoth(ColThreshold, thresholdNames.indexOf(type));
    // The panel follows the type of the current channel when it is announced.
    ChannelModelFixture::clickRow(0);
    QList<int> added{1}, none;
    ChannelConfigModel::instance()->slotSelectionChanged(added, none);
}

// Gives the channel a unit set holding exactly these units.
void giveUnits(int channel, const QVector<int> &units)
{
    // Both waveform lengths are set before the unit set is read, and the QVERIFY requires that by
    // then the channel holds one.
    ChannelConfigModel *m = ChannelConfigModel::instance();
    m->setWaveformLength(channel, 32, 0);
    m->setWaveformLength(channel, 32, 1);
    const UnitAccum set = ChannelModelFixture::raw(channel, ColUnits).value<UnitAccum>();
    QVERIFY(set);
    // ensureUnit is called for every listed unit, including 0 and -1, so a set can hold unsorted
    // and invalidated units without any sorted ones.
    for (int unit : units)
        set->ensureUnit(unit);
}

// Returns an empty vector when the channel has no unit set, so such channels compare equal before
// and after a click.
QVector<int> unitsOf(int channel)
{
    const UnitAccum set = ChannelModelFixture::raw(channel, ColUnits).value<UnitAccum>();
    return set ? set->unitNumbers(true) : QVector<int>();
}

// The panel's form, found by object name.
struct DetectForm
{
    QCheckBox *checkBoxSymetrical;
    QCheckBox *checkBoxThreshold;
    QDoubleSpinBox *doubleSpinBoxADCRange1;
    QLabel *labelADCCounts;
    QLabel *labelDetected;
    QPushButton *pushButtonCancelDetect;
    QPushButton *pushButtonDetect;
    QRadioButton *radioButtonDual;
    QRadioButton *radioButtonSE;
    QRadioButton *radioButtonSingle;
    QSpinBox *spinBoxADCCounts1;
    QSpinBox *spinBoxADCCounts2;
    QDoubleSpinBox *spinBoxMicroVolts1;
    QDoubleSpinBox *spinBoxMicroVolts2;
    QDoubleSpinBox *spinBoxMultiplier;
    QSpinBox *spinBoxSignalEnergy;
    QSpinBox *spinBoxSignalEnergyThreshold;
    QWidget *widgetThreshold;

    // Each pointer is looked up once by object name; findChild returns null when no child of that
    // type has the name, so a renamed control leaves its pointer null.
    explicit DetectForm(QWidget *panel)
    {
        checkBoxSymetrical = panel->findChild<QCheckBox *>(QStringLiteral("checkBoxSymetrical"));
        checkBoxThreshold = panel->findChild<QCheckBox *>(QStringLiteral("checkBoxThreshold"));
        doubleSpinBoxADCRange1 = panel->findChild<QDoubleSpinBox *>(QStringLiteral("doubleSpinBoxADCRange1"));
        labelADCCounts = panel->findChild<QLabel *>(QStringLiteral("labelADCCounts"));
        labelDetected = panel->findChild<QLabel *>(QStringLiteral("labelDetected"));
        pushButtonCancelDetect = panel->findChild<QPushButton *>(QStringLiteral("pushButtonCancelDetect"));
        pushButtonDetect = panel->findChild<QPushButton *>(QStringLiteral("pushButtonDetect"));
        radioButtonDual = panel->findChild<QRadioButton *>(QStringLiteral("radioButtonDual"));
        radioButtonSE = panel->findChild<QRadioButton *>(QStringLiteral("radioButtonSE"));
        radioButtonSingle = panel->findChild<QRadioButton *>(QStringLiteral("radioButtonSingle"));
        spinBoxADCCounts1 = panel->findChild<QSpinBox *>(QStringLiteral("spinBoxADCCounts1"));
        spinBoxADCCounts2 = panel->findChild<QSpinBox *>(QStringLiteral("spinBoxADCCounts2"));
        spinBoxMicroVolts1 = panel->findChild<QDoubleSpinBox *>(QStringLiteral("spinBoxMicroVolts1"));
        spinBoxMicroVolts2 = panel->findChild<QDoubleSpinBox *>(QStringLiteral("spinBoxMicroVolts2"));
        spinBoxMultiplier = panel->findChild<QDoubleSpinBox *>(QStringLiteral("spinBoxMultiplier"));
        spinBoxSignalEnergy = panel->findChild<QSpinBox *>(QStringLiteral("spinBoxSignalEnergy"));
        spinBoxSignalEnergyThreshold = panel->findChild<QSpinBox *>(QStringLiteral("spinBoxSignalEnergyThreshold"));
        widgetThreshold = panel->findChild<QWidget *>(QStringLiteral("widgetThreshold"));
    }
};

} // namespace

class TestOptionsDetectFrame : public QObject
{
    Q_OBJECT
private slots:
    // Each test starts from three channels with 0 and 1 selected; the 30000 matches the
    // conversions below, where 2000 us shows as 60 samples.
    void init() { ChannelModelFixture::setUp(3, 0, {0, 1}, 30000); }

    // Each control shows its column's value and writes a step of its own to
    // both selected channels, converted to the column's unit.
    void boundControls_data()
    {
        QTest::addColumn<QString>("control");
        QTest::addColumn<int>("column");
        QTest::addColumn<QString>("thresholdType");
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QVariant>("afterStep");
        // Integer boxes store one more than the stored value after a single Up step; the
        // multiplier steps by 0.25, from 2.50 to 2.75.
        QTest::newRow("cutoff") << "spinBoxCutOffFreq" << int(ColCutoffFreq) << "Single" << QVariant(150) << "150"
                                << QVariant(151);
        QTest::newRow("filter order") << "spinBoxFilterOrder" << int(ColHpOrder) << "Single" << QVariant(4) << "4"
                                      << QVariant(5);
        QTest::newRow("energy window") << "spinBoxSignalEnergy" << int(ColSeWidth) << "Energy" << QVariant(5) << "5"
                                       << QVariant(6);
        QTest::newRow("energy threshold") << "spinBoxSignalEnergyThreshold" << int(ColTEnergy) << "Energy"
                                          << QVariant(25000) << "25000" << QVariant(25001);
        QTest::newRow("multiplier") << "spinBoxMultiplier" << int(ColRmsMult) << "NoiseRMS" << QVariant(2.5)
                                    << "2.50" << QVariant(2.75);
        QTest::newRow("T 1 counts") << "spinBoxADCCounts1" << int(ColT1) << "Single" << QVariant(1000) << "1000"
                                    << QVariant(1001);
        // Microvolts use 0.25 uV per count: 1000 counts show as 250.00, Up makes 251 uV, and that
        // is stored as 1004 counts.
        QTest::newRow("T 1 microvolts") << "spinBoxMicroVolts1" << int(ColT1) << "Single" << QVariant(1000)
                                        << "250.00" << QVariant(1004);
        // The percent box reads counts against 8191, so 1000 counts is 12.21 %.
        QTest::newRow("T 1 percent") << "doubleSpinBoxADCRange1" << int(ColT1) << "Single" << QVariant(1000)
                                     << "12.21" << QVariant(1001); // 12.23 % is 1001.77 counts
        // T 2 rows are stored negative because the test sets T 1 to 1000 first, and a dual
        // threshold keeps the two on opposite signs.
        QTest::newRow("T 2 counts") << "spinBoxADCCounts2" << int(ColT2) << "Dual" << QVariant(-1000) << "-1000"
                                    << QVariant(-999);
        QTest::newRow("T 2 microvolts") << "spinBoxMicroVolts2" << int(ColT2) << "Dual" << QVariant(-1000)
                                        << "-250.00" << QVariant(-996);
        // Time boxes convert at 30000 samples a second: 2000 us is 60 samples, and 61 samples is
        // stored as 2033 us; the microsecond box writes 2001 directly.
        QTest::newRow("length samples") << "spinBoxLengthSamples" << int(ColWfLength) << "Single" << QVariant(2000)
                                        << "60" << QVariant(2033);
        QTest::newRow("length microseconds") << "spinBoxLength" << int(ColWfLength) << "Single" << QVariant(2000)
                                             << "2000" << QVariant(2001);
        // Likewise, 500 us is 15 samples and 16 samples is 533 us; 1500 us is 45 samples and 46
        // samples is 1533 us.
        QTest::newRow("prethreshold samples") << "spinBoxPreThresholdSamples" << int(ColPrethreshold) << "Single"
                                              << QVariant(500) << "15" << QVariant(533);
        QTest::newRow("refractory samples") << "spinBoxDeadTimeSamples" << int(ColRefractoryPeriod) << "Single"
                                            << QVariant(1500) << "45" << QVariant(1533);
        QTest::newRow("refractory microseconds") << "spinBoxDeadTime" << int(ColRefractoryPeriod) << "Single"
                                                 << QVariant(1500) << "1500" << QVariant(1501);
    }
    void boundControls()
    {
        QFETCH(QString, control);
        QFETCH(int, column);
        QFETCH(QString, thresholdType);
        QFETCH(QVariant, stored);
        QFETCH(QString, shown);
        QFETCH(QVariant, afterStep);
        // T 1 is set before the type, so a dual threshold has a positive T 1 to put T 2 opposite.
        if (column == ColT2)
            setBoth(ColT1, 1000);
        if (thresholdType == QLatin1String("Energy"))
            setBoth(ColSe, 1); // the model switches the threshold type to Energy
        else
            setThresholdType(thresholdType);
        setBoth(column, stored);
        OptionsDetectFrame panel;
        panel.show();
        // The window must be active for the key clicks below to reach the focused box.
        panel.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&panel));
        auto *box = panel.findChild<QAbstractSpinBox *>(control);
        QVERIFY(box);
        QVERIFY(box->isEnabled());
        QCOMPARE(box->text(), shown);

        // Channel 2 is not selected; its value is kept to show that the edit does not reach it.
        const QVariant unselected = ChannelModelFixture::raw(2, column);
        box->setFocus();
        // Up steps the box once, and Return commits the edit to the model.
        QTest::keyClick(box, Qt::Key_Up);
        QTest::keyClick(box, Qt::Key_Return);
        // Compared as doubles so that integer and floating columns share one check.
        QCOMPARE(ChannelModelFixture::raw(0, column).toDouble(), afterStep.toDouble());
        QCOMPARE(ChannelModelFixture::raw(1, column).toDouble(), afterStep.toDouble());
        QCOMPARE(ChannelModelFixture::raw(2, column), unselected);
    }

    void thresholdRule_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<bool>("t1");
        QTest::addColumn<bool>("dual");
        QTest::addColumn<bool>("multiplier");
        QTest::addColumn<bool>("energy");
        // Each row lists which controls the type enables: T 1 boxes for Single and Dual, T 2 and
        // symmetry only for Dual, the multiplier only for NoiseRMS, and the energy controls only
        // for Energy, which in turn disables the Single and Dual buttons.
        QTest::newRow("Single") << "Single" << true << false << false << false;
        QTest::newRow("Dual") << "Dual" << true << true << false << false;
        QTest::newRow("NoiseRMS") << "NoiseRMS" << false << false << true << false;
        QTest::newRow("Energy") << "Energy" << false << false << false << true;
        // An empty type stands for a selection whose channels disagree: every threshold control is
        // disabled, while the Single and Dual buttons stay enabled.
        QTest::newRow("selection disagrees") << "" << false << false << false << false;
    }
    void thresholdRule()
    {
        QFETCH(QString, type);
        QFETCH(bool, t1);
        QFETCH(bool, dual);
        QFETCH(bool, multiplier);
        QFETCH(bool, energy);
        if (type == QLatin1String("Energy")) {
            setBoth(ColSe, 1);
        } else if (type.isEmpty()) {
            // Channel 0 gets the type at index 0 of thresholdNames and channel 1 the one at index
            // 2, and no selection is announced.
            ChannelModelFixture::setRaw(0, ColThreshold, 0);
            ChannelModelFixture::setRaw(1, ColThreshold, 2);
        } else {
            setThresholdType(type);
        }
        OptionsDetectFrame panel;
        panel.show();
        QVERIFY(QTest::qWaitForWindowExposed(&panel));
        const DetectForm form(&panel);
        const DetectForm *ui = &form;
        QCOMPARE(ui->spinBoxADCCounts1->isEnabled(), t1);
        QCOMPARE(ui->spinBoxMicroVolts1->isEnabled(), t1);
        QCOMPARE(ui->labelADCCounts->isEnabled(), t1);
        QCOMPARE(ui->spinBoxADCCounts2->isEnabled(), dual);
        QCOMPARE(ui->checkBoxSymetrical->isEnabled(), dual);
        QCOMPARE(ui->spinBoxMultiplier->isEnabled(), multiplier);
        QCOMPARE(ui->spinBoxSignalEnergyThreshold->isEnabled(), energy);
        QCOMPARE(ui->spinBoxSignalEnergy->isEnabled(), energy);
        QCOMPARE(ui->radioButtonSE->isEnabled(), energy);
        QCOMPARE(ui->radioButtonSingle->isEnabled(), !energy);
        QCOMPARE(ui->radioButtonDual->isEnabled(), !energy);
    }

    // A dual threshold keeps T 1 and T 2 on opposite signs through the
    // boxes' ranges, in every unit; narrowing the ranges writes nothing, not
    // even where a stored value lies outside them.
    void dualRangesNeverWrite()
    {
        setBoth(ColT1, -400);
        setBoth(ColT2, 400);
        setThresholdType(QStringLiteral("Dual"));
        OptionsDetectFrame panel;
        panel.show();
        QVERIFY(QTest::qWaitForWindowExposed(&panel));
        const DetectForm form(&panel);
        const DetectForm *ui = &form;
        // With T 1 negative and T 2 positive under Dual, T 1's boxes run from -3000 to 0 and T 2's
        // from 0 to 3000; 3000 counts is 750 uV, and 3000 / 8191 of the range is 36.63 %.
        QCOMPARE(ui->spinBoxADCCounts1->minimum(), -3000);
        QCOMPARE(ui->spinBoxADCCounts1->maximum(), 0);
        QCOMPARE(ui->spinBoxMicroVolts1->minimum(), -750.0);
        QCOMPARE(ui->doubleSpinBoxADCRange1->minimum(), -36.63);
        QCOMPARE(ui->spinBoxADCCounts2->minimum(), 0);
        QCOMPARE(ui->spinBoxADCCounts2->maximum(), 3000);
        QCOMPARE(ui->spinBoxMicroVolts2->maximum(), 750.0);

        // Single: the full range for both rows; a stored T 1 past it widens
        // the range and stays stored.
        setBoth(ColT1, 4000);
        setThresholdType(QStringLiteral("Single"));
        QCOMPARE(ui->spinBoxADCCounts1->minimum(), -3000);
        // The maximum widens to the stored 4000 while the minimum stays at -3000, and neither
        // channel's T 1 or T 2 is rewritten.
        QCOMPARE(ui->spinBoxADCCounts1->maximum(), 4000);
        QCOMPARE(ui->spinBoxADCCounts1->value(), 4000);
        QCOMPARE(ChannelModelFixture::raw(0, ColT1).toLongLong(), 4000);
        QCOMPARE(ChannelModelFixture::raw(1, ColT1).toLongLong(), 4000);
        QCOMPARE(ChannelModelFixture::raw(0, ColT2).toLongLong(), 400);
    }

    // A threshold past the boxes' range of 750 uV (dragged on a line, read
    // from a file) is the one detection uses: each box shows it, showing it
    // writes nothing, and an edit writes exactly the edited value. Channel 2
    // holds a threshold inside the range; making it current gives the boxes
    // their range of 750 uV again.
    void thresholdBoxesShowTheStoredValue_data()
    {
        QTest::addColumn<QString>("control");
        QTest::addColumn<int>("column");
        QTest::addColumn<QString>("thresholdType");
        QTest::addColumn<qint64>("t1"); // of every channel, for the sign of a dual range
        QTest::addColumn<qint64>("stored");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<int>("key");
        QTest::addColumn<qint64>("written");
        QTest::addColumn<qint64>("inside"); // channel 2
        QTest::addColumn<double>("minimum");
        QTest::addColumn<double>("maximum");
        // Each row gives the control, its column, the type, T 1 for all channels, the value on the
        // selected channels, the text shown, the key pressed, the value it must write, channel 2's
        // value, and the range the box has once channel 2 is current.
        const int up = Qt::Key_Up, down = Qt::Key_Down;
        const qint64 none = 0;
        // Counts: one count a step.
        QTest::newRow("T 1 counts, 4000") << "spinBoxADCCounts1" << int(ColT1) << "Single" << none << qint64(4000)
                                          << "4000" << down << qint64(3999) << qint64(100) << -3000.0 << 3000.0;
        // Steps move toward zero, Down from 4000 and Up from -4000, so each write lies one step
        // inside the stored value but may still be past the range, as -3999 is.
        QTest::newRow("T 1 counts, -4000") << "spinBoxADCCounts1" << int(ColT1) << "Single" << none
                                           << qint64(-4000) << "-4000" << up << qint64(-3999) << qint64(-100)
                                           << -3000.0 << 3000.0;
        QTest::newRow("T 1 counts, 1000") << "spinBoxADCCounts1" << int(ColT1) << "Single" << none << qint64(1000)
                                          << "1000" << down << qint64(999) << qint64(100) << -3000.0 << 3000.0;
        // In dual rows, channel 2's T 1 sets the sign of the range: a T 1 of 100 gives T 1's own
        // box 0 to 3000, a T 1 of 1000 puts T 2 in -3000 to 0, and a T 1 of -1000 puts T 2 in 0 to
        // 3000.
        QTest::newRow("T 1 counts, dual, 4000") << "spinBoxADCCounts1" << int(ColT1) << "Dual" << qint64(1)
                                                << qint64(4000) << "4000" << down << qint64(3999) << qint64(100)
                                                << 0.0 << 3000.0;
        QTest::newRow("T 2 counts, dual, -4000") << "spinBoxADCCounts2" << int(ColT2) << "Dual" << qint64(1000)
                                                 << qint64(-4000) << "-4000" << up << qint64(-3999)
                                                 << qint64(-100) << -3000.0 << 0.0;
        QTest::newRow("T 2 counts, dual, 500") << "spinBoxADCCounts2" << int(ColT2) << "Dual" << qint64(-1000)
                                               << qint64(500) << "500" << down << qint64(499) << qint64(100) << 0.0
                                               << 3000.0;
        // Microvolts: 0.25 uV a count, one microvolt (four counts) a step.
        QTest::newRow("T 1 uV, 4000") << "spinBoxMicroVolts1" << int(ColT1) << "Single" << none << qint64(4000)
                                      << "1000.00" << down << qint64(3996) << qint64(100) << -750.0 << 750.0;
        QTest::newRow("T 1 uV, -4000") << "spinBoxMicroVolts1" << int(ColT1) << "Single" << none << qint64(-4000)
                                       << "-1000.00" << up << qint64(-3996) << qint64(-100) << -750.0 << 750.0;
        // -1000 counts lies inside the range, yet the rule is the same: -250.00 is shown, and one
        // microvolt up writes -996.
        QTest::newRow("T 1 uV, -1000") << "spinBoxMicroVolts1" << int(ColT1) << "Single" << none << qint64(-1000)
                                       << "-250.00" << up << qint64(-996) << qint64(-100) << -750.0 << 750.0;
        // A T 1 of -1000 makes T 2 positive, so with channel 2 current, T 2's microvolt box runs
        // from 0 to 750.
        QTest::newRow("T 2 uV, dual, 4000") << "spinBoxMicroVolts2" << int(ColT2) << "Dual" << qint64(-1000)
                                            << qint64(4000) << "1000.00" << down << qint64(3996) << qint64(100)
                                            << 0.0 << 750.0;
        // Percent of 8191 counts, 0.02 a step: 48.81 % is 3998.03 counts,
        // 12.19 % 998.48, 61.02 % 4998.15; the model keeps whole counts.
        QTest::newRow("T 1 %, 4000") << "doubleSpinBoxADCRange1" << int(ColT1) << "Single" << none << qint64(4000)
                                     << "48.83" << down << qint64(3998) << qint64(100) << -36.63 << 36.63;
        QTest::newRow("T 1 %, -4000") << "doubleSpinBoxADCRange1" << int(ColT1) << "Single" << none
                                      << qint64(-4000) << "-48.83" << up << qint64(-3998) << qint64(-100) << -36.63
                                      << 36.63;
        QTest::newRow("T 1 %, 1000") << "doubleSpinBoxADCRange1" << int(ColT1) << "Single" << none << qint64(1000)
                                     << "12.21" << down << qint64(998) << qint64(100) << -36.63 << 36.63;
        // -5000 counts is -61.04 %; Up gives -61.02 %, which is -4998.15 counts and is kept as
        // -4998, and with T 1 at 1000 the box's range is -36.63 to 0.
        QTest::newRow("T 2 %, dual, -5000") << "doubleSpinBoxADCRange2" << int(ColT2) << "Dual" << qint64(1000)
                                            << qint64(-5000) << "-61.04" << up << qint64(-4998) << qint64(-100)
                                            << -36.63 << 0.0;
        // The energy threshold has one box, whose range takes in every value
        // the model stores.
        QTest::newRow("energy, 4000") << "spinBoxSignalEnergyThreshold" << int(ColTEnergy) << "Energy" << none
                                      << qint64(4000) << "4000" << down << qint64(3999) << qint64(100)
                                      << -2147483647.0 << 2147483647.0;
        QTest::newRow("energy, -4000") << "spinBoxSignalEnergyThreshold" << int(ColTEnergy) << "Energy" << none
                                       << qint64(-4000) << "-4000" << up << qint64(-3999) << qint64(-100)
                                       << -2147483647.0 << 2147483647.0;
        QTest::newRow("energy, 1000") << "spinBoxSignalEnergyThreshold" << int(ColTEnergy) << "Energy" << none
                                      << qint64(1000) << "1000" << down << qint64(999) << qint64(100)
                                      << -2147483647.0 << 2147483647.0;
    }
    void thresholdBoxesShowTheStoredValue()
    {
        QFETCH(QString, control);
        QFETCH(int, column);
        QFETCH(QString, thresholdType);
        QFETCH(qint64, t1);
        QFETCH(qint64, stored);
        QFETCH(QString, shown);
        QFETCH(int, key);
        QFETCH(qint64, written);
        QFETCH(qint64, inside);
        QFETCH(double, minimum);
        QFETCH(double, maximum);
        // All three channels get T 1, the type and the column's value; channel 2 alone gets the
        // in-range value, while channels 0 and 1 get the value past the range.
        for (int row = 0; row < 3; ++row) {
            // T 1 first: a dual threshold turns T 2 to the other sign.
            ChannelModelFixture::setRaw(row, ColT1, t1);
            // Signed signal energy: the only one whose threshold may be negative.
            if (thresholdType == QLatin1String("Energy"))
                ChannelModelFixture::setRaw(row, ColSe, 3);
            else
                ChannelModelFixture::setRaw(row, ColThreshold, thresholdNames.indexOf(thresholdType));
            ChannelModelFixture::setRaw(row, column, row == 2 ? inside : stored);
        }
        OptionsDetectFrame panel;
        auto *box = panel.findChild<QAbstractSpinBox *>(control);
        QVERIFY(box);
        // Every write of an editor goes through its commit signal.
        QObject *editor = box;
        // T 1 and T 2 edits commit through the panel's threshold group for that row, not through
        // the box itself, so the spy watches the group.
        if (column == ColT1 || column == ColT2)
            editor = panel.thresholdGroup(column == ColT1 ? 1 : 2);
        // The spy is attached before show(), so a commit made while the panel first fills its
        // boxes would be counted.
        QSignalSpy commits(editor, SIGNAL(selectionChanged(QString)));
        panel.show();
        panel.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&panel));
        QVERIFY(box->isEnabled());
        // The value is shown as stored, with no commit and both selected channels untouched, even
        // though it lies outside the box's range.
        QCOMPARE(box->text(), shown);
        QCOMPARE(commits.count(), 0);
        QCOMPARE(ChannelModelFixture::raw(0, column).toLongLong(), stored);
        QCOMPARE(ChannelModelFixture::raw(1, column).toLongLong(), stored);

        box->setFocus();
        // One step toward zero, then Return; the written value is the stepped value, not the range
        // limit.
        QTest::keyClick(box, Qt::Key(key));
        QTest::keyClick(box, Qt::Key_Return);
        QCOMPARE(ChannelModelFixture::raw(0, column).toLongLong(), written);
        QCOMPARE(ChannelModelFixture::raw(1, column).toLongLong(), written);
        QCOMPARE(ChannelModelFixture::raw(2, column).toLongLong(), inside);

        const int editCommits = commits.count();
        // Making channel 2 current must restore the range without committing and without changing
        // channel 2.
        ChannelModelFixture::clickRow(2);
        QCOMPARE(box->property("minimum").toDouble(), minimum);
        QCOMPARE(box->property("maximum").toDouble(), maximum);
        QCOMPARE(commits.count(), editCommits);
        QCOMPARE(ChannelModelFixture::raw(2, column).toLongLong(), inside);
    }

    void detectAndCancelThroughTheBatch()
    {
        // Only channel 0 records waveforms; it becomes the current channel below, so its count is
        // what the status line shows.
        ChannelModelFixture::setRaw(0, ColWaveforms, 1234);
        OptionsDetectFrame panel;
        panel.show();
        QVERIFY(QTest::qWaitForWindowExposed(&panel));
        const DetectForm form(&panel);
        const DetectForm *ui = &form;
        // Channel 0 becomes current and channel 1 is announced as added, matching the two channels
        // init() selected.
        ChannelModelFixture::clickRow(0);
        QList<int> added{1}, none;
        ChannelConfigModel::instance()->slotSelectionChanged(added, none);
        QCOMPARE(ui->labelDetected->text(), QStringLiteral("1234 Waveforms Detected"));
        // Detect starts checked, which is the highlight that the later setData restores.
        QVERIFY(ui->pushButtonDetect->isChecked());
        QVERIFY(!ui->pushButtonCancelDetect->isEnabled());

        // Clicking Detect starts detection on the selected channels only, relabels the button,
        // locks the threshold settings, clears the status line and enables Cancel.
        QTest::mouseClick(ui->pushButtonDetect, Qt::LeftButton);
        QCOMPARE(ChannelModelFixture::raw(0, ColState).toInt(), int(StateDetecting));
        QCOMPARE(ChannelModelFixture::raw(1, ColState).toInt(), int(StateDetecting));
        QCOMPARE(ChannelModelFixture::raw(2, ColState).toInt(), int(StateIdle));
        QCOMPARE(ui->pushButtonDetect->text(), QStringLiteral("Detecting..."));
        QVERIFY(!ui->pushButtonDetect->isEnabled());
        QVERIFY(!ui->widgetThreshold->isEnabled());
        QCOMPARE(ui->labelDetected->text(), QString());
        QVERIFY(ui->pushButtonCancelDetect->isEnabled());

        // Cancel stops the batch and restores the button, the settings and the status line;
        // channel 0 returns to StateSelected and channel 1 to StateIdle.
        QTest::mouseClick(ui->pushButtonCancelDetect, Qt::LeftButton);
        QVERIFY(!ChannelConfigModel::instance()->isDetecting());
        QCOMPARE(ChannelModelFixture::raw(0, ColState).toInt(), int(StateSelected));
        QCOMPARE(ChannelModelFixture::raw(1, ColState).toInt(), int(StateIdle));
        QCOMPARE(ui->pushButtonDetect->text(), QStringLiteral("Detect"));
        QVERIFY(ui->pushButtonDetect->isEnabled());
        QVERIFY(ui->widgetThreshold->isEnabled());
        QCOMPARE(ui->labelDetected->text(), QStringLiteral("1234 Waveforms Detected"));
        QVERIFY(!ui->pushButtonCancelDetect->isEnabled());

        // A setting changed by a threshold line highlights Detect again.
        ChannelConfigModel *m = ChannelConfigModel::instance();
        // The value is written as text in DisplayRole, not as a number.
        m->setData(m->index(0, ColT1), QStringLiteral("800"), Qt::DisplayRole);
        QVERIFY(ui->pushButtonDetect->isChecked());
    }

    // Channels 0 and 1 are selected, 2 is not. Only a unit besides 0
    // (unsorted) and -1 (invalidated) on a selected channel makes Detect ask;
    // No leaves every channel, its units and the highlight as they were.
    void detectAsksBeforeDiscardingSortedUnits_data()
    {
        QTest::addColumn<QVector<QVector<int>>>("units");
        QTest::addColumn<QString>("question");
        QTest::addColumn<int>("answer");
        // The question counts the selected channels that hold sorted units and picks the singular
        // or plural wording.
        const QString one =
            QStringLiteral("1 channel holds sorted units. Detecting again discards its units. Detect anyway?");
        const QString two =
            QStringLiteral("2 channels hold sorted units. Detecting again discards their units. Detect anyway?");
        const QVector<int> none;
        // With no unit sets there is no question; NoButton means no answer is queued and no box is
        // expected.
        QTest::newRow("no unit sets") << QVector<QVector<int>>{} << QString() << int(QMessageBox::NoButton);
        // Units 0 and -1 do not count as sorted, so there is no question.
        QTest::newRow("only unsorted and invalidated")
            << QVector<QVector<int>>{{0, -1}, {0}, none} << QString() << int(QMessageBox::NoButton);
        // Channel 2 holds sorted units but is not selected, so there is no question.
        QTest::newRow("sorted units on an unselected channel")
            << QVector<QVector<int>>{{0}, none, {0, 1, 2}} << QString() << int(QMessageBox::NoButton);
        // Channel 0 holds units 1 to 5 and channel 2 holds unit 1, but only channel 0 is selected,
        // so the text says one channel.
        QTest::newRow("one channel, No") << QVector<QVector<int>>{{0, 1, 2, 3, 4, 5}, {0}, {1}} << one
                                         << int(QMessageBox::No);
        QTest::newRow("one channel, Yes") << QVector<QVector<int>>{{0}, {2}, none} << one << int(QMessageBox::Yes);
        // Channel 0's unit 1 and channel 1's unit 3 make two selected channels with sorted units.
        QTest::newRow("two channels, No") << QVector<QVector<int>>{{0, 1}, {-1, 3}, none} << two
                                          << int(QMessageBox::No);
        // Channel 2's unit 4 is not counted; channels 0 and 1 are.
        QTest::newRow("two channels, Yes") << QVector<QVector<int>>{{1}, {0, 7}, {4}} << two << int(QMessageBox::Yes);
    }
    void detectAsksBeforeDiscardingSortedUnits()
    {
        QFETCH(QVector<QVector<int>>, units);
        QFETCH(QString, question);
        QFETCH(int, answer);
        // Channels past the end of the row's list get no unit set at all.
        for (int channel = 0; channel < units.size(); ++channel)
            giveUnits(channel, units[channel]);
        // Units are read before the panel exists, so the No rows can check that nothing was
        // discarded.
        const QVector<int> before[3] = {unitsOf(0), unitsOf(1), unitsOf(2)};
        OptionsDetectFrame panel;
        panel.show();
        QVERIFY(QTest::qWaitForWindowExposed(&panel));
        const DetectForm form(&panel);
        // Detect must start checked so that the No rows can show the highlight survives.
        QVERIFY(form.pushButtonDetect->isChecked());

        GuiTest::ModalAnswers answers;
        // An answer is queued only when a box is expected; NoButton rows expect none.
        if (answer != QMessageBox::NoButton)
            answers.button(QMessageBox::StandardButton(answer));
        QTest::mouseClick(form.pushButtonDetect, Qt::LeftButton);
        if (question.isEmpty()) {
            // No box of any title may appear when no sorted units are at stake.
            QCOMPARE(answers.titles(), QStringList());
        } else {
            QCOMPARE(answers.seen().size(), 1);
            const GuiTest::ModalAnswers::Box &box = answers.seen().first();
            QCOMPARE(box.title, QStringLiteral("Discard Sorted Units"));
            QCOMPARE(box.text, question);
            QCOMPARE(box.icon, QMessageBox::Question);
            QCOMPARE(box.buttons, QMessageBox::Yes | QMessageBox::No);
            QCOMPARE(box.defaultButton, QMessageBox::No);
        }

        // Detection starts both when no question was asked and when Yes was answered; only No
        // keeps it from starting.
        const bool starts = answer != QMessageBox::No;
        ChannelConfigModel *m = ChannelConfigModel::instance();
        QCOMPARE(m->isDetecting(), starts);
        QCOMPARE(ChannelModelFixture::raw(0, ColState).toInt(), int(starts ? StateDetecting : StateSelected));
        QCOMPARE(ChannelModelFixture::raw(1, ColState).toInt(), int(starts ? StateDetecting : StateSelected));
        QCOMPARE(ChannelModelFixture::raw(2, ColState).toInt(), int(StateIdle));
        if (starts) {
            // The started batch is cancelled before the test returns, so no detection is left
            // running.
            m->cancelAllDetection();
            return;
        }
        // After No, the highlight and the label are unchanged, nothing is queued, and each channel
        // still holds the units read before the click.
        QVERIFY(form.pushButtonDetect->isChecked());
        QCOMPARE(form.pushButtonDetect->text(), QStringLiteral("Detect"));
        QCOMPARE(m->batchQueueSize(), 0);
        for (int channel = 0; channel < 3; ++channel)
            QCOMPARE(unitsOf(channel), before[channel]);
    }

    void sectionsCollapseAndStayCollapsed()
    {
        OptionsDetectFrame panel;
        panel.show();
        QVERIFY(QTest::qWaitForWindowExposed(&panel));
        const DetectForm form(&panel);
        const DetectForm *ui = &form;
        // Clicking the section's check box collapses it; changing the current channel must not
        // reopen it, and only a second click does.
        ui->checkBoxThreshold->click();
        QVERIFY(!ui->widgetThreshold->isVisible());
        ChannelModelFixture::clickRow(2);
        QVERIFY(!ui->widgetThreshold->isVisible());
        ui->checkBoxThreshold->click();
        QVERIFY(ui->widgetThreshold->isVisible());
    }

    void optionsSliderShowsThePagePanel_data()
    {
        QTest::addColumn<int>("page");
        QTest::addColumn<bool>("detect");
        QTest::addColumn<bool>("sort");
        // In each row the slider itself is visible; Detect and Sort show only their own frame,
        // while Publish and no recording show neither.
        QTest::newRow("Detect") << int(PageDetect) << true << false;
        QTest::newRow("Sort") << int(PageSort) << false << true;
        QTest::newRow("Publish") << int(PagePublish) << false << false;
        QTest::newRow("no recording") << int(PageNone) << false << false;
    }
    void optionsSliderShowsThePagePanel()
    {
        QFETCH(int, page);
        QFETCH(bool, detect);
        QFETCH(bool, sort);
        OptionsSlider slider;
        slider.showPage(page);
        QVERIFY(slider.isVisible());
        QCOMPARE(slider.detectFrame()->isVisible(), detect);
        QCOMPARE(slider.sortFrame()->isVisible(), sort);
    }

    // In a dock taller than the panel, the shown panel starts at the top and
    // the spare height stays below it.
    void optionsSliderPanelSitsAtTheTop_data()
    {
        QTest::addColumn<int>("page");
        QTest::newRow("Detect") << int(PageDetect);
        QTest::newRow("Sort") << int(PageSort);
    }
    void optionsSliderPanelSitsAtTheTop()
    {
        QFETCH(int, page);
        OptionsSlider slider;
        // A height of 1400 pixels leaves spare height below either panel.
        slider.resize(400, 1400);
        slider.showPage(page);
        QVERIFY(QTest::qWaitForWindowExposed(&slider));
        QWidget *panel = page == PageDetect ? static_cast<QWidget *>(slider.detectFrame()) : slider.sortFrame();
        // QTRY_COMPARE polls until the layout has placed the panel at the top or the timeout
        // passes.
        QTRY_COMPARE(panel->y(), 0);
    }

    void screenshot()
    {
        setBoth(ColHpFilter, 2); // Chebyshev1
        setBoth(ColCutoffFreq, 300);
        setBoth(ColHpOrder, 4);
        // T 1 negative and T 2 positive keep the dual pair on opposite signs.
        setBoth(ColT1, -240);
        setBoth(ColT2, 240);
        setBoth(ColRmsMult, 4.5);
        setThresholdType(QStringLiteral("Dual"));
        ChannelModelFixture::setRaw(0, ColWaveforms, 48213);
        ChannelModelFixture::setRaw(1, ColWaveforms, 10);
        OptionsSlider slider;
        slider.resize(335, 700);
        slider.showPage(PageDetect);
        QVERIFY(QTest::qWaitForWindowExposed(&slider));
        // Made current after show, as in the other tests, so the panel shows channel 0's 48213
        // waveforms while channel 1 is also selected.
        ChannelModelFixture::clickRow(0);
        QList<int> added{1}, none;
        ChannelConfigModel::instance()->slotSelectionChanged(added, none);
        // An empty result from saveScreenshot fails the test.
        QVERIFY(!GuiTest::saveScreenshot(&slider, QStringLiteral("options_detect")).isEmpty());
    }
};

QTEST_MAIN(TestOptionsDetectFrame)
#include "tst_optionsdetectframe.moc"
