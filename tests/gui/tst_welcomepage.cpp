// The welcome page: its form, the open links and the recent-file links, which
// give back exactly the path they were made from.
#include "app/RecentLabel.h"
#include "app/WelcomePage.h"

#include <QLabel>
#include <QLayout>
#include <QPointer>
#include <QTextDocument>
#include <QtTest>

namespace {

// A click on the first characters of a label's link.
void clickLink(QLabel *label)
{
    // The point 6 pixels in from the left, at half the label's height, lands on the link only
    // because each clicked label starts with its link, and only once the label has its laid-out
    // height; so the tests that click first show the page and wait until it is exposed.
    QTest::mouseClick(label, Qt::LeftButton, {}, QPoint(6, label->height() / 2));
}

} // namespace

// Each slot builds its own WelcomePage, so no state passes from one test to the next.
class TestWelcomePage : public QObject
{
    Q_OBJECT
private slots:
    // Checks the page as built, before any recent file is added.
    void form()
    {
        WelcomePage page;
        QCOMPARE(page.objectName(), QStringLiteral("WelcomePage"));
        QCOMPARE(page.windowTitle(), QStringLiteral("Form"));
        QCOMPARE(page.minimumSize(), QSize(600, 400));
        QCOMPARE(page.sizePolicy().horizontalPolicy(), QSizePolicy::Expanding);
        QCOMPARE(page.sizePolicy().verticalPolicy(), QSizePolicy::Expanding);
        QCOMPARE(page.styleSheet(), QStringLiteral("background-color: rgb(255, 255, 255);"));

        // The five fixed labels with their expected text, point size and boldness; the hrefs
        // "Open" and "OpenAndConcatenate" are checked here, though openLinks shows the open signal
        // fires whatever the href.
        const struct
        {
            const char *name;
            const char *text;
            int pointSize;
            bool bold;
        } labels[] = {
            {"label", "Welcome!", 35, false},
            {"labelStart", "Start", 11, true},
            {"labelOpen", "<a href=\"Open\">Open</a>", 11, false},
            {"labelOpenMerge", "<a href=\"OpenAndConcatenate\">Open Files & Concatenate</a>", 11, false},
            {"labelRecent", "Recent", 11, true},
        };
        for (const auto &expected : labels) {
            auto *label = page.findChild<QLabel *>(QLatin1String(expected.name));
            // QVERIFY2 names the missing label in the failure message and ends the test before a
            // null label is used below.
            QVERIFY2(label, expected.name);
            QCOMPARE(label->text(), QString::fromUtf8(expected.text));
            QCOMPARE(label->font().pointSize(), expected.pointSize);
            QCOMPARE(label->font().bold(), expected.bold);
        }
        // With openExternalLinks on, QLabel would open the link through the desktop services
        // instead of emitting linkActivated, and none of the page's link signals would fire.
        QVERIFY(!page.findChild<QLabel *>(QStringLiteral("labelOpen"))->openExternalLinks());
        auto *start = page.findChild<QWidget *>(QStringLiteral("startWidget"));
        QVERIFY(start);
        QCOMPARE(start->maximumHeight(), 200);
        auto *recent = page.findChild<QWidget *>(QStringLiteral("recentWidget"));
        QVERIFY(recent);
        // Only the start is checked: the recent widget's style sheet must open with a rule
        // selected by the RecentLabel class name.
        QVERIFY(recent->styleSheet().startsWith(QStringLiteral("RecentLabel{")));
    }

    // The open links emit without argument, whatever their target.
    void openLinks()
    {
        WelcomePage page;
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        QSignalSpy open(&page, &WelcomePage::signalOpenLinkActivated);
        QSignalSpy merge(&page, &WelcomePage::signalOpenMergeLinkActivated);
        QSignalSpy recent(&page, &WelcomePage::signalRecentLinkActivated);

        // Each click must move only its own spy: the open count stays at 1 after the merge click.
        clickLink(page.findChild<QLabel *>(QStringLiteral("labelOpen")));
        QCOMPARE(open.count(), 1);
        QCOMPARE(merge.count(), 0);
        clickLink(page.findChild<QLabel *>(QStringLiteral("labelOpenMerge")));
        QCOMPARE(merge.count(), 1);
        QCOMPARE(open.count(), 1);

        // An unknown target emitted straight from the open label still counts as an open and never
        // as a recent file.
        emit page.findChild<QLabel *>(QStringLiteral("labelOpen"))->linkActivated(QStringLiteral("other"));
        QCOMPARE(open.count(), 2);
        QCOMPARE(recent.count(), 0);
    }

    // A click on a recent link gives back the path itself, whatever characters
    // it holds; the label shows the path as text, not as markup.
    void recentLinks_data()
    {
        // "shown" is the plain text the label displays once its rich text is parsed; it differs
        // from the path only when the path is shortened.
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("shown");
        QTest::newRow("plain") << "/data/rec.nev" << "/data/rec.nev";
        QTest::newRow("blanks") << "/data/my rec/a b.ns5" << "/data/my rec/a b.ns5";
        // Percent sequences must come back as typed: "%20" stays three characters, not a blank.
        QTest::newRow("encoded blank in the name") << "/data/a%20b.nev" << "/data/a%20b.nev";
        QTest::newRow("other percent sequence") << "/data/100%41.nev" << "/data/100%41.nev";
        QTest::newRow("ampersand") << "/data/R&D/x.nev" << "/data/R&D/x.nev";
        QTest::newRow("markup") << "/data/<b>x</b>.nev" << "/data/<b>x</b>.nev";
        QTest::newRow("hash and quote") << "/data/#1 \"a\".nev" << "/data/#1 \"a\".nev";
        QTest::newRow("non-ASCII") << QStringLiteral("/data/mesure été µV.nev") << QStringLiteral("/data/mesure été µV.nev");
        // A path of 100 characters is shown whole; one of 101 shows "..." and its last 97
        // characters, 100 in all.
        QTest::newRow("100 characters shown whole") << "/" + QString(99, 'a') << "/" + QString(99, 'a');
        QTest::newRow("101 characters shortened") << "/b" + QString(99, 'c') << "..." + QString(97, 'c');
        // "/d&<" and 100 'e' make 104 characters; the limit counts the path's characters, not its
        // escaped markup, so "..." and 97 'e' remain.
        QTest::newRow("shortened through markup")
            << "/d&<" + QString(100, 'e') << "..." + QString(97, 'e');
    }
    void recentLinks()
    {
        QFETCH(QString, path);
        QFETCH(QString, shown);
        WelcomePage page;
        page.addRecentFile(path);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        QCOMPARE(page.recentLabels().size(), 1);
        RecentLabel *label = page.recentLabels().first();
        QCOMPARE(label->path(), path);

        QTextDocument document;
        // Parsing the label's text as HTML undoes its escaping, so equality with the plain string
        // proves markup characters were escaped rather than interpreted.
        document.setHtml(label->text());
        QCOMPARE(document.toPlainText(), shown);

        QSignalSpy recent(&page, &WelcomePage::signalRecentLinkActivated);
        clickLink(label);
        QCOMPARE(recent.count(), 1);
        // The first argument of the only emission must equal the path exactly, percent sequences
        // and non-ASCII letters included.
        QCOMPARE(recent.at(0).at(0).toString(), path);
    }

    // New links go below "Recent" and the links added before; clearing
    // deletes them all.
    void addAndClear()
    {
        WelcomePage page;
        // The layout holds the "Recent" heading at index 0, then the recent labels, then a spacer.
        QLayout *layout = page.findChild<QLayout *>(QStringLiteral("verticalLayout_3"));
        QVERIFY(layout);
        QCOMPARE(layout->indexOf(page.findChild<QWidget *>(QStringLiteral("labelRecent"))), 0);
        // QPointer turns null when its label is destroyed, which lets the test see that clearing
        // deleted the labels.
        QList<QPointer<RecentLabel>> first;
        for (const char *path : {"/a.nev", "/b.nev", "/c.nev"})
            page.addRecentFile(QLatin1String(path));
        for (int i = 0; i < 3; ++i) {
            RecentLabel *label = page.recentLabels().at(i);
            first.append(label);
            // Label i sits at index i + 1, after the heading and every label added before it.
            QCOMPARE(layout->indexOf(label), i + 1);
        }
        QCOMPARE(page.recentLabels().at(2)->path(), QStringLiteral("/c.nev"));

        page.clearRecentFiles();
        QVERIFY(page.recentLabels().isEmpty());
        // The pointers read null at once, with no event loop run, so the labels are deleted during
        // clearRecentFiles itself.
        for (const QPointer<RecentLabel> &label : first)
            QVERIFY(!label);

        page.addRecentFile(QStringLiteral("/d.nev"));
        QCOMPARE(page.recentLabels().size(), 1);
        // After a clear the next label starts again at index 1, right under the heading.
        QCOMPARE(layout->indexOf(page.recentLabels().first()), 1);
        // The spacer stays last.
        QVERIFY(layout->itemAt(layout->count() - 1)->spacerItem());
        // Only the new label remains among the page's children.
        QCOMPARE(page.findChildren<RecentLabel *>().size(), 1);
    }

    // Style sheets pick the labels by their class name.
    void recentLabelClass()
    {
        WelcomePage page;
        page.addRecentFile(QStringLiteral("/x.nev"));
        RecentLabel *label = page.recentLabels().first();
        QCOMPARE(QString::fromLatin1(label->metaObject()->className()), QStringLiteral("RecentLabel"));
        // Rich text with only link interaction: the link answers mouse and keyboard, and the text
        // cannot be selected.
        QCOMPARE(label->textFormat(), Qt::RichText);
        QCOMPARE(label->textInteractionFlags(),
                 Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
        // Polishing page and label applies their style sheets before the font is read.
        page.ensurePolished();
        label->ensurePolished();
        QCOMPARE(label->font().pointSize(), 11);
    }
};

// QTEST_MAIN, not the guiless form, since these tests show widgets and click them.
QTEST_MAIN(TestWelcomePage)
#include "tst_welcomepage.moc"
