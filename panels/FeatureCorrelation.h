// The clustering-tendency matrix of the sorting options panel: the 17 sort
// feature check boxes in its first column (bound to the Sort Features mask)
// and, below the diagonal, one cell per feature pair, painted in the grey of
// the pair's tendency in the current channel. A click toggles a pair of the
// channel's Feature vs Feature list (column 30); when a matrix arrives for a
// channel whose list is empty, its four pairs of highest tendency become the
// list.
//
// The panel's form gives the widget its grid layout with the check boxes in
// column 0, rows 0 to 16; the cells are built on the first channel change or
// matrix. The cells keep the colours of the last matrix received.
#pragma once

#include <QList>
#include <QWidget>

class CheckBoxGroup;
class FeaturePushButton;
class QCheckBox;
class QGridLayout;

class FeatureCorrelation : public QWidget
{
    Q_OBJECT
public:
    static constexpr int FeatureCount = 17;

    explicit FeatureCorrelation(QWidget *parent = nullptr);

    int heightForWidth(int width) const override { return width; }
    bool hasHeightForWidth() const override { return true; }

    // The pair cells in row order (rows 1-16, columns 0 to row - 1); empty
    // until the grid is built.
    const QList<FeaturePushButton *> &cells() const { return m_cells; }
    FeaturePushButton *cell(int row, int col) const;
    const QList<QCheckBox *> &featureBoxes() const { return m_featureBoxes; }
    CheckBoxGroup *sortFeatureGroup() const { return m_sortFeatureGroup; }

public slots:
    void slotChannelChanged(int channel);
    void slotTriggered(bool checked, int row, int col);
    void slotCorrMatrixReady(int channel);

private:
    void buildGrid();
    void syncCells();

    CheckBoxGroup *m_sortFeatureGroup = nullptr;
    QGridLayout *m_gridLayout = nullptr;
    QList<QCheckBox *> m_featureBoxes;
    QList<FeaturePushButton *> m_cells;
};
