#pragma once

#include <QString>
#include <QtGlobal>

// One output file of a save: the part of the merged recording's timeline that
// goes into it. Positions are in timestamp units of the merged recording; a
// range holds the packets from start up to, not including, end, and offset is
// subtracted from their timestamps so that each file counts from its own start.
struct FileRange
{
    QString name; // the output path
    quint64 start = 0;
    quint64 end = 0;
    quint64 offset = 0;
};
