// The grid of correlograms of the current channel: one CorrelogramGraphicsView
// per pair of sorted units, row = the first unit's place and column = the
// second's in the ascending unit list (so the lower triangle, the
// auto-correlograms on the diagonal), and a placeholder while there is none.
//
// Contracts: unsorted (0) and invalidated (-1) spikes get no correlograms.
// The grid is rebuilt on a change of current channel and, queued, on
// correlogramsChanged; views at a cell that stays are reused and keep their
// counts until their own next load. The widget owns every view. GUI thread
// only.
#pragma once

#include <QList>
#include <QWidget>

class CorrelogramGraphicsView;
class QGridLayout;

class Correlograms : public QWidget
{
    Q_OBJECT
public:
    explicit Correlograms(QWidget *parent = nullptr);

    QSize sizeHint() const override;

    const QList<CorrelogramGraphicsView *> &views() const { return m_views; }
    CorrelogramGraphicsView *placeholder() const { return m_placeholder; }
    // The view at a grid cell; null when there is none.
    CorrelogramGraphicsView *viewAt(int row, int column) const;
    int unitCount() const { return m_unitCount; }

public slots:
    void slotChannelChanged(int channel);
    void slotUnitsChanged(int channel);

private:
    void rebuild(int channel);
    void deleteViews();
    void layOut();

    QGridLayout *m_grid;
    QList<CorrelogramGraphicsView *> m_views;
    int m_unitCount = 0;
    CorrelogramGraphicsView *m_placeholder;
};
