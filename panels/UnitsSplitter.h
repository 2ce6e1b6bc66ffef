// The units of the current channel side by side: one unit view per unit, all
// of equal width and on one common vertical range, so that units can be
// compared by eye.
//
// The splitter owns its unit views, in unit order, and keeps no other state.
// Views are reused in place from one rebuild to the next and only the surplus
// is deleted; a change of current channel deletes them all first. GUI thread.
#pragma once

#include <QSplitter>
#include <QVector>

#include <vector>

class UnitRecord;

class UnitsSplitter : public QSplitter
{
    Q_OBJECT
public:
    explicit UnitsSplitter(QWidget *parent = nullptr);

    // The half height every view shares: the largest excursion of any unit's
    // mean plus or minus one deviation, with 10 % headroom, truncated toward
    // zero; never below 0. A record whose mean and deviation differ in length
    // or are empty adds nothing.
    static int commonRange(const std::vector<UnitRecord> &units);

public slots:
    void slotChannelChanged(int channel);
    void slotUnitsChanged(int channel);

private:
    void removeViewsFrom(int index);
};
