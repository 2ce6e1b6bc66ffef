// Reaches a widget's parts by the object names its form gives them.
#pragma once

#include <QLatin1String>
#include <QObject>

namespace GuiTest {

// The child of parent of type T named name, null when there is none.
template <typename T>
T *child(const QObject &parent, const char *name)
{
    return parent.findChild<T *>(QLatin1String(name));
}

} // namespace GuiTest
