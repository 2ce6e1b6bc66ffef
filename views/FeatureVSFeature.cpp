/*
 * Keeps a grid of FeatureGraphicsView widgets in step with the current channel's Feature vs
 * Feature column. A channel change only sets m_channelChangedPending. The next featuresChanged
 * then rebuilds, reusing views in order; any other feature change, or a change of the pair list,
 * syncs and keeps views whose pair is still listed. relayout replaces the QGridLayout each time
 * and places m_views row by row, n to a row, where n = ceil(sqrt(count)).
 */
#include "views/FeatureVSFeature.h"

#include "model/ChannelConfigModel.h"
#include "views/FeatureGraphicsView.h"

#include <QGridLayout>
#include <QVariantMap>

#include <cmath>

FeatureVSFeature::FeatureVSFeature(QWidget *parent) : QWidget(parent)
{
    // relayout recreates this layout with the same zero margins and spacing of 2.
    m_gridLayout = new QGridLayout(this);
    m_gridLayout->setContentsMargins(0, 0, 0, 0);
    m_gridLayout->setSpacing(2);
    setContentsMargins(0, 0, 0, 0);
    ChannelConfigModel *model = ChannelConfigModel::instance();
    connect(model, &ChannelConfigModel::currentChannelChanged, this, &FeatureVSFeature::slotChannelChanged,
            Qt::QueuedConnection);
    connect(model, &ChannelConfigModel::viewFeaturesChanged, this, &FeatureVSFeature::slotViewFeaturesChanged,
            Qt::QueuedConnection);
    connect(model, &ChannelConfigModel::featuresChanged, this, &FeatureVSFeature::slotFeaturesChanged,
            Qt::QueuedConnection);
}

QSize FeatureVSFeature::sizeHint() const
{
    return size();
}

QMultiMap<int, int> FeatureVSFeature::pairs(int channel)
{
    const QVariantMap column = ChannelConfigModel::instance()->value(channel, ColFeatureVsFeature).toMap();
    QMultiMap<int, int> result;
    for (auto it = column.cbegin(); it != column.cend(); ++it)
        result.insert(it.key().toInt(), it.value().toInt());
    return result;
}

// Either orientation matches; the first such view in m_views order is returned.
FeatureGraphicsView *FeatureVSFeature::findView(int a, int b) const
{
    for (FeatureGraphicsView *view : m_views) {
        if ((view->xFeature() == a && view->yFeature() == b) || (view->xFeature() == b && view->yFeature() == a))
            return view;
    }
    return nullptr;
}

void FeatureVSFeature::removeView(int a, int b)
{
    FeatureGraphicsView *view = findView(a, b);
    if (!view)
        return;
    m_views.removeOne(view);
    // relayout runs after the deletion, so the remaining views close the gap.
    delete view;
    relayout();
}

void FeatureVSFeature::slotChannelChanged(int)
{
    // The rebuild waits for the next featuresChanged.
    m_channelChangedPending = true;
}

void FeatureVSFeature::slotFeaturesChanged(int channel)
{
    if (m_channelChangedPending) {
        m_channelChangedPending = false;
        rebuildViews(channel);
    } else {
        syncViews(channel);
    }
}

void FeatureVSFeature::slotViewFeaturesChanged(int channel)
{
    // Brings the parent widget in front of its siblings whenever the pair list changes.
    if (parentWidget())
        parentWidget()->raise();
    syncViews(channel);
}

void FeatureVSFeature::rebuildViews(int channel)
{
    const QMultiMap<int, int> list = pairs(channel);
    // Surplus views are deleted from the end. The rest get the map's pairs in order, so a kept
    // view may now show a different pair. New views are made with inGrid true, so they ignore the
    // 2-D axis columns.
    while (m_views.size() > list.size())
        delete m_views.takeLast();
    int i = 0;
    for (auto it = list.cbegin(); it != list.cend(); ++it, ++i) {
        if (i < m_views.size())
            m_views[i]->setPair(it.key(), it.value());
        else
            m_views.append(new FeatureGraphicsView(it.key(), it.value(), nullptr, true));
    }
    relayout();
}

void FeatureVSFeature::syncViews(int channel)
{
    const QMultiMap<int, int> list = pairs(channel);
    // The loop runs over a copy because m_views shrinks inside it.
    const QList<FeatureGraphicsView *> current = m_views;
    for (FeatureGraphicsView *view : current) {
        // The view itself goes, never another one showing the mirrored pair.
        if (!list.contains(view->xFeature(), view->yFeature())) {
            m_views.removeOne(view);
            delete view;
            relayout();
        }
    }
    for (auto it = list.cbegin(); it != list.cend(); ++it) {
        if (!findView(it.key(), it.value())) {
            m_views.append(new FeatureGraphicsView(it.key(), it.value(), nullptr, true));
            relayout();
        }
    }
}

void FeatureVSFeature::relayout()
{
    // Deleting the layout frees only the layout; the views stay children of this widget. addWidget
    // then reparents views created without a parent.
    for (FeatureGraphicsView *view : m_views)
        m_gridLayout->removeWidget(view);
    delete m_gridLayout;
    m_gridLayout = new QGridLayout(this);
    m_gridLayout->setContentsMargins(0, 0, 0, 0);
    m_gridLayout->setSpacing(2);
    // Five views give n = 3 and rows = (5 + 2) / 3 = 2; view 4 lands in row 1, column 1. No views
    // give n = 0 and add nothing.
    const int n = int(std::ceil(std::sqrt(double(m_views.size()))));
    for (int k = 0; k < m_views.size(); ++k)
        m_gridLayout->addWidget(m_views[k], k / n, k % n);
    // Only rows that hold views stretch, so no empty band is left below.
    const int rows = n > 0 ? (int(m_views.size()) + n - 1) / n : 0;
    for (int c = 0; c < n; ++c)
        m_gridLayout->setColumnStretch(c, 5);
    for (int r = 0; r < rows; ++r)
        m_gridLayout->setRowStretch(r, 5);
}
