// Stand-in for the batch queue of detections and sortings, owned by the
// channel model; the full queue replaces it.
#pragma once

class BatchQ
{
};
