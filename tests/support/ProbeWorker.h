#pragma once

#include "files/Worker.h"

#include <atomic>
#include <functional>

// A job for tests: runs a given body and counts the yield requests it receives.
class ProbeWorker : public Worker
{
public:
    ProbeWorker(int type, int channel, int priority, std::function<void(ProbeWorker &)> body = {});

    void setYieldRequested(bool requested) override;
    void doWork() override;

    // How often a yield was asked of this job.
    int yieldRequests() const { return m_yieldRequests.load(); }

private:
    std::function<void(ProbeWorker &)> m_body;
    std::atomic<int> m_yieldRequests{0};
};
