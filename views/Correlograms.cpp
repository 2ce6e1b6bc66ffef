/*
 * Lays out a square grid of correlogram views for the current channel, one per reference and
 * target pair, with row and column taken from each unit's index in the sorted unit list. rebuild
 * runs on channel change and on queued correlogramsChanged. It keeps views already at a cell and
 * updates their pair, deletes views in rows past a smaller unit count, and creates the missing
 * ones. layOut then builds a fresh grid, or shows a placeholder when no views exist.
 */
#include "views/Correlograms.h"

#include "model/ChannelConfigModel.h"
#include "model/UnitSet.h"
#include "views/CorrelogramGraphicsView.h"
#include "views/HistogramGeometry.h"

#include <QGridLayout>

namespace {

QGridLayout *newGrid(QWidget *owner)
{
    auto *grid = new QGridLayout(owner);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(2);
    return grid;
}

} // namespace

Correlograms::Correlograms(QWidget *parent) : QWidget(parent)
{
    m_grid = newGrid(this);
    ChannelConfigModel *model = ChannelConfigModel::instance();
    connect(model, &ChannelConfigModel::currentChannelChanged, this, &Correlograms::slotChannelChanged);
    // Correlograms are stored by the spike dispatcher's thread.
    connect(model, &ChannelConfigModel::correlogramsChanged, this, &Correlograms::slotUnitsChanged,
            Qt::QueuedConnection);
    m_placeholder = new CorrelogramGraphicsView(0, 0, 0, 0, this);
    layOut();
}

QSize Correlograms::sizeHint() const
{
    // Returning the present size keeps the layout from pushing for a different one.
    return size();
}

CorrelogramGraphicsView *Correlograms::viewAt(int row, int column) const
{
    for (CorrelogramGraphicsView *view : m_views)
        if (view->gridRow() == row && view->gridColumn() == column)
            return view;
    return nullptr;
}

void Correlograms::slotChannelChanged(int channel)
{
    rebuild(channel);
}

void Correlograms::slotUnitsChanged(int channel)
{
    rebuild(channel);
}

void Correlograms::deleteViews()
{
    qDeleteAll(m_views);
    m_views.clear();
    m_unitCount = 0;
}

void Correlograms::rebuild(int channel)
{
    const UnitAccum units = ChannelConfigModel::instance()->value(channel, ColUnits).value<UnitAccum>();
    // No unit set, or no units to sort, empties the grid and shows the placeholder.
    if (!units) {
        deleteViews();
        layOut();
        return;
    }
    const QVector<int> sorted = HistogramGeometry::correlogramUnits(units->unitNumbers(true));
    if (sorted.isEmpty()) {
        deleteViews();
        layOut();
        return;
    }
    // On a smaller unit count, views in rows at or past the new count are deleted.
    if (sorted.size() < m_unitCount) {
        for (int i = m_views.size() - 1; i >= 0; --i) {
            if (m_views[i]->gridRow() >= sorted.size())
                delete m_views.takeAt(i);
        }
    }
    m_unitCount = sorted.size();

    const std::vector<Correlogram> list = units->correlograms();
    for (const Correlogram &c : list) {
        const int r = sorted.indexOf(c.referenceUnit);
        const int k = sorted.indexOf(c.targetUnit);
        if (r < 0 || k < 0)
            continue;
        // A view at the same cell is reused with its new pair rather than recreated.
        if (CorrelogramGraphicsView *view = viewAt(r, k))
            view->setUnits(c.referenceUnit, c.targetUnit);
        else
            m_views.append(new CorrelogramGraphicsView(c.referenceUnit, c.targetUnit, r, k, this));
    }
    if (!list.empty())
        layOut();
}

void Correlograms::layOut()
{
    // The views stay children of this widget, so deleting the layout leaves them alive. A fresh
    // grid also drops stretch factors of cells no longer used.
    for (CorrelogramGraphicsView *view : qAsConst(m_views))
        m_grid->removeWidget(view);
    m_grid->removeWidget(m_placeholder);
    m_placeholder->hide();
    delete m_grid;
    m_grid = newGrid(this);
    int cells = 0;
    for (CorrelogramGraphicsView *view : qAsConst(m_views)) {
        m_grid->addWidget(view, view->gridRow(), view->gridColumn(), 1, 1);
        // cells is the largest row or column plus one. For example, a view at (2, 0) makes three
        // rows and three columns stretch equally.
        cells = qMax(cells, qMax(view->gridRow(), view->gridColumn()) + 1);
    }
    for (int i = 0; i < cells; ++i) {
        m_grid->setRowStretch(i, 5);
        m_grid->setColumnStretch(i, 5);
    }
    // With no views, the placeholder fills one stretched cell.
    if (m_views.isEmpty()) {
        m_grid->addWidget(m_placeholder, 0, 0);
        m_grid->setRowStretch(0, 5);
        m_grid->setColumnStretch(0, 5);
        m_placeholder->show();
    }
}
