/*
 * Runs an optional test body as the job's work and counts the yield requests it receives before
 * passing them on to Worker.
 */
#include "support/ProbeWorker.h"

ProbeWorker::ProbeWorker(int type, int channel, int priority, std::function<void(ProbeWorker &)> body)
    : Worker(type, channel, priority)
    , m_body(std::move(body))
{
}

void ProbeWorker::setYieldRequested(bool requested)
{
    // Only requests to yield are counted; clearing a request is passed on without being counted.
    if (requested)
        m_yieldRequests.fetch_add(1);
    Worker::setYieldRequested(requested);
}

void ProbeWorker::doWork()
{
    if (m_body)
        m_body(*this);
}
