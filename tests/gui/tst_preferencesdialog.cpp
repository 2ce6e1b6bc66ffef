// The preferences dialog: its form, the values it loads from ConfigModel
// without running its slots, the session check boxes that exclude each
// other, and that only Ok writes the model.
#include "app/PreferencesDialog.h"
#include "model/ConfigModel.h"
#include "tests/gui/support/NamedChild.h"
#include "tests/gui/support/Screenshot.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTabWidget>
#include <QtTest>

using GuiTest::child;

namespace {

QCheckBox *box(const QObject &dialog, const char *name)
{
    return child<QCheckBox>(dialog, name);
}

void setPreferences(const QString &samples, const QString &spikes, bool deleteFiles, bool continueSession,
                    bool askSession, bool updates)
{
    ConfigModel *config = ConfigModel::instance();
    const auto text = [](bool on) { return on ? QStringLiteral("true") : QStringLiteral("false"); };
    config->setValue(ConfigModel::NumberSamplesToDisplay, samples);
    config->setValue(ConfigModel::NumberSpikesToDisplay, spikes);
    config->setValue(ConfigModel::DeletionOfChannelFiles, text(deleteFiles));
    config->setValue(ConfigModel::ContinuePrevEditingSession, text(continueSession));
    config->setValue(ConfigModel::AskContinuePrevEditingSession, text(askSession));
    config->setValue(ConfigModel::UpdatesOnStartup, text(updates));
}

bool preference(int column)
{
    return QVariant(ConfigModel::instance()->value(column)).toBool();
}

void press(QDialog &dialog, QDialogButtonBox::StandardButton which)
{
    child<QDialogButtonBox>(dialog, "buttonBox")->button(which)->click();
}

} // namespace

class TestPreferencesDialog : public QObject
{
    Q_OBJECT
private slots:
    void form()
    {
        setPreferences(QStringLiteral("3600000"), QStringLiteral("10000"), false, true, false, true);
        PreferencesDialog dialog;
        QCOMPARE(dialog.objectName(), QStringLiteral("PreferencesDialog"));
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Preferences"));
        QCOMPARE(dialog.size(), QSize(409, 254));
        QCOMPARE(dialog.styleSheet(), QStringLiteral("QDialog {\nbackground: #FFFFFF;\nborder: 1px solid gray;\n}"));
        QVERIFY(dialog.continuousDataAvailable);

        auto *tabs = child<QTabWidget>(dialog, "tabWidget");
        QCOMPARE(tabs->count(), 3);
        const char *tabNames[] = {"displayTab", "warningsTab", "updatesTab"};
        const char *tabTexts[] = {"Display", "Warnings", "Updates"};
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(tabs->widget(i)->objectName(), QLatin1String(tabNames[i]));
            QCOMPARE(tabs->tabText(i), QLatin1String(tabTexts[i]));
        }
        QCOMPARE(tabs->currentIndex(), 0);

        auto *samples = child<QSpinBox>(dialog, "spinBoxNSamples");
        auto *spikes = child<QSpinBox>(dialog, "spinBoxNWaveforms");
        QCOMPARE(samples->minimum(), 10000);
        QCOMPARE(samples->maximum(), 100000000);
        QCOMPARE(spikes->minimum(), 100);
        QCOMPARE(spikes->maximum(), 10000000);
        QCOMPARE(child<QLabel>(dialog, "labelContinuousSamples")->text(),
                 QStringLiteral("Number of continuous samples"));
        QCOMPARE(child<QLabel>(dialog, "labelSpikes")->text(), QStringLiteral("Number of spikes"));
        QCOMPARE(box(dialog, "checkBoxUpdatesOnStartup")->text(), QStringLiteral("Check for updates on startup"));
        auto *note = child<QLabel>(dialog, "labelDeleteFiles");
        QVERIFY(note->wordWrap());
        QCOMPARE(note->minimumHeight(), 60);
        QCOMPARE(note->palette().color(QPalette::Active, QPalette::WindowText), QColor(0, 134, 0));
        QCOMPARE(note->palette().color(QPalette::Disabled, QPalette::WindowText), QColor(120, 120, 120));

        // The model's values replace the form's own.
        QCOMPARE(samples->value(), 3600000);
        QCOMPARE(spikes->value(), 10000);
        QVERIFY(!box(dialog, "checkBoxDeleteFiles")->isChecked());
        QVERIFY(box(dialog, "checkBoxContinuePrevSession")->isChecked());
        QVERIFY(!box(dialog, "checkBoxAskPrevSession")->isChecked());
        QVERIFY(box(dialog, "checkBoxUpdatesOnStartup")->isChecked());

        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QVERIFY(!GuiTest::saveScreenshot(&dialog, QStringLiteral("preferences-dialog-display")).isEmpty());
        tabs->setCurrentIndex(1);
        QVERIFY(!GuiTest::saveScreenshot(&dialog, QStringLiteral("preferences-dialog-warnings")).isEmpty());
        tabs->setCurrentIndex(2);
        QVERIFY(!GuiTest::saveScreenshot(&dialog, QStringLiteral("preferences-dialog-updates")).isEmpty());
    }

    void samplesRowFollowsContinuousData()
    {
        for (bool available : {false, true}) {
            PreferencesDialog dialog;
            dialog.continuousDataAvailable = available;
            dialog.show();
            QVERIFY(QTest::qWaitForWindowExposed(&dialog));
            QCOMPARE(child<QSpinBox>(dialog, "spinBoxNSamples")->isVisible(), available);
            QCOMPARE(child<QLabel>(dialog, "labelContinuousSamples")->isVisible(), available);
            QVERIFY(child<QSpinBox>(dialog, "spinBoxNWaveforms")->isVisible());
        }
    }

    // Loading shows the stored combination as it is; only the user's ticks
    // run the rules between the boxes.
    void sessionBoxes()
    {
        setPreferences(QStringLiteral("3600000"), QStringLiteral("10000"), true, true, true, false);
        PreferencesDialog dialog;
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        auto *deleteFiles = box(dialog, "checkBoxDeleteFiles");
        auto *continueSession = box(dialog, "checkBoxContinuePrevSession");
        auto *ask = box(dialog, "checkBoxAskPrevSession");
        for (QCheckBox *b : {deleteFiles, continueSession, ask}) {
            QVERIFY(b->isChecked());
            QVERIFY(b->isEnabled());
        }

        continueSession->setChecked(false);
        continueSession->setChecked(true);
        QVERIFY(!ask->isChecked());
        ask->setChecked(true);
        QVERIFY(!continueSession->isChecked());

        deleteFiles->setChecked(false);
        QVERIFY(ask->isChecked() && ask->isEnabled());
        QVERIFY(!continueSession->isChecked() && continueSession->isEnabled());

        continueSession->setChecked(true);
        deleteFiles->setChecked(true);
        QVERIFY(!ask->isChecked() && !ask->isEnabled());
        QVERIFY(!continueSession->isChecked() && !continueSession->isEnabled());
    }

    void okWritesEveryValue()
    {
        setPreferences(QStringLiteral("5000"), QStringLiteral("250"), false, false, true, false);
        PreferencesDialog dialog;
        dialog.continuousDataAvailable = false;
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QSignalSpy samplesChanged(ConfigModel::instance(), &ConfigModel::numDisplayedSamplesChanged);
        QSignalSpy spikesChanged(ConfigModel::instance(), &ConfigModel::numDisplayedWaveformsChanged);
        box(dialog, "checkBoxUpdatesOnStartup")->setChecked(true);
        box(dialog, "checkBoxContinuePrevSession")->setChecked(true);
        press(dialog, QDialogButtonBox::Ok);

        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        // A hidden, unchanged samples limit below the range is written clamped.
        QCOMPARE(ConfigModel::instance()->numSamplesToDisplay(), 10000ull);
        QCOMPARE(ConfigModel::instance()->numSpikesToDisplay(), 250ull);
        QVERIFY(samplesChanged.count() >= 1);
        QVERIFY(spikesChanged.count() >= 1);
        QVERIFY(preference(ConfigModel::UpdatesOnStartup));
        QVERIFY(preference(ConfigModel::ContinuePrevEditingSession));
        QVERIFY(!preference(ConfigModel::AskContinuePrevEditingSession));
        QVERIFY(!preference(ConfigModel::DeletionOfChannelFiles));
    }

    void cancelWritesNothing()
    {
        setPreferences(QStringLiteral("3600000"), QStringLiteral("10000"), false, true, false, false);
        PreferencesDialog dialog;
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QSignalSpy samplesChanged(ConfigModel::instance(), &ConfigModel::numDisplayedSamplesChanged);
        child<QSpinBox>(dialog, "spinBoxNSamples")->setValue(20000);
        box(dialog, "checkBoxDeleteFiles")->setChecked(true);
        box(dialog, "checkBoxUpdatesOnStartup")->setChecked(true);
        press(dialog, QDialogButtonBox::Cancel);

        QCOMPARE(dialog.result(), int(QDialog::Rejected));
        QCOMPARE(samplesChanged.count(), 0);
        QCOMPARE(ConfigModel::instance()->numSamplesToDisplay(), 3600000ull);
        QVERIFY(!preference(ConfigModel::DeletionOfChannelFiles));
        QVERIFY(preference(ConfigModel::ContinuePrevEditingSession));
        QVERIFY(!preference(ConfigModel::UpdatesOnStartup));
    }
};

QTEST_MAIN(TestPreferencesDialog)
#include "tst_preferencesdialog.moc"
