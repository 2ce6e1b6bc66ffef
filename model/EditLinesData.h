// Line segments drawn by hand over the waveforms (line cuts and boxes).
//
// Explicitly shared: every copy is a handle to the same list, so a view that
// edits the lines in place is seen by every other holder; the list is freed
// with its last handle. Edited on the GUI thread only.
#pragma once

#include <QExplicitlySharedDataPointer>
#include <QLineF>
#include <QMetaType>
#include <QSharedData>
#include <QVector>

class EditLinesData
{
public:
    EditLinesData();

    QVector<QLineF> lines() const;
    int size() const;
    void append(const QLineF &line);
    void clear();
    // True when both handles reach the same list.
    bool sharesWith(const EditLinesData &other) const { return d == other.d; }

private:
    struct Data : QSharedData
    {
        QVector<QLineF> lines;
    };
    QExplicitlySharedDataPointer<Data> d;
};

Q_DECLARE_METATYPE(EditLinesData)
