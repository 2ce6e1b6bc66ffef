#pragma once

#include <QMetaType>
#include <QtGlobal>

// The signal-energy settings of one channel, as read from its columns "SE" and
// "SE Width". The transform bounds the width when it is set up.
struct EnergyParameters
{
    qint32 type = 0;   // 0 "None", 1 "SignalEnergy", 2 "NonLinearSignalEnergy",
                       // 3 "SignedSignalEnergy", 4 "Template"
    qint32 width = 0;  // samples
};

Q_DECLARE_METATYPE(EnergyParameters)
