/*
 * Keeps flags for the signals the open recording still awaits, and counts of late signals from
 * closed recordings. The late counts are always drained first.
 */
#include "app/ImportTracker.h"

void ImportTracker::started()
{
    m_awaitFirstChannel = true;
    m_awaitImported = false;
    m_done = false;
}

void ImportTracker::closed()
{
    if (m_awaitFirstChannel)
        ++m_lateFirstChannel;
    if (m_awaitImported)
        ++m_lateImported;
    m_awaitFirstChannel = false;
    m_awaitImported = false;
    m_done = false;
}

bool ImportTracker::acceptFirstChannel(int channel)
{
    // For example, a recording closed during import leaves lateFirstChannel at 1. The next
    // first-channel signal, naming channel 2, is dropped and lateImported becomes 1, so its end
    // signal is dropped too.
    if (m_lateFirstChannel > 0) {
        --m_lateFirstChannel;
        // Its copy job was started too, and will end late as well.
        if (channel >= 0)
            ++m_lateImported;
        return false;
    }
    if (!m_awaitFirstChannel)
        return false;
    m_awaitFirstChannel = false;
    m_awaitImported = channel >= 0;
    return true;
}

bool ImportTracker::acceptImported()
{
    if (m_lateImported > 0) {
        --m_lateImported;
        return false;
    }
    if (!m_awaitImported)
        return false;
    m_awaitImported = false;
    m_done = true;
    return true;
}
