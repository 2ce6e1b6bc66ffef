// The tool-bar widget action (buttons built per tool bar, tool tip and icon
// rules, presses) and the zoom tool bar's signals.
#include "app/ToolbarWidgetAction.h"
#include "app/ZoomToolBar.h"
#include "panels/ArrowButton.h"
#include "panels/QuarnvaleButton.h"

#include <QToolBar>
#include <QtTest>

namespace {

// Returns the widget the tool bar built for the action, cast to QuarnvaleButton; the result is
// null when the tool bar holds no widget for it or the widget is of another class, which is why
// callers check it before use.
QuarnvaleButton *buttonIn(QToolBar &toolBar, QAction *action)
{
    return qobject_cast<QuarnvaleButton *>(toolBar.widgetForAction(action));
}

} // namespace

// Each test builds its own tool bars and actions on the stack, so nothing carries over from one
// test to the next.
class TestToolbarWidgets : public QObject
{
    Q_OBJECT
private slots:
    void buttonPerToolBar()
    {
        QToolBar first, second;
        // The first tool bar is only the action's parent; no button exists until the action is
        // added to a tool bar, and the last argument is the button kind that the kinds test
        // covers.
        ToolbarWidgetAction action(&first, QStringLiteral("Align"), 1);
        QSignalSpy pressed(&action, &ToolbarWidgetAction::pressed);
        first.addAction(&action);
        // One action added to two tool bars must give each tool bar its own button, which the
        // inequality below checks.
        second.addAction(&action);
        QuarnvaleButton *firstButton = buttonIn(first, &action);
        QuarnvaleButton *secondButton = buttonIn(second, &action);
        QVERIFY(firstButton && secondButton);
        QVERIFY(firstButton != secondButton);
        QCOMPARE(firstButton->text(), QStringLiteral("Align"));
        // widget() reports only the button built most recently, here the second tool bar's.
        QCOMPARE(action.widget(), secondButton);

        // Only the last button built hears the tool tip.
        action.setWidgetToolTip(QStringLiteral("Align the waveforms"));
        QCOMPARE(firstButton->toolTip(), QString());
        QCOMPARE(secondButton->toolTip(), QStringLiteral("Align the waveforms"));

        // Press and release are sent separately so the count shows when pressed fires: the first
        // pair gives 1, the second press alone reaches 2, and its release adds nothing.
        QTest::mousePress(firstButton, Qt::LeftButton);
        QTest::mouseRelease(firstButton, Qt::LeftButton);
        QCOMPARE(pressed.count(), 1);
        QTest::mousePress(secondButton, Qt::LeftButton);
        QCOMPARE(pressed.count(), 2);
        QTest::mouseRelease(secondButton, Qt::LeftButton);
        QCOMPARE(pressed.count(), 2);

        // A tool tip stored earlier reaches the buttons built later.
        QToolBar third;
        third.addAction(&action);
        QCOMPARE(buttonIn(third, &action)->toolTip(), QStringLiteral("Align the waveforms"));
    }

    // A button that already exists keeps its size hint when the icon file is set; only buttons
    // built after setIconFile size themselves from the image.
    void iconFileAppliesToLaterButtons()
    {
        QToolBar first, second;
        ToolbarWidgetAction action(&first, QString(), 1);
        first.addAction(&action);
        QuarnvaleButton *firstButton = buttonIn(first, &action);
        // The resize to 50 wide is what the size hint reports as its width afterwards, with a
        // height of 22.
        firstButton->resize(50, 30);
        action.setIconFile(QStringLiteral(":/new/Bitmaps/Bitmaps/pca_PB.png"));
        QCOMPARE(firstButton->sizeHint(), QSize(50, 22));

        second.addAction(&action);
        // The 29 x 23 image plus 4 pixels of width.
        QCOMPARE(buttonIn(second, &action)->sizeHint(), QSize(33, 23));
    }

    // Kind 1 has the accent look while unchecked; kind 2 the plain one, and
    // the accent look once its button is made checkable and checked.
    void kinds_data()
    {
        // top is the colour expected just under the button's top edge for that kind and checked
        // state.
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("checked");
        QTest::addColumn<QColor>("top");
        QTest::newRow("kind 1") << 1 << false << QColor("#00b3f9");
        QTest::newRow("kind 2") << 2 << false << QColor("#e9e9e9");
        QTest::newRow("kind 2 checked") << 2 << true << QColor("#00b3f9");
    }
    // Paints one button per row and compares a single pixel with the expected colour, allowing 3
    // per channel.
    void kinds()
    {
        QFETCH(int, kind);
        QFETCH(bool, checked);
        QFETCH(QColor, top);
        QToolBar toolBar;
        // Away from where the cursor rests, so that the button is not hovered.
        toolBar.move(900, 700);
        ToolbarWidgetAction action(&toolBar, QStringLiteral("Sort"), kind);
        toolBar.addAction(&action);
        QuarnvaleButton *button = buttonIn(toolBar, &action);
        // setCheckable comes first because QAbstractButton ignores setChecked on a button that is
        // not checkable; with false both calls leave the button unchecked.
        button->setCheckable(checked);
        button->setChecked(checked);
        button->resize(80, 100);
        // Pixel (5, 1) is one row below the top edge and near the left, inside the 80 x 100
        // button.
        const QColor painted = button->grab().toImage().pixelColor(5, 1);
        // On failure the message prints the colour actually painted.
        QVERIFY2(qAbs(painted.red() - top.red()) <= 3 && qAbs(painted.green() - top.green()) <= 3
                     && qAbs(painted.blue() - top.blue()) <= 3,
                 qPrintable(painted.name()));
    }

    // Removing the action deletes its button later and forgets it; a button
    // deleted with its tool bar is forgotten too, so the setter cannot reach
    // a deleted widget.
    void forgetsDeletedButtons()
    {
        QToolBar kept;
        ToolbarWidgetAction action(&kept, QStringLiteral("Detect"), 2);
        kept.addAction(&action);
        // The QPointer becomes null once the button is deleted, which lets the test watch the
        // deferred deletion.
        QPointer<QuarnvaleButton> button = buttonIn(kept, &action);
        kept.removeAction(&action);
        QCOMPARE(action.widget(), nullptr);
        // Right after removal the button still exists but is hidden; QTRY_VERIFY runs the event
        // loop until the deletion has gone through.
        QVERIFY(button && button->isHidden());
        QTRY_VERIFY(!button);

        // The tool bar is on the heap so that deleting it mid-test takes its button with it.
        auto *doomed = new QToolBar;
        doomed->addAction(&action);
        QVERIFY(action.widget());
        delete doomed;
        QCOMPARE(action.widget(), nullptr);
        // With no widget left, this call must return without touching any widget.
        action.setWidgetToolTip(QStringLiteral("no widget to reach"));
    }

    // arrowType picks the button and value is the zoomType the click must emit: types 2 to 5 give
    // 0 to 3, and type 6 gives 6.
    void zoomButtons_data()
    {
        QTest::addColumn<int>("arrowType");
        QTest::addColumn<int>("value");
        QTest::addColumn<QString>("toolTip");
        QTest::newRow("2 zooms in vertically") << 2 << 0 << "Zoom in Vertically";
        QTest::newRow("3 zooms out vertically") << 3 << 1 << "Zoom out Vertically";
        QTest::newRow("4 zooms in horizontally") << 4 << 2 << "Zoom in Horizontally";
        QTest::newRow("5 zooms out horizontally") << 5 << 3 << "Zoom out Horizontally";
        QTest::newRow("6 fits in view") << 6 << 6 << "Fit in View";
    }
    void zoomButtons()
    {
        QFETCH(int, arrowType);
        QFETCH(int, value);
        QFETCH(QString, toolTip);
        ZoomToolBar toolBar;
        toolBar.show();
        // The tool bar must be shown and exposed for the mouse click to reach the button.
        QVERIFY(QTest::qWaitForWindowExposed(&toolBar));
        QSignalSpy spy(&toolBar, &ZoomToolBar::zoomChanged);
        ArrowButton *button = toolBar.button(arrowType);
        QVERIFY(button);
        QCOMPARE(button->arrowType(), arrowType);
        QCOMPARE(button->toolTip(), toolTip);
        QTest::mouseClick(button, Qt::LeftButton);
        QCOMPARE(spy.count(), 1);
        // The signal's argument is read back as zoomType and compared as an int with the row's
        // value.
        QCOMPARE(int(spy.at(0).at(0).value<zoomType>()), value);
    }

    // The five buttons are square, one text line high, top to bottom in the
    // order of their types; the slots alone emit the scroll steps.
    void zoomLayout()
    {
        ZoomToolBar toolBar;
        toolBar.show();
        QVERIFY(QTest::qWaitForWindowExposed(&toolBar));
        QCOMPARE(toolBar.orientation(), Qt::Vertical);
        // The expected side is the default font's bounding-box height for "123" plus 2, truncated;
        // for example a height of 15.4 gives 17.
        const int side = int(QFontMetricsF(QFont()).boundingRect(QStringLiteral("123")).height() + 2);
        // Starting at -1 lets the first button's top be 0; each later top must lie below the
        // previous bottom, so the buttons stack downward without overlapping.
        int previousBottom = -1;
        for (int type = 2; type <= 6; ++type) {
            ArrowButton *button = toolBar.button(type);
            QCOMPARE(button->maximumSize(), QSize(side, side));
            const QRect geometry(button->mapTo(&toolBar, QPoint(0, 0)), button->size());
            QVERIFY2(geometry.top() > previousBottom, qPrintable(QString::number(type)));
            previousBottom = geometry.bottom();
        }
        // Types 1 and 7 lie outside 2 to 6 and have no button, so button() returns null for them.
        QVERIFY(!toolBar.button(1) && !toolBar.button(7));
    }

    void zoomSlots_data()
    {
        QTest::addColumn<QByteArray>("slot");
        QTest::addColumn<int>("value");
        // Values 4 and 5 come from slots that have no button; the names must match the slots
        // exactly, including the lower-case i of slotHinc.
        QTest::newRow("slotVInc") << QByteArray("slotVInc") << 0;
        QTest::newRow("slotVDec") << QByteArray("slotVDec") << 1;
        QTest::newRow("slotHinc") << QByteArray("slotHinc") << 2;
        QTest::newRow("slotHDec") << QByteArray("slotHDec") << 3;
        QTest::newRow("slotLeft") << QByteArray("slotLeft") << 4;
        QTest::newRow("slotRight") << QByteArray("slotRight") << 5;
        QTest::newRow("slotFitToView") << QByteArray("slotFitToView") << 6;
    }
    void zoomSlots()
    {
        QFETCH(QByteArray, slot);
        QFETCH(int, value);
        ZoomToolBar toolBar;
        QSignalSpy spy(&toolBar, &ZoomToolBar::zoomChanged);
        // invokeMethod finds the slot by name with one bool argument and returns false when no
        // such slot exists, which fails the row.
        QVERIFY(QMetaObject::invokeMethod(&toolBar, slot.constData(), Q_ARG(bool, true)));
        QCOMPARE(spy.count(), 1);
        QCOMPARE(int(spy.at(0).at(0).value<zoomType>()), value);
    }
};

// QTEST_MAIN creates a full application object, which the widgets in these tests need.
QTEST_MAIN(TestToolbarWidgets)
#include "tst_toolbarwidgets.moc"
