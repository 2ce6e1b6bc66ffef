/*
 * Rebuilds a row of unit views whenever the model reports changed units or features for a channel,
 * and clears the row on a change of current channel. slotUnitsChanged takes the channel's used
 * records and computes one shared range. It then reuses or adds a view per record, removes the
 * surplus views and gives every view the same width.
 */
#include "panels/UnitsSplitter.h"

#include "model/ChannelColumn.h"
#include "model/ChannelConfigModel.h"
#include "model/UnitSet.h"
#include "views/UnitGraphicsView.h"

#include <QList>

#include <algorithm>
#include <cmath>

namespace {

QVector<double> toVector(const arma::vec &v)
{
    // Copies the Armadillo vector element by element into a Qt vector for the view.
    return QVector<double>(v.begin(), v.end());
}

} // namespace

UnitsSplitter::UnitsSplitter(QWidget *parent)
    : QSplitter(parent)
{
    ChannelConfigModel *model = ChannelConfigModel::instance();
    connect(model, &ChannelConfigModel::unitsChanged, this, &UnitsSplitter::slotUnitsChanged);
    connect(model, &ChannelConfigModel::featuresChanged, this, &UnitsSplitter::slotUnitsChanged);
    connect(model, &ChannelConfigModel::currentChannelChanged, this, &UnitsSplitter::slotChannelChanged);
}

int UnitsSplitter::commonRange(const std::vector<UnitRecord> &units)
{
    double top = 0.0;
    double bottom = 0.0;
    for (const UnitRecord &unit : units) {
        if (unit.mean.n_elem == 0 || unit.mean.n_elem != unit.deviation.n_elem)
            continue;
        // Example: a peak mean of 90 with deviation 10 gives top 100, and a trough of -110 with
        // deviation 10 gives bottom -120; the range is 120, or 132 after headroom.
        top = std::max(top, arma::vec(unit.mean + unit.deviation).max());
        bottom = std::min(bottom, arma::vec(unit.mean - unit.deviation).min());
    }
    double range = std::max(top, std::fabs(bottom));
    range += range * 0.1;
    // Deviations are never NaN, but a range past int would not convert.
    if (!(range < 2147483647.0))
        return range > 0 ? 2147483647 : 0;
    return int(range);
}

void UnitsSplitter::slotChannelChanged(int channel)
{
    removeViewsFrom(0);
    slotUnitsChanged(channel);
}

void UnitsSplitter::slotUnitsChanged(int channel)
{
    const UnitAccum units = ChannelConfigModel::instance()->value(channel, ColUnits).value<UnitAccum>();
    // Without a unit set, the views are left as they are.
    if (!units)
        return;
    // One copy of the used slots, unit -1 left out, in the set's order.
    std::vector<UnitRecord> shown;
    for (const UnitRecord &record : units->records())
        if (record.unitNumber >= 0)
            shown.push_back(record);
    const int n = int(shown.size());
    // With no used records, nothing is rebuilt.
    if (n == 0)
        return;

    const int range = commonRange(shown);
    // Integer division: 1000 pixels over 3 units gives 333 each.
    const int w = width() / n;
    QList<int> sizes;
    for (int j = 0; j < n; ++j) {
        sizes.append(w);
        // A view already at this index is reused, and only its data is replaced.
        auto *view = qobject_cast<UnitGraphicsView *>(widget(j));
        if (!view) {
            view = new UnitGraphicsView(this);
            addWidget(view);
        }
        const UnitRecord &unit = shown[std::size_t(j)];
        view->setUnitData(toVector(unit.mean), toVector(unit.deviation), unit.unitNumber, unit.waveforms, range);
    }
    removeViewsFrom(n);
    setSizes(sizes);
}

void UnitsSplitter::removeViewsFrom(int index)
{
    while (count() > index) {
        QWidget *view = widget(count() - 1);
        view->hide();
        // Deleting the view removes it from the splitter, so count drops and the loop ends.
        delete view;
    }
}
