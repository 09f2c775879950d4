#pragma once

#include <cstdint>

namespace Tolva {

// Process-wide handle ids: the counter is incremented and its new value used, so the first is 1.
// Main thread.
class HandlerIdHelper {
public:
    // The next id.
    static uint32_t GetUniqueId();
    // Back to 0 (tests).
    static void Reset();
};

}
