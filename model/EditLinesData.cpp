/*
 * Each method forwards to the one shared Data, so append and clear change the list that every
 * handle sees.
 */
#include "model/EditLinesData.h"

EditLinesData::EditLinesData()
    : d(new Data)
{
}

QVector<QLineF> EditLinesData::lines() const
{
    return d->lines;
}

int EditLinesData::size() const
{
    return d->lines.size();
}

void EditLinesData::append(const QLineF &line)
{
    d->lines.append(line);
}

void EditLinesData::clear()
{
    d->lines.clear();
}
