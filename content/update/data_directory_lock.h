#pragma once

#include "platform/core/result.h"

#include <filesystem>

namespace Tolva {

// Keeps a second updater (another process, or another update of this one) off a data directory
// while an update writes into it: an advisory lock on the file "VelmorUpdate.lock" in the
// directory, released when the holder ends or dies. Main thread.
class DataDirectoryLock {
public:
    static constexpr char const* kFileName = "VelmorUpdate.lock";

    // Takes the lock without waiting; fails with a message naming the directory when another
    // holder has it.
    static Velmor::Result<DataDirectoryLock> Acquire(std::filesystem::path const& directory);
    // Whether another holder has the lock of `directory` now (false when it cannot be told).
    static bool HeldElsewhere(std::filesystem::path const& directory);

    DataDirectoryLock(DataDirectoryLock&& other) noexcept;
    DataDirectoryLock& operator=(DataDirectoryLock&& other) noexcept;
    DataDirectoryLock(DataDirectoryLock const&) = delete;
    DataDirectoryLock& operator=(DataDirectoryLock const&) = delete;
    ~DataDirectoryLock();

private:
    explicit DataDirectoryLock(int fd);
    int _fd = -1;
};

}
