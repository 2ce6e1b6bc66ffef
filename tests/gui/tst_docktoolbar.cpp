// The dock tool bar with its ten view docks: the dock-view list, pages,
// buttons that follow their docks, floating and docking, the popup menu.
#include "app/DockToolbar.h"
#include "app/DockViewList.h"
#include "app/DockWidget.h"
#include "app/DockWidgetTitleBar.h"
#include "panels/QuarnvaleButton.h"

#include <QHideEvent>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QPointer>
#include <QShowEvent>
#include <QStyle>
#include <QTabBar>
#include <QToolButton>
#include <QtTest>
#include <QtTest/qtestspontaneevent.h>

#include <memory>

namespace {

// Renders an icon at 16 x 16 and converts it to ARGB32, so both sides of each icon comparison
// share one format. The float icon loaded from file in floatingAndDocking gets the same
// conversion.
QImage iconImage(const QIcon &icon)
{
    return icon.pixmap(16, 16).toImage().convertToFormat(QImage::Format_ARGB32);
}

// Returns the list entry's action. The tests read its visibility, which the page calls set. The
// entry pointer is not checked, so the index must lie within the list.
QAction *dockAction(int index)
{
    return DockViewList::entry(index)->action;
}

} // namespace

// Each slot runs between init and cleanup, so every test starts from a new window whose tool bar
// has just created all ten docks and their buttons.
class TestDockToolbar : public QObject
{
    Q_OBJECT
private:
    // Owns the main window. Resetting it in cleanup deletes the docks and buttons, which are
    // parented to it and to the tool bar.
    std::unique_ptr<QMainWindow> window;
    // Parented to the window and deleted with it. It is set again in each init.
    DockToolbar *toolBar = nullptr;

    // Each dock's visibility, its button's action visibility and the button's
    // checked state all equal the expected set.
    void verifyShown(const QSet<int> &shown)
    {
        // Walks every entry of the list. The dock's title goes into each failure message so that
        // the failing dock is named.
        for (int i = 0; i < DockViewList::count; ++i) {
            const bool expected = shown.contains(i);
            const QString title = DockViewList::entry(i)->title;
            QVERIFY2(DockToolbar::dockWidget(i)->isVisible() == expected, qPrintable(title));
            QVERIFY2(dockAction(i)->isVisible() == expected, qPrintable(title));
            QVERIFY2(DockToolbar::dockButton(i)->isChecked() == expected, qPrintable(title));
        }
    }

    // The docks of each page. Channels and Timeline belong to both pages,
    // Frequency Spectrum and Histograms to Detect only, the other six to Sort
    // only; Publish and the no-recording state show none.
    static void addPageRows()
    {
        // The page index feeds showPageDocks or adjustPopupMenu. The list holds the dock indices
        // expected to be visible or enabled.
        QTest::addColumn<int>("page");
        QTest::addColumn<QList<int>>("shown");
        QTest::newRow("Detect") << 0 << QList<int>{0, 1, 2, 3};
        QTest::newRow("Sort") << 1 << QList<int>{0, 1, 4, 5, 6, 7, 8, 9};
        // Pages 2 and 3 and the negative index expect an empty list, so an index with no docks
        // shows nothing rather than failing.
        QTest::newRow("Publish") << 2 << QList<int>{};
        QTest::newRow("no recording") << 3 << QList<int>{};
        QTest::newRow("negative page") << -1 << QList<int>{};
    }

private slots:
    void init()
    {
        // A fresh window per test keeps dock state from leaking between tests.
        window = std::make_unique<QMainWindow>();
        window->setCentralWidget(new QWidget);
        window->resize(1000, 800);
        // Constructing the tool bar is enough to create the docks. entries checks that they sit in
        // the window and that the buttons are the tool bar's children.
        toolBar = new DockToolbar(window.get());
        window->addToolBar(toolBar);
        window->show();
        // Waits until the window is on screen, because isVisible checks and simulated clicks need
        // a shown window.
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    }
    void cleanup()
    {
        // Deletes the window and with it every dock and button.
        window.reset();
        // The list forgets the deleted docks and buttons.
        QCOMPARE(DockToolbar::dockWidget(0), nullptr);
        QCOMPARE(DockToolbar::dockButton(0), nullptr);
    }

    // Gives the expected title, icon name and starting area for each index. Channels starts on the
    // right and Timeline at the bottom; the other eight start at the top.
    void entries_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("iconName");
        QTest::addColumn<int>("area");
        QTest::newRow("0") << 0 << "Channels" << "Channels" << int(Qt::RightDockWidgetArea);
        QTest::newRow("1") << 1 << "Timeline" << "TimeLine" << int(Qt::BottomDockWidgetArea);
        QTest::newRow("2") << 2 << "Frequency Spectrum" << "Frequency" << int(Qt::TopDockWidgetArea);
        QTest::newRow("3") << 3 << "Histograms" << "PeakHeightsHistogram" << int(Qt::TopDockWidgetArea);
        QTest::newRow("4") << 4 << "2D Clusters" << "2DClusters" << int(Qt::TopDockWidgetArea);
        QTest::newRow("5") << 5 << "3D Clusters" << "3DClusters" << int(Qt::TopDockWidgetArea);
        QTest::newRow("6") << 6 << "Units" << "Units" << int(Qt::TopDockWidgetArea);
        QTest::newRow("7") << 7 << "Feature vs Feature" << "Features" << int(Qt::TopDockWidgetArea);
        QTest::newRow("8") << 8 << "Waveforms" << "WaveForms" << int(Qt::TopDockWidgetArea);
        QTest::newRow("9") << 9 << "Cross Correlograms" << "CrossCorrelograms" << int(Qt::TopDockWidgetArea);
    }
    void entries()
    {
        QFETCH(int, index);
        QFETCH(QString, title);
        QFETCH(QString, iconName);
        // The area is carried as an int so that QFETCH and QCOMPARE work on the plain number.
        QFETCH(int, area);
        QCOMPARE(DockViewList::entry(index)->iconName, iconName);
        DockWidget *dock = DockToolbar::dockWidget(index);
        QVERIFY(dock);
        QCOMPARE(dock->objectName(), title);
        QCOMPARE(dock->windowTitle(), title);
        QCOMPARE(dock->titleBar()->titleLabel()->text(), title);
        QCOMPARE(dock->parentWidget(), window.get());
        QCOMPARE(int(window->dockWidgetArea(dock)), area);
        // Every dock refuses the left area and accepts the other three.
        QVERIFY(!dock->isAreaAllowed(Qt::LeftDockWidgetArea));
        QVERIFY(dock->isAreaAllowed(Qt::RightDockWidgetArea) && dock->isAreaAllowed(Qt::TopDockWidgetArea)
                && dock->isAreaAllowed(Qt::BottomDockWidgetArea));

        QuarnvaleButton *button = DockToolbar::dockButton(index);
        QVERIFY(button);
        QCOMPARE(button->parentWidget(), toolBar);
        // The tool tip is the fixed prefix followed by the dock's title, for example "Show or Hide
        // Units".
        QCOMPARE(button->toolTip(), QStringLiteral("Show or Hide ") + title);
        QVERIFY(button->isCheckable());
        // The 29 x 23 dock icon loaded: 4 pixels wider.
        QCOMPARE(button->sizeHint(), QSize(33, 23));
        // Starts checked because every dock is visible right after init.
        QVERIFY(button->isChecked());
    }

    void indicesOutsideTheList()
    {
        // Uses -1, 10 (one past the last of the ten entries) and 1000. The lookups give null, and
        // raiseDock and clearDock return without touching any dock.
        for (int index : {-1, 10, 1000}) {
            QCOMPARE(DockToolbar::dockWidget(index), nullptr);
            QCOMPARE(DockToolbar::dockButton(index), nullptr);
            DockToolbar::raiseDock(index);
            DockToolbar::clearDock(index);
        }
        // A dock is emptied without its content being deleted.
        auto *content = new QLabel(QStringLiteral("view"));
        DockToolbar::dockWidget(6)->setWidget(content);
        DockToolbar::clearDock(6);
        QCOMPARE(DockToolbar::dockWidget(6)->widget(), nullptr);
        QPointer<QLabel> guard(content);
        // Flushes any pending deleteLater. The guard still being non-null shows that clearDock did
        // not schedule the content for deletion.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(guard);
        // The test deletes the content itself, since clearDock only took it out of the dock.
        delete content;
    }

    void showPageDocks_data() { addPageRows(); }
    void showPageDocks()
    {
        QFETCH(int, page);
        QFETCH(QList<int>, shown);
        // Hides everything first, so any dock seen afterwards was shown by showPageDocks.
        DockToolbar::hideAllDocks();
        verifyShown({});
        DockToolbar::showPageDocks(page, true);
        // verifyShown takes a set, so one is built from the row's list.
        verifyShown(QSet<int>(shown.begin(), shown.end()));
        // Showing all docks brings every dock back and checks its button.
        DockToolbar::showAllDocks();
        for (int i = 0; i < DockViewList::count; ++i) {
            QVERIFY(DockToolbar::dockWidget(i)->isVisible());
            QVERIFY(DockToolbar::dockButton(i)->isChecked());
        }
    }

    // Without force, a page's dock that is already visible is left as it is,
    // its button included.
    void showPageDocksWithoutForce()
    {
        // Forcing the Detect page shows docks 0 to 3 and hides dock 6 together with its action.
        DockToolbar::showPageDocks(0, true);
        // Dock 6 shown by hand checks its button, but its action stays hidden. The check state
        // follows the dock, while the action follows the page calls.
        DockToolbar::dockWidget(6)->show();
        QVERIFY(!dockAction(6)->isVisible());
        QVERIFY(DockToolbar::dockButton(6)->isChecked());

        // Without force, dock 6 is already visible and is skipped, so its action stays hidden.
        // Docks 4, 5, 7, 8 and 9 were hidden, so they are shown and their actions made visible.
        DockToolbar::showPageDocks(1, false);
        QVERIFY(!dockAction(6)->isVisible());
        QVERIFY(DockToolbar::dockWidget(6)->isVisible());
        for (int i : {4, 5, 7, 8, 9}) {
            QVERIFY(dockAction(i)->isVisible());
            QVERIFY(DockToolbar::dockButton(i)->isChecked());
            QVERIFY(DockToolbar::dockWidget(i)->isVisible());
        }
        // Frequency Spectrum and Histograms are not on the Sort page, so they are hidden and their
        // buttons unchecked.
        for (int i : {2, 3}) {
            QVERIFY(!dockAction(i)->isVisible());
            QVERIFY(!DockToolbar::dockButton(i)->isChecked());
            QVERIFY(!DockToolbar::dockWidget(i)->isVisible());
        }
        // Forcing the same page again applies the page to dock 6 as well, which makes its action
        // visible.
        DockToolbar::showPageDocks(1, true);
        QVERIFY(dockAction(6)->isVisible());
    }

    // The close button unchecks the dock's button; the button shows the dock
    // again and brings it to the front of its tab group.
    void buttonAndDockFollowEachOther()
    {
        DockWidget *units = DockToolbar::dockWidget(6);
        DockWidget *waveforms = DockToolbar::dockWidget(8);
        // Puts Units and Waveforms in one tab group. Raising Waveforms leaves Units as the tab
        // behind, so the later check shows that the button raises it.
        window->tabifyDockWidget(units, waveforms);
        DockToolbar::raiseDock(8);
        // Gives the tab bar time to settle before the spy starts counting.
        QTest::qWait(20);
        QSignalSpy visibility(units, &DockWidget::dockVisibilityChanged);

        // The title bar's close button hides the dock, unchecks its button and emits exactly one
        // false.
        QTest::mouseClick(units->titleBar()->closeButton(), Qt::LeftButton);
        QVERIFY(!units->isVisible());
        QVERIFY(!DockToolbar::dockButton(6)->isChecked());
        QCOMPARE(visibility.count(), 1);
        QCOMPARE(visibility.at(0).at(0).toBool(), false);

        // Clicking the tool bar button shows the dock again and emits true as the second signal.
        QTest::mouseClick(DockToolbar::dockButton(6), Qt::LeftButton);
        QVERIFY(units->isVisible());
        QVERIFY(DockToolbar::dockButton(6)->isChecked());
        QCOMPARE(visibility.count(), 2);
        QCOMPARE(visibility.at(1).at(0).toBool(), true);
        QTest::qWait(20);
        QTabBar *tabs = nullptr;
        // The tab bars are children of the window and are not named, so the one holding the Units
        // tab is found by its text.
        for (QTabBar *bar : window->findChildren<QTabBar *>()) {
            for (int i = 0; i < bar->count(); ++i) {
                if (bar->tabText(i) == QLatin1String("Units"))
                    tabs = bar;
            }
        }
        QVERIFY(tabs);
        QCOMPARE(tabs->tabText(tabs->currentIndex()), QStringLiteral("Units"));

        // A second click on the checked button hides the dock again, so the button toggles.
        QTest::mouseClick(DockToolbar::dockButton(6), Qt::LeftButton);
        QVERIFY(!units->isVisible());
    }

    // Shows and hides caused by the window system (minimising) are not
    // reported, so the buttons keep their state.
    void spontaneousShowAndHideAreIgnored()
    {
        // Uses the Timeline dock, which starts visible with its button checked.
        DockWidget *dock = DockToolbar::dockWidget(1);
        QSignalSpy visibility(dock, &DockWidget::dockVisibilityChanged);
        // Delivered straight to the handler: sendEvent() would clear the
        // spontaneous flag. QObject::event is public.
        QObject *receiver = dock;
        QHideEvent hide;
        QSpontaneKeyEvent::setSpontaneous(&hide);
        // Calls event() directly because sendEvent would clear the spontaneous flag before
        // delivery.
        receiver->event(&hide);
        QShowEvent show;
        QSpontaneKeyEvent::setSpontaneous(&show);
        receiver->event(&show);
        // Neither spontaneous event emitted a signal, so the button stays checked.
        QCOMPARE(visibility.count(), 0);
        QVERIFY(DockToolbar::dockButton(1)->isChecked());

        // A hide raised by the program itself is reported as false and unchecks the button.
        QHideEvent ownHide;
        receiver->event(&ownHide);
        QCOMPARE(visibility.count(), 1);
        QCOMPARE(visibility.at(0).at(0).toBool(), false);
        QVERIFY(!DockToolbar::dockButton(1)->isChecked());
    }

    void floatingAndDocking()
    {
        // Uses the Feature vs Feature dock, which starts docked.
        DockWidget *dock = DockToolbar::dockWidget(7);
        DockWidgetTitleBar *titleBar = dock->titleBar();
        const QImage floatIcon = QImage(QStringLiteral(":/new/Bitmaps/Bitmaps/float_16x16.png"))
                                     .convertToFormat(QImage::Format_ARGB32);
        const QImage dockedIcon = iconImage(titleBar->style()->standardIcon(QStyle::SP_TitleBarNormalButton));
        // Guards the test: if the two icons were identical, the icon checks below could not tell
        // floating from docked.
        QVERIFY(floatIcon != dockedIcon);
        QCOMPARE(iconImage(titleBar->dockButton()->icon()), dockedIcon);

        // Clicking the title bar's dock button floats the dock and swaps in the float icon.
        QTest::mouseClick(titleBar->dockButton(), Qt::LeftButton);
        QVERIFY(dock->isFloating());
        QCOMPARE(iconImage(titleBar->dockButton()->icon()), floatIcon);

        // A double-click inside the title bar, at (40, 8), docks it back and restores the style's
        // icon.
        QTest::mouseDClick(titleBar, Qt::LeftButton, {}, QPoint(40, 8));
        QVERIFY(!dock->isFloating());
        QCOMPARE(iconImage(titleBar->dockButton()->icon()), dockedIcon);

        // Floating by other means (a drag) reaches the icon too.
        dock->setFloating(true);
        QCOMPARE(iconImage(titleBar->dockButton()->icon()), floatIcon);
        dock->setFloating(false);
        QCOMPARE(iconImage(titleBar->dockButton()->icon()), dockedIcon);
    }

    void titleBar()
    {
        DockWidget *dock = DockToolbar::dockWidget(0);
        DockWidgetTitleBar *titleBar = dock->titleBar();
        QCOMPARE(dock->titleBarWidget(), titleBar);
        // Both title bar buttons have a fixed 16 x 16 size.
        QCOMPARE(titleBar->dockButton()->size(), QSize(16, 16));
        QCOMPARE(titleBar->closeButton()->size(), QSize(16, 16));
        const QPalette palette = titleBar->titleLabel()->palette();
        // Uses the same colours in the active, inactive and disabled groups, so the title does not
        // change when the window loses focus or is disabled.
        for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
            QCOMPARE(palette.color(group, QPalette::Window).name(), QStringLiteral("#dbdbdb"));
            QCOMPARE(palette.color(group, QPalette::WindowText).name(), QStringLiteral("#b9b9b9"));
        }
        // The title bar fills itself with the frame's grey.
        const QImage image = titleBar->grab().toImage();
        // Samples the middle column two pixels above the bottom edge, where the fill shows.
        QCOMPARE(image.pixelColor(titleBar->width() / 2, titleBar->height() - 2).name(),
                 QStringLiteral("#dbdbdb"));

        dock->setWindowTitle(QStringLiteral("Options"));
        // Setting the window title alone leaves the label unchanged; refreshTitle copies the title
        // into the label and into the title bar's own window title.
        QCOMPARE(titleBar->titleLabel()->text(), QStringLiteral("Channels"));
        dock->refreshTitle();
        QCOMPARE(titleBar->titleLabel()->text(), QStringLiteral("Options"));
        QCOMPARE(titleBar->windowTitle(), QStringLiteral("Options"));
        // The dock's size hint is its current size.
        QCOMPARE(dock->sizeHint(), dock->size());
    }

    // The menu that QMainWindow builds names each dock's toggle after the
    // dock; a page disables the toggles of its absent docks and hides those
    // docks with their buttons, even docks shown by hand.
    void adjustPopupMenu_data() { addPageRows(); }
    void adjustPopupMenu()
    {
        QFETCH(int, page);
        QFETCH(QList<int>, shown);
        // The page rows are shared with showPageDocks. Here the list means the docks whose menu
        // toggles stay enabled.
        const QList<int> &enabled = shown;
        // Shows every dock first, so any hidden dock was hidden by adjustPopupMenu.
        DockToolbar::showAllDocks();
        // createPopupMenu hands ownership of the new menu to the caller, so the unique_ptr deletes
        // it at the end of the test.
        std::unique_ptr<QMenu> menu(window->createPopupMenu());
        DockToolbar::adjustPopupMenu(menu.get(), page);
        for (int i = 0; i < DockViewList::count; ++i) {
            const QString title = DockViewList::entry(i)->title;
            QAction *toggle = nullptr;
            // Takes the first menu action whose text equals the dock's title. A missing toggle
            // fails with that title.
            for (QAction *action : menu->actions()) {
                if (action->text() == title) {
                    toggle = action;
                    break;
                }
            }
            QVERIFY2(toggle, qPrintable(title));
            const bool onPage = enabled.contains(i);
            QVERIFY2(toggle->isEnabled() == onPage, qPrintable(title));
            // Docks of the page are left shown; the others are hidden.
            QVERIFY2(DockToolbar::dockWidget(i)->isVisible() == onPage, qPrintable(title));
            QVERIFY2(dockAction(i)->isVisible() == onPage, qPrintable(title));
            QVERIFY2(DockToolbar::dockButton(i)->isChecked() == onPage, qPrintable(title));
        }
    }
};

// Creates the application object and runs every private slot, with init before and cleanup after
// each test.
QTEST_MAIN(TestDockToolbar)
#include "tst_docktoolbar.moc"
