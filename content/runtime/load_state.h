#pragma once

#include <cstdint>

namespace Tolva {

// State of a loader's bundle, and of an asset handle's bundles (32-bit).
enum class LoadState : int32_t {
    NoLoad = 0,  // not in memory
    Loading = 1, // an asynchronous load is running
    Finish = 2,  // in memory (or the attempt is over and the bundle stayed none)
};

// Which manifest a loader comes from (32-bit). Null is never used for a loader.
enum class LoadType : int32_t {
    Null = 0,
    File = 1,   // "FileLogs.txt"
    Depend = 2, // "DependLogs.txt"
    Group = 3,  // "GroupLogs.txt"
};

}
