// The load-parameters dialog: its form, the choice it returns and the
// channel list read from a range text, bounded by the channels that exist.
#include "app/LoadParametersDialog.h"
#include "tests/gui/support/NamedChild.h"
#include "tests/gui/support/Screenshot.h"
#include "tests/support/ChannelRows.h"

#include <QButtonGroup>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QtTest>

using GuiTest::child;

// Qt Test calls this once before the first test function. The 30 given here is the channel count
// the expected lists below assume; for example, "31-40" in selection_data yields no channel.
class TestLoadParametersDialog : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { ChannelRows::reset(30); }

    // Checks the dialog's fixed properties, which are compared exactly, so any change to the form
    // must be matched here. It then shows the dialog filled with the example text and saves a
    // screenshot.
    void form()
    {
        LoadParametersDialog dialog;
        QCOMPARE(dialog.objectName(), QStringLiteral("LoadParametersDialog"));
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Load Parameters"));
        QCOMPARE(dialog.size(), QSize(346, 218));
        QCOMPARE(dialog.styleSheet(), QStringLiteral("QDialog{\nbackground: #FFFFFF;\n}\n\n"));
        QCOMPARE(child<QWidget>(dialog, "layoutWidget")->geometry(), QRect(9, 9, 331, 201));
        QCOMPARE(child<QLabel>(dialog, "TextLabel")->text(),
                 QStringLiteral("Please select the channels that you wish to import detection and sorting "
                                "parameters for:"));
        QVERIFY(child<QLabel>(dialog, "TextLabel")->wordWrap());
        QCOMPARE(child<QLabel>(dialog, "ExampleLabel")->textFormat(), Qt::RichText);
        QCOMPARE(child<QLabel>(dialog, "ExampleLabel")->text(), QStringLiteral("Example: 1-5, 17, 19-21"));

        auto *group = child<QButtonGroup>(dialog, "buttonGroup");
        auto *all = child<QRadioButton>(dialog, "radioButtonAll");
        auto *range = child<QRadioButton>(dialog, "radioButtonRange");
        QVERIFY(group && group->exclusive());
        // Button ids 0 and 1 are the values selection takes for All and Range in the selection
        // test. The value 2 below stands for neither choice having been made.
        QCOMPARE(group->id(all), 0);
        QCOMPARE(group->id(range), 1);
        QCOMPARE(all->text(), QStringLiteral("All"));
        QCOMPARE(range->text(), QStringLiteral("Range"));
        // The dialog opens with no choice made and with the range input disabled; clicking Range
        // enables it, as allEmptiesAndDisablesTheRange shows.
        QVERIFY(!all->isChecked() && !range->isChecked());
        QVERIFY(!child<QLineEdit>(dialog, "rangeInput")->isEnabled());
        QCOMPARE(dialog.selection, 2);
        QVERIFY(dialog.rangeText.isEmpty());

        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        // Range is clicked first so the line edit is enabled when the example text is typed into
        // it.
        range->click();
        QTest::keyClicks(child<QLineEdit>(dialog, "rangeInput"), QStringLiteral("1-5, 17, 19-21"));
        // A non-empty returned path is taken as the image having been written.
        QVERIFY(!GuiTest::saveScreenshot(&dialog, QStringLiteral("load-parameters-dialog")).isEmpty());
    }

    // Each row pairs a range text with the channels expected from channelsOf with 30 channels.
    // Channels come out in the text's order with repeats kept, and a part that cannot be read adds
    // nothing. For example, "2--4" still gives 2, 3, 4, while "1 2" gives 12 because blanks are
    // dropped before the number is read.
    void channelsOf_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QList<int>>("expected");
        QTest::newRow("example") << "1-5, 17, 19-21" << QList<int>{1, 2, 3, 4, 5, 17, 19, 20, 21};
        QTest::newRow("repeats kept") << "3,3" << QList<int>{3, 3};
        QTest::newRow("order of the text kept") << "9,2-3,1" << QList<int>{9, 2, 3, 1};
        // A range whose start is above its end is not reversed; it yields nothing.
        QTest::newRow("descending range") << "5-1" << QList<int>{};
        QTest::newRow("empty parts skipped") << ",,7," << QList<int>{7};
        QTest::newRow("blanks removed inside numbers") << "1 2" << QList<int>{12};
        QTest::newRow("lone minus") << "-4" << QList<int>{};
        QTest::newRow("double minus") << "2--4" << QList<int>{2, 3, 4};
        QTest::newRow("three pieces") << "1-2-3" << QList<int>{};
        QTest::newRow("letter") << "a" << QList<int>{};
        QTest::newRow("fraction") << "2.5" << QList<int>{};
        QTest::newRow("empty") << "" << QList<int>{};
        // Bounded by the 30 channels that exist, read in 64 bits.
        QTest::newRow("range to the largest int") << "1-2147483647" << QList<int>{
            1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30};
        // The upper bound is read in 64 bits and then cut to the 30 channels, so only 29 and 30
        // remain.
        QTest::newRow("range to the largest 64-bit number") << "29-9223372036854775807" << QList<int>{29, 30};
        // A bound that does not fit in 64 bits makes the whole part unreadable, not clipped to 30.
        QTest::newRow("bound past 64 bits") << "29-99999999999999999999" << QList<int>{};
        QTest::newRow("number past int") << "4294967297" << QList<int>{};
        // Channels are counted from 1, so 0 is dropped and only 1 and 2 of "0-2" remain.
        QTest::newRow("channel 0 does not exist") << "0-2" << QList<int>{1, 2};
        // 31 and the whole of 40-50 lie past channel 30, so only the final 30 survives.
        QTest::newRow("channels past the last") << "31, 40-50, 30" << QList<int>{30};
    }

    void channelsOf()
    {
        QFETCH(QString, text);
        QFETCH(QList<int>, expected);
        QCOMPARE(LoadParametersDialog::channelsOf(text, 30), expected);
    }

    // With zero channels even the widest range gives an empty list.
    void noChannelsNoList()
    {
        QVERIFY(LoadParametersDialog::channelsOf(QStringLiteral("1-2147483647"), 0).isEmpty());
    }

    // Each row names the radio button clicked (empty means none), the text typed, and whether Ok
    // or Cancel is pressed. It then gives the selection, rangeText and channels the dialog should
    // hold afterwards.
    void selection_data()
    {
        QTest::addColumn<QString>("button"); // radio clicked, none when empty
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<int>("selection");
        QTest::addColumn<QString>("rangeText");
        QTest::addColumn<QList<int>>("channels");
        // With no radio clicked the input stays disabled, so nothing is typed and selection keeps
        // its starting value of 2.
        QTest::newRow("nothing checked") << "" << "" << true << 2 << "" << QList<int>{};
        QTest::newRow("all") << "radioButtonAll" << "" << true << 0 << "" << QList<int>{};
        QTest::newRow("range") << "radioButtonRange" << "2-4, 30" << true << 1 << "2-4, 30" << QList<int>{2, 3, 4, 30};
        // A Range choice with empty text falls back to 2, as if nothing had been chosen.
        QTest::newRow("range left empty") << "radioButtonRange" << "" << true << 2 << "" << QList<int>{};
        // A range naming no channel must not become "every channel".
        QTest::newRow("range without a number") << "radioButtonRange" << "abc" << true << 2 << "abc" << QList<int>{};
        // The text is kept, but no channel up to 30 is named, so selection falls back to 2 as in
        // the row above.
        QTest::newRow("range past the channels") << "radioButtonRange" << "31-40" << true << 2 << "31-40"
                                                 << QList<int>{};
        // Cancel discards both the Range choice and the typed "1-3": selection goes back to 2 and
        // rangeText to empty.
        QTest::newRow("cancelled") << "radioButtonRange" << "1-3" << false << 2 << "" << QList<int>{};
    }

    void selection()
    {
        QFETCH(QString, button);
        QFETCH(QString, typed);
        QFETCH(bool, ok);
        QFETCH(int, selection);
        QFETCH(QString, rangeText);
        QFETCH(QList<int>, channels);

        LoadParametersDialog dialog;
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        // The button name is converted to Latin-1 because child() takes the object name as a C
        // string.
        if (!button.isEmpty())
            child<QRadioButton>(dialog, button.toLatin1().constData())->click();
        QTest::keyClicks(child<QLineEdit>(dialog, "rangeInput"), typed);
        auto *box = child<QDialogButtonBox>(dialog, "buttonBox");
        // Pressing the box's button closes the dialog, and result() then tells which way it
        // closed.
        box->button(ok ? QDialogButtonBox::Ok : QDialogButtonBox::Cancel)->click();

        QCOMPARE(dialog.result(), ok ? int(QDialog::Accepted) : int(QDialog::Rejected));
        QCOMPARE(dialog.selection, selection);
        QCOMPARE(dialog.rangeText, rangeText);
        QCOMPARE(dialog.channels(), channels);
    }

    // Choosing All clears and disables the range input. Choosing Range again enables it, but the
    // earlier "1-3" is not brought back.
    void allEmptiesAndDisablesTheRange()
    {
        LoadParametersDialog dialog;
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        auto *input = child<QLineEdit>(dialog, "rangeInput");
        child<QRadioButton>(dialog, "radioButtonRange")->click();
        QVERIFY(input->isEnabled());
        QTest::keyClicks(input, QStringLiteral("1-3"));

        child<QRadioButton>(dialog, "radioButtonAll")->click();
        QVERIFY(!input->isEnabled());
        QVERIFY(input->text().isEmpty());

        child<QRadioButton>(dialog, "radioButtonRange")->click();
        QVERIFY(input->isEnabled());
        QVERIFY(input->text().isEmpty());
    }
};

QTEST_MAIN(TestLoadParametersDialog)
#include "tst_loadparametersdialog.moc"
