// The sorting options panel and its clustering-tendency matrix against the
// channel model: tendency greys (clamped), default feature pairs, cell clicks
// into the Feature vs Feature list, the method fields by feature mask and
// method, the cluster-defining switch, and the sorting batch.
#include "tests/gui/support/ChannelModelFixture.h"
#include "tests/gui/support/NamedChild.h"
#include "tests/gui/support/Screenshot.h"

#include "model/ChannelConfigModel.h"
#include "model/ClusteringTendencyAccum.h"
#include "panels/FeatureCorrelation.h"
#include "panels/FeaturePushButton.h"
#include "panels/OptionsSortFrame.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QtTest>

#include <cmath>
#include <limits>

using GuiTest::child;

namespace {

// A matrix whose pair (k, l) holds tendency t, all others 0.1.
ClusteringTendencyAccum tendencyMatrix(const QList<QPair<QPair<int, int>, double>> &pairs)
{
    // The matrix starts all zero and only its strictly lower triangle (k > l) gets 0.1, so the
    // diagonal and upper triangle stay 0; that triangle has 17 * 16 / 2 = 136 cells, the count the
    // panel's matrix shows.
    arma::mat m(17, 17, arma::fill::zeros);
    for (int k = 1; k < 17; ++k)
        for (int l = 0; l < k; ++l)
            m(k, l) = 0.1;
    // Listed pairs overwrite the 0.1 fill afterwards, so each should name a cell with row above
    // column; a later entry for the same cell wins.
    for (const auto &p : pairs)
        m(p.first.first, p.first.second) = p.second;
    // The accumulator is sized 17 by 17 to match the matrix it is given.
    ClusteringTendencyAccum accum(new ClusteringTendencyData(17, 17));
    accum->take(m);
    return accum;
}

// Puts the matrix into the row's clustering-matrix cell through the fixture, so the panel receives
// it as model data for that channel.
void deliverMatrix(int row, const ClusteringTendencyAccum &accum)
{
    ChannelModelFixture::setRaw(row, ColClusteringMatrix, QVariant::fromValue(accum));
}

// Converts the row's Feature vs Feature map into string pairs, so tests can compare it against a
// multimap built from literals.
QMultiMap<QString, QString> pairsOf(int row)
{
    QMultiMap<QString, QString> result;
    const QVariantMap map = ChannelModelFixture::raw(row, ColFeatureVsFeature).toMap();
    for (auto it = map.cbegin(); it != map.cend(); ++it)
        result.insert(it.key(), it.value().toString());
    return result;
}

} // namespace

class TestOptionsSortFrame : public QObject
{
    Q_OBJECT
private slots:
    // Runs before every test function: the fixture is set up afresh, and rows 0 and 1 get the
    // feature mask 0b111 (bits 0 to 2); row 2 keeps the fixture's own value.
    void init()
    {
        ChannelModelFixture::setUp(3, 0, {0, 1});
        ChannelModelFixture::setRaw(0, ColSortFeatures, 0b111);
        ChannelModelFixture::setRaw(1, ColSortFeatures, 0b111);
    }

    // Each row pairs a tendency with its expected grey, where lower means darker: 0 and anything
    // below give white (1.0); 1 and anything above, including infinity, stop at 0.1; 0.3 maps to
    // 0.7; NaN counts as no tendency.
    void tendencyGrey_data()
    {
        QTest::addColumn<double>("tendency");
        QTest::addColumn<double>("grey");
        QTest::newRow("highest, pulled up to 0.1") << 1.0 << 0.1;
        QTest::newRow("0.6, pulled to 0.42") << 0.6 << 0.42;
        QTest::newRow("0.3 unchanged") << 0.3 << 0.7;
        QTest::newRow("none") << 0.0 << 1.0;
        QTest::newRow("above 1 clamped") << 1.7 << 0.1;
        QTest::newRow("below 0 clamped") << -0.5 << 1.0;
        QTest::newRow("NaN as none") << std::numeric_limits<double>::quiet_NaN() << 1.0;
        QTest::newRow("infinity clamped") << std::numeric_limits<double>::infinity() << 0.1;
    }
    void tendencyGrey()
    {
        // The result must match within 1e-12, and the failure message prints the actual grey. It
        // must also form a valid opaque grey QColor.
        QFETCH(double, tendency);
        QFETCH(double, grey);
        const double x = FeaturePushButton::tendencyGrey(tendency);
        QVERIFY2(std::abs(x - grey) < 1e-12, qPrintable(QString::number(x)));
        QVERIFY(QColor::fromRgbF(x, x, x, 1.0).isValid());
    }

    // A channel with an empty list gets the four darkest pairs; clicks then
    // write the whole list of cells that are on.
    void defaultPairsAndClicks()
    {
        // The same size as the screenshot test, so the matrix gets the room it has there.
        OptionsSortFrame panel;
        panel.resize(355, 667);
        panel.show();
        QVERIFY(QTest::qWaitForWindowExposed(&panel));
        auto *matrix = child<FeatureCorrelation>(panel, "widgetFeatureCorrelation");
        ChannelModelFixture::clickRow(0);
        // 136 cells is one button per lower-triangle pair. The tooltip of cell (1, 0) shows that
        // indices count from 0 but are shown from 1.
        QCOMPARE(matrix->cells().size(), 136);
        QCOMPARE(matrix->cell(1, 0)->toolTip(), QStringLiteral("PCA 2 vs PCA 1"));
        // Height for width equals the width, so the matrix stays square at any width.
        QVERIFY(matrix->hasHeightForWidth());
        QCOMPARE(matrix->heightForWidth(300), 300);

        // Ranked by tendency, the four darkest are (8, 3) clamped to 1, then (5, 2) 0.95, (9, 0)
        // 0.9 and (12, 11) 0.85. (5, 1) at 0.8 comes fifth and stays off, and the NaN cell counts
        // as none.
        deliverMatrix(0, tendencyMatrix({{{5, 2}, 0.95}, {{9, 0}, 0.9}, {{12, 11}, 0.85}, {{5, 1}, 0.8},
                                         {{16, 15}, 0.5}, {{7, 3}, std::nan("")}, {{8, 3}, 3.0}}));
        // (8, 3) holds 3.0: clamped, it is the darkest cell and the first pair.
        QMultiMap<QString, QString> expected;
        // Each key is the cell's row index as text and its value the column index, so (8, 3) is
        // stored as "8" -> "3".
        expected.insert(QStringLiteral("8"), QStringLiteral("3"));
        expected.insert(QStringLiteral("5"), QStringLiteral("2"));
        expected.insert(QStringLiteral("9"), QStringLiteral("0"));
        expected.insert(QStringLiteral("12"), QStringLiteral("11"));
        QCOMPARE(pairsOf(0), expected);
        QVERIFY(pairsOf(1).isEmpty()); // the matrix was the current channel's
        QVERIFY(matrix->cell(5, 2)->isChecked());
        QVERIFY(!matrix->cell(5, 1)->isChecked());

        // Pixel probes: a high tendency paints darker than a low one, NaN as
        // none at all; a cell that is on carries the accent frame.
        QTest::qWait(0);
        // Samples the middle pixel of a cell's rendered image, away from any frame.
        const auto centre = [](QWidget *w) {
            const QImage image = w->grab().toImage();
            return image.pixelColor(image.width() / 2, image.height() / 2);
        };
        // 0.95 must paint darker than 0.5, and 0.5 darker than the NaN cell, which is painted as
        // no tendency.
        QVERIFY(centre(matrix->cell(5, 2)).lightness() < centre(matrix->cell(16, 15)).lightness());
        QVERIFY(centre(matrix->cell(16, 15)).lightness() < centre(matrix->cell(7, 3)).lightness());
        // A pixel one in from the left edge at mid height lies on the frame an on cell draws.
        const QImage on = matrix->cell(5, 2)->grab().toImage();
        QCOMPARE(on.pixelColor(1, on.height() / 2), QColor(QStringLiteral("#009FE3")));

        // Clicking the off cell (5, 1) turns it on and adds its pair, so key "5" now appears
        // twice. Clicking the on cell (9, 0) then removes its only entry.
        QTest::mouseClick(matrix->cell(5, 1), Qt::LeftButton);
        expected.insert(QStringLiteral("5"), QStringLiteral("1"));
        QCOMPARE(pairsOf(0), expected);
        QTest::mouseClick(matrix->cell(9, 0), Qt::LeftButton);
        expected.remove(QStringLiteral("9"));
        QCOMPARE(pairsOf(0), expected);

        // A new matrix for a channel whose list is not empty keeps the list.
        deliverMatrix(0, tendencyMatrix({{{2, 1}, 1.0}}));
        QCOMPARE(pairsOf(0), expected);
    }

    void featureBoxesBindTheMask()
    {
        // Row 0 has 0b111 and row 1 has 0b101. Bit 0 is set in both, so the first box is Checked;
        // bit 1 is set only in row 0, so the second box is PartiallyChecked.
        ChannelModelFixture::setRaw(1, ColSortFeatures, 0b101);
        OptionsSortFrame panel;
        panel.show();
        QVERIFY(QTest::qWaitForWindowExposed(&panel));
        ChannelModelFixture::clickRow(0);
        QList<int> added{1}, none;
        // Adds row 1 to the selection next to the current row 0, so the boxes show and write both
        // channels.
        ChannelConfigModel::instance()->slotSelectionChanged(added, none);
        auto *pca2 = child<QCheckBox>(panel, "checkBox_2");
        QCOMPARE(child<QCheckBox>(panel, "checkBox")->checkState(), Qt::Checked);
        QCOMPARE(pca2->checkState(), Qt::PartiallyChecked);
        // The click lands 6 px from the left edge, where the indicator is. Going from partial to
        // checked sets bit 1 in every selected channel, which gives 0b111 in both rows.
        QTest::mouseClick(pca2, Qt::LeftButton, {}, QPoint(6, pca2->height() / 2));
        QCOMPARE(ChannelModelFixture::raw(0, ColSortFeatures).toUInt(), 0b111u);
        QCOMPARE(ChannelModelFixture::raw(1, ColSortFeatures).toUInt(), 0b111u);
    }

    void methodFieldsFollowMaskAndMethod_data()
    {
        QTest::addColumn<quint32>("mask");
        QTest::addColumn<int>("method");
        QTest::addColumn<bool>("sortEnabled");
        QTest::addColumn<bool>("clusters");
        QTest::addColumn<bool>("penalty");
        // k-means enables the cluster count and the Define button, T-distribution enables the
        // penalty fields, and SortTemplate enables neither. An empty mask disables sorting and the
        // method buttons.
        QTest::newRow("k-means") << 0b11u << int(SortKmeans) << true << true << false;
        QTest::newRow("T-distribution") << 0b11u << int(SortTDistributionEM) << true << false << true;
        QTest::newRow("method without a button") << 0b11u << int(SortTemplate) << true << false << false;
        QTest::newRow("no features") << 0u << int(SortKmeans) << false << false << false;
    }
    void methodFieldsFollowMaskAndMethod()
    {
        QFETCH(quint32, mask);
        QFETCH(int, method);
        QFETCH(bool, sortEnabled);
        QFETCH(bool, clusters);
        QFETCH(bool, penalty);
        // Row 2 is used because init leaves its mask alone, so only this row's data sets it.
        ChannelModelFixture::setRaw(2, ColSortFeatures, mask);
        ChannelModelFixture::setRaw(2, ColSortMethod, method);
        OptionsSortFrame panel;
        panel.show();
        QVERIFY(QTest::qWaitForWindowExposed(&panel));
        ChannelModelFixture::clickRow(2);
        QCOMPARE(child<QPushButton>(panel, "pushButtonSort")->isEnabled(), sortEnabled);
        // The method buttons are enabled exactly when at least one feature bit is set.
        QCOMPARE(child<QRadioButton>(panel, "radioButtonKMeans")->isEnabled(), mask != 0);
        QCOMPARE(child<QSpinBox>(panel, "spinBoxClusters")->isEnabled(), clusters);
        QCOMPARE(child<QPushButton>(panel, "pushButtonDefineClusters")->isEnabled(), clusters);
        QCOMPARE(child<QWidget>(panel, "doubleSpinBoxPenaltyFactor")->isEnabled(), penalty);
        QCOMPARE(child<QLabel>(panel, "labelPenaltyFactor")->isEnabled(), penalty);
        // SortTemplate has no radio button of its own, so neither of the two may show as checked.
        if (method == SortTemplate) {
            QVERIFY(!child<QRadioButton>(panel, "radioButtonKMeans")->isChecked());
            QVERIFY(!child<QRadioButton>(panel, "radioButtonTDistributionEM")->isChecked());
        }
    }

    // "Define" switches the current channel alone into the cluster-defining
    // mode and back; a change to a channel in that mode only shows it.
    void defineClusters()
    {
        // Each row gets its own edit state, so the test can tell which rows a click writes to.
        ChannelModelFixture::setRaw(0, ColThreeDEditState, int(GLEdit));
        ChannelModelFixture::setRaw(1, ColThreeDEditState, int(GLRotate));
        ChannelModelFixture::setRaw(2, ColThreeDEditState, int(GLClusters));
        OptionsSortFrame panel;
        panel.show();
        QVERIFY(QTest::qWaitForWindowExposed(&panel));
        ChannelModelFixture::clickRow(0);
        QList<int> added{1}, none;
        ChannelConfigModel::instance()->slotSelectionChanged(added, none);
        auto *define = child<QPushButton>(panel, "pushButtonDefineClusters");
        auto *clusters = child<QSpinBox>(panel, "spinBoxClusters");
        QVERIFY(!define->isChecked());

        // Only the current row 0 switches to GLClusters. The selected row 1 stays GLRotate, and
        // the cluster count is locked while clusters are being defined.
        QTest::mouseClick(define, Qt::LeftButton);
        QCOMPARE(ChannelModelFixture::raw(0, ColThreeDEditState).toInt(), int(GLClusters));
        QCOMPARE(ChannelModelFixture::raw(1, ColThreeDEditState).toInt(), int(GLRotate));
        QVERIFY(!clusters->isEnabled());
        // The second click puts row 0 back to GLEdit and frees the cluster count again.
        QTest::mouseClick(define, Qt::LeftButton);
        QCOMPARE(ChannelModelFixture::raw(0, ColThreeDEditState).toInt(), int(GLEdit));
        QVERIFY(clusters->isEnabled());

        // Row 2 is already defining clusters, so making it current checks the button and locks the
        // count. Moving on to row 1 unchecks the button but leaves row 2's state as it was.
        ChannelModelFixture::clickRow(2);
        QVERIFY(define->isChecked());
        QVERIFY(!clusters->isEnabled());
        QCOMPARE(ChannelModelFixture::raw(2, ColThreeDEditState).toInt(), int(GLClusters));
        ChannelModelFixture::clickRow(1);
        QVERIFY(!define->isChecked());
        QCOMPARE(ChannelModelFixture::raw(2, ColThreeDEditState).toInt(), int(GLClusters));
        QCOMPARE(ChannelModelFixture::raw(1, ColThreeDEditState).toInt(), int(GLRotate));
    }

    void sortStartsTheBatchOfChannelsWithWaveforms()
    {
        // Only row 0 has waveforms; row 1 has none and must not be queued.
        ChannelModelFixture::setRaw(0, ColWaveforms, 500);
        OptionsSortFrame panel;
        panel.show();
        QVERIFY(QTest::qWaitForWindowExposed(&panel));
        ChannelModelFixture::clickRow(0);
        QList<int> added{1}, none;
        ChannelConfigModel::instance()->slotSelectionChanged(added, none);
        auto *sort = child<QPushButton>(panel, "pushButtonSort");
        QVERIFY(sort->isChecked());
        QTest::mouseClick(sort, Qt::LeftButton);
        QCOMPARE(ChannelModelFixture::raw(0, ColState).toInt(), int(StateSorting));
        QCOMPARE(ChannelModelFixture::raw(1, ColState).toInt(), int(StateSelected)); // no waveforms: not queued
        // While the batch runs, the whole panel is disabled and the button reads "Sorting...".
        QVERIFY(!panel.isEnabled());
        QCOMPARE(sort->text(), QStringLiteral("Sorting..."));
        QVERIFY(!sort->isChecked());
        // Empties the batch queue so the queued sort does not run on after this test.
        ChannelConfigModel::instance()->clearBatchQueue();
    }

    void boundSpinBoxesWriteTheSelection()
    {
        OptionsSortFrame panel;
        panel.show();
        // Waits for the window to become active so that the key clicks reach the focused spin box.
        panel.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&panel));
        ChannelModelFixture::clickRow(0);
        QList<int> added{1}, none;
        ChannelConfigModel::instance()->slotSelectionChanged(added, none);
        auto *clusters = child<QSpinBox>(panel, "spinBoxClusters");
        QCOMPARE(clusters->value(), 2);
        clusters->setFocus();
        // One step up takes the count from 2 to 3 and writes it to both selected rows.
        QTest::keyClick(clusters, Qt::Key_Up);
        QCOMPARE(ChannelModelFixture::raw(0, ColNbrUnitsToSort).toInt(), 3);
        QCOMPARE(ChannelModelFixture::raw(1, ColNbrUnitsToSort).toInt(), 3);

        // Choosing T-distribution enables the penalty field; its step takes 1.0 to 1.1. QCOMPARE
        // matches doubles fuzzily, so the sum need not be exact.
        child<QRadioButton>(panel, "radioButtonTDistributionEM")->click();
        auto *penalty = child<QAbstractSpinBox>(panel, "doubleSpinBoxPenaltyFactor");
        QVERIFY(penalty->isEnabled());
        penalty->setFocus();
        QTest::keyClick(penalty, Qt::Key_Up);
        QCOMPARE(ChannelModelFixture::raw(0, ColPenaltyFactor).toDouble(), 1.1);
        QCOMPARE(ChannelModelFixture::raw(1, ColPenaltyFactor).toDouble(), 1.1);
        QCOMPARE(ChannelModelFixture::raw(1, ColSortMethod).toInt(), int(SortTDistributionEM));
    }

    void screenshot()
    {
        // The mask sets bits 0 to 2 and 10 to 12, and the waveform count fills the panel's fields
        // for the picture.
        ChannelModelFixture::setRaw(0, ColSortFeatures, 0b1110000000111);
        ChannelModelFixture::setRaw(0, ColWaveforms, 48213);
        OptionsSortFrame panel;
        panel.resize(355, 667);
        panel.show();
        QVERIFY(QTest::qWaitForWindowExposed(&panel));
        ChannelModelFixture::clickRow(0);
        QList<QPair<QPair<int, int>, double>> pairs;
        // 0.5 + 0.5 * sin(...) stays within [0, 1] and varies from cell to cell, so all 136 cells
        // show a spread of greys.
        for (int k = 1; k < 17; ++k)
            for (int l = 0; l < k; ++l)
                pairs.append({{k, l}, 0.5 + 0.5 * std::sin(k * 1.3 + l * 0.7)});
        deliverMatrix(0, tendencyMatrix(pairs));
        // The screenshot helper must return a non-empty result.
        QVERIFY(!GuiTest::saveScreenshot(&panel, QStringLiteral("options_sort")).isEmpty());
    }
};

// Builds the test application and runs each private slot in turn, calling init before each one.
QTEST_MAIN(TestOptionsSortFrame)
#include "tst_optionssortframe.moc"
