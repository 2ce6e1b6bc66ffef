#include "model/WfFeaturesVec.h"

void WfFeaturesVec::setSelection(const QVector<int> &indices)
{
    m_selection.clear();
    for (int i : indices)
        if (i >= 0 && i < m_recordCount)
            m_selection.insert(i, i);
}
