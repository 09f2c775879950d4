#pragma once

#include "platform/tasks/task.h"

namespace Tolva {

// Timed waits in frame time, advanced by AssetComponent::Update. Main thread.
class TimeAwaitHelper {
public:
    // Completes on the first frame at which the summed scaled frame times reach `time` seconds (a
    // time of 0 or less: the next frame).
    static Tasks::Task<> AwaitTime(float time);
    // Idle waits kept for reuse.
    static size_t IdleCount();
};

}
