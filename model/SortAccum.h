// A registered type that carries no data; kept so that its name is known to
// the meta-type system.
#pragma once

#include <QMetaType>

class SortAccum
{
};
Q_DECLARE_METATYPE(SortAccum)
