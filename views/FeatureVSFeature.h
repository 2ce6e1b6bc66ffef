// The feature grid: one small feature view for each feature pair listed in
// the channel's Feature vs Feature column, laid out row by row in a square
// grid.
//
// Contracts: on a change of current channel the grid only marks the change,
// and the next featuresChanged gives every view its pair again (views are
// reused, surplus ones deleted); any other featuresChanged or a change of
// the pair list keeps the existing views in their places, deletes the views
// whose pair left the list and appends views for new pairs. The model's
// signals are taken queued. GUI thread only.
#pragma once

#include <QList>
#include <QMap>
#include <QWidget>

class FeatureGraphicsView;
class QGridLayout;

class FeatureVSFeature : public QWidget
{
    Q_OBJECT
public:
    explicit FeatureVSFeature(QWidget *parent = nullptr);

    Q_INVOKABLE QSize sizeHint() const override;

    // The pairs of the channel's Feature vs Feature column: ascending x,
    // pairs of one x in the reverse of their order in the column; a key or
    // value that is no number gives feature 0.
    static QMultiMap<int, int> pairs(int channel);

    const QList<FeatureGraphicsView *> &views() const { return m_views; }
    FeatureGraphicsView *findView(int a, int b) const;
    // Deletes the first view showing (a, b) or (b, a) and closes the gap.
    void removeView(int a, int b);
    QGridLayout *gridLayout() const { return m_gridLayout; }

public slots:
    void slotViewFeaturesChanged(int channel);
    void slotChannelChanged(int channel);
    void slotFeaturesChanged(int channel);

private:

    void rebuildViews(int channel);
    void syncViews(int channel);
    void relayout();

    QGridLayout *m_gridLayout = nullptr;
    QList<FeatureGraphicsView *> m_views;
    bool m_channelChangedPending = false;
};
