// The channel table's group cell: the row pick, the drawing of a
// GroupSelection (backgrounds, frames, the marked row, labels), the in-place
// editor writing the marked row to the channel model, and GroupSelection
// taken out of foreign variants.
#include "model/ChannelConfigModel.h"
#include "model/GroupSelection.h"
#include "model/RootData.h"
#include "panels/ChannelTableProxyModel.h"
#include "panels/GroupDelegate.h"
#include "panels/GroupEditor.h"
#include "support/ChannelRows.h"

#include <QPainter>
#include <QSignalSpy>
#include <QtTest>

// closeEditor carries an EndEditHint. QSignalSpy can record that signal only once the type is
// declared here and registered in editorMarksAndClears.
Q_DECLARE_METATYPE(QAbstractItemDelegate::EndEditHint)

namespace {

// Draws onto a 24 x 40 image filled with magenta, so any pixel the delegate leaves unpainted fails
// the colour checks. The highlight brush is set to the accent #009FE3.
QImage draw(const GroupSelection &value, QSize size = QSize(24, 40), bool enabled = true)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::magenta);
    QPalette palette;
    palette.setBrush(QPalette::Highlight, QColor("#009FE3"));
    QPainter painter(&image);
    GroupDelegate::drawSelection(&painter, QRect(QPoint(0, 0), size), value, palette, enabled);
    return image;
}

// Fills the five fields that drawSelection and the cell tests read, in declaration order.
GroupSelection selection(int state, bool displayed, int groupSize, int rowInGroup, const QString &label)
{
    GroupSelection s;
    s.state = state;
    s.displayed = displayed;
    s.groupSize = groupSize;
    s.rowInGroup = rowInGroup;
    s.groupLabel = label;
    return s;
}

// Returns the lowest gray level over all pixels. Magenta has a gray level near 127, so a result of
// 255 means the whole image was painted white.
int darkestGray(const QImage &image)
{
    int darkest = 255;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            darkest = qMin(darkest, qGray(image.pixel(x, y)));
    return darkest;
}

} // namespace

class TestChannelGroupCell : public QObject
{
    Q_OBJECT
private slots:
    void pickRow_data();
    void pickRow();
    void drawing_data();
    void drawing();
    void labelColour();
    void groupBoxNeedsDisplayedGroup();
    void editorMarksAndClears();
    void variantsWithoutGroupSelection();
};

void TestChannelGroupCell::pickRow_data()
{
    QTest::addColumn<int>("y");
    QTest::addColumn<int>("height");
    QTest::addColumn<int>("groupSize");
    QTest::addColumn<int>("row");
    // A 40-pixel cell split into 4 rows gives 10 pixels per row. For example, y 35 gives 35 / 10 =
    // row 3, and y 10 falls into row 1. A group size of 0 or less counts as 1. A zero height gives
    // row 0, and y 60 below the cell is clamped to the last row, 3.
    QTest::newRow("lower quarter, group of 4") << 35 << 40 << 4 << 3;
    QTest::newRow("bottom pixel of a 40-pixel cell") << 39 << 40 << 4 << 3;
    QTest::newRow("top") << 0 << 40 << 4 << 0;
    QTest::newRow("just below a boundary") << 10 << 40 << 4 << 1;
    QTest::newRow("group size 1") << 39 << 40 << 1 << 0;
    QTest::newRow("group size 0 counts as 1") << 30 << 40 << 0 << 0;
    QTest::newRow("negative group size counts as 1") << 30 << 40 << -2 << 0;
    QTest::newRow("cell without height") << 5 << 0 << 4 << 0;
    QTest::newRow("below the cell stays in it") << 60 << 40 << 4 << 3;
}

void TestChannelGroupCell::pickRow()
{
    QFETCH(int, y);
    QFETCH(int, height);
    QFETCH(int, groupSize);
    QFETCH(int, row);
    QCOMPARE(GroupDelegate::pickRow(y, height, groupSize), row);
}

void TestChannelGroupCell::drawing_data()
{
    QTest::addColumn<GroupSelection>("value");
    QTest::addColumn<QPoint>("probe");
    QTest::addColumn<QColor>("colour");
    const QColor accent("#009FE3"), frame("#EAF6FF");
    // The probes are chosen so that (1, 1) reads the background, (1, 20) the left frame line, (3,
    // 3) the inside of the frame and (0, 0) the pixel just outside the frame.
    QTest::newRow("idle: white") << selection(0, false, 1, 0, "3") << QPoint(1, 1) << QColor(Qt::white);
    QTest::newRow("selected: accent") << selection(1, false, 1, 0, "3") << QPoint(1, 1) << accent;
    QTest::newRow("displayed: black frame") << selection(1, true, 1, 0, "3") << QPoint(1, 20) << QColor(Qt::black);
    QTest::newRow("displayed: light blue inside") << selection(1, true, 1, 0, "3") << QPoint(3, 3) << frame;
    QTest::newRow("displayed: accent outside the frame") << selection(1, true, 1, 0, "3") << QPoint(0, 0) << accent;
    // Rows of 10 pixels: the box of row 2 spans y 23 to 29 inside x 3 to 19.
    QTest::newRow("marked row 2 of 4: white box") << selection(0, true, 4, 2, "") << QPoint(12, 26)
                                                  << QColor(Qt::white);
    QTest::newRow("marked row 2 of 4: box outline") << selection(0, true, 4, 2, "") << QPoint(12, 23)
                                                    << QColor(Qt::black);
    QTest::newRow("marked row 2 of 4: left of the box") << selection(0, true, 4, 2, "") << QPoint(2, 26)
                                                        << frame;
    QTest::newRow("marked row 2 of 4: row 0 stays framed blue") << selection(0, true, 4, 2, "")
                                                                << QPoint(4, 5) << frame;
    QTest::newRow("group size 0 draws no box") << selection(0, true, 0, 0, "1") << QPoint(4, 5) << frame;
}

void TestChannelGroupCell::drawing()
{
    QFETCH(GroupSelection, value);
    QFETCH(QPoint, probe);
    QFETCH(QColor, colour);
    // The comparison uses name(), which compares only #rrggbb.
    const QImage image = draw(value);
    QCOMPARE(QColor(image.pixel(probe)).name(), colour.name());
}

void TestChannelGroupCell::labelColour()
{
    // Enabled: black label; disabled: grey; a busy state: the image, no label.
    QVERIFY(darkestGray(draw(selection(0, false, 1, 0, "12"))) < 60);
    const int grey = darkestGray(draw(selection(0, false, 1, 0, "12"), QSize(24, 40), false));
    QVERIFY2(grey > 80 && grey < 200, qPrintable(QString::number(grey)));
    QCOMPARE(darkestGray(draw(selection(0, false, 1, 0, ""))), 255);
    // States 2 and 3 draw an image instead of the label, and the two images differ.
    const QImage detecting = draw(selection(2, false, 1, 0, "12"));
    const QImage sorting = draw(selection(3, false, 1, 0, "12"));
    QVERIFY(detecting != sorting);
    // The 18 x 18 image sits centred: (3, 11) to (20, 28); the margins stay white.
    QCOMPARE(QColor(detecting.pixel(1, 20)), QColor(Qt::white));
    QCOMPARE(QColor(detecting.pixel(12, 5)), QColor(Qt::white));
    // Only fully opaque pixels of image 6 are compared, because translucent pixels blend with the
    // white background.
    const QImage image = GroupSelection::stateImages().at(6).convertToFormat(QImage::Format_ARGB32);
    int same = 0, opaque = 0;
    for (int y = 0; y < 18; ++y)
        for (int x = 0; x < 18; ++x)
            if (qAlpha(image.pixel(x, y)) == 255) {
                ++opaque;
                same += QColor(detecting.pixel(3 + x, 11 + y)) == QColor(image.pixel(x, y));
            }
    // Requiring at least one opaque pixel stops an empty image from passing with 0 == 0.
    QVERIFY(opaque > 0);
    QCOMPARE(same, opaque);
}

void TestChannelGroupCell::groupBoxNeedsDisplayedGroup()
{
    // No box: not displayed, no marked row, or groups of one.
    const QImage plain = draw(selection(0, false, 4, 2, ""));
    // With displayed false the cell is plain white, even at the outline position of row 2.
    QCOMPARE(QColor(plain.pixel(12, 23)), QColor(Qt::white));
    // A rowInGroup of -1 and a group of one both keep the light-blue frame colour where a box
    // would be.
    const QImage none = draw(selection(0, true, 4, -1, ""));
    QCOMPARE(QColor(none.pixel(12, 23)).name(), QColor("#EAF6FF").name());
    const QImage single = draw(selection(0, true, 1, 0, ""));
    QCOMPARE(QColor(single.pixel(12, 9)).name(), QColor("#EAF6FF").name());
}

void TestChannelGroupCell::editorMarksAndClears()
{
    qRegisterMetaType<QAbstractItemDelegate::EndEditHint>();
    ChannelRows::reset(8);
    ChannelConfigModel *m = ChannelConfigModel::instance();
    // A group size of 4 over 8 rows puts row 4 at the start of group "2". slotRowChanged(4) makes
    // that row the displayed channel.
    m->setRootValue(RootData::KeyGroupSize, 4, Qt::UserRole);
    m->slotRowChanged(4);
    ChannelTableProxyModel proxy;
    proxy.setSourceModel(m);
    const QModelIndex cell = proxy.index(4, 0);
    GroupSelection value;
    QVERIFY(GroupDelegate::selectionOf(cell, &value));
    QCOMPARE(value.groupSize, 4);
    QCOMPARE(value.groupLabel, QStringLiteral("2"));

    GroupEditor editor(nullptr);
    editor.resize(24, 40);
    editor.setSelection(value, cell);
    QSignalSpy finished(&editor, &GroupEditor::editingFinished);
    // Reads the source model rather than the proxy, so it sees what the editor actually wrote.
    const auto stored = [&] {
        return m->data(m->index(4, ColState), ChannelConfigModel::GroupSelectionRole).value<GroupSelection>();
    };
    // A click in the lower quarter marks row 3, in the channel model too.
    QTest::mouseClick(&editor, Qt::LeftButton, {}, QPoint(12, 35));
    QCOMPARE(editor.selection().rowInGroup, 3);
    QCOMPARE(stored().rowInGroup, 3);
    QCOMPARE(finished.count(), 0);
    // The same quarter again clears the mark and ends the edit.
    QTest::mouseClick(&editor, Qt::LeftButton, {}, QPoint(12, 38));
    QCOMPARE(editor.selection().rowInGroup, -1);
    QCOMPARE(stored().rowInGroup, -1);
    QCOMPARE(finished.count(), 1);
    // Writing the cell never wakes or displays another channel.
    QCOMPARE(stored().state, int(StateSelected));
    QVERIFY(stored().displayed);

    // The delegate commits and closes an editor that finished.
    GroupDelegate delegate;
    QSignalSpy commits(&delegate, &QAbstractItemDelegate::commitData);
    QSignalSpy closes(&delegate, &QAbstractItemDelegate::closeEditor);
    QStyleOptionViewItem option;
    option.rect = QRect(0, 0, 24, 40);
    QWidget parent;
    QWidget *made = delegate.createEditor(&parent, option, cell);
    QVERIFY(qobject_cast<GroupEditor *>(made));
    delegate.setEditorData(made, cell);
    emit static_cast<GroupEditor *>(made)->editingFinished();
    QCOMPARE(commits.count(), 1);
    QCOMPARE(closes.count(), 1);
    // Puts the group size on the shared model back to 1, so later tests see no grouping.
    m->setRootValue(RootData::KeyGroupSize, 1, Qt::UserRole);
}

void TestChannelGroupCell::variantsWithoutGroupSelection()
{
    // A variant holding text gives the default values rather than a parsed "4".
    const GroupSelection fromText = qvariant_cast<GroupSelection>(QVariant(QStringLiteral("4")));
    QCOMPARE(fromText.state, 0);
    QCOMPARE(fromText.displayed, false);
    QCOMPARE(fromText.groupSize, 1);
    QCOMPARE(fromText.rowInGroup, 0);
    QCOMPARE(fromText.groupLabel, QString());
    // Any other column is not a group cell: the delegate leaves it to the base.
    ChannelRows::reset(2);
    ChannelTableProxyModel proxy;
    proxy.setSourceModel(ChannelConfigModel::instance());
    GroupSelection value;
    // Only column 0 yields a GroupSelection; column 1 is refused.
    QVERIFY(!GroupDelegate::selectionOf(proxy.index(1, 1), &value));
    QVERIFY(GroupDelegate::selectionOf(proxy.index(1, 0), &value));
}

QTEST_MAIN(TestChannelGroupCell)
#include "tst_channelgroupcell.moc"
