#pragma once

#include "platform/core/result.h"

#include <cstdint>
#include <filesystem>
#include <span>
#include <string_view>

namespace Velmor {

// The temporary file of a write of NAME is ".velmor-NAME.XXXXXX.part" beside it (NAME cut to 64
// bytes, XXXXXX unique to the write), so that what a killed write left can be found and removed
// (RemoveLeftoverWrites).
inline constexpr std::string_view kTemporaryFilePrefix = ".velmor-";
inline constexpr std::string_view kTemporaryFileSuffix = ".part";

// When a written file is on the disk.
enum class Durability {
    // Before the call returns: the file and its name are synced.
    Synced,
    // When the kernel writes it back. For downloaded bundles, where a sync each would bound the
    // update by the disk instead of the network; one cut off by a power loss fails its bundle
    // check when loaded, and a check that recomputes CRCs downloads it again.
    Deferred,
};

// Writes `bytes` to a temporary file created exclusively in the same directory (creating the
// directory when missing), then renames it over `path`: an interruption leaves the old file or the
// new one, never a part, and a name planted beside it is never followed. A `path` that exists and
// is not a regular file (a device, a FIFO, a directory, a link to one) is refused, and a failure
// leaves it as it was. Any thread.
Result<void> WriteFileAtomically(std::filesystem::path const& path, std::span<uint8_t const> bytes, Durability durability = Durability::Synced);

// Removes the temporary files that killed writes of `path` left beside it. A write in progress, in
// this process or another sharing the directory, holds an advisory lock (flock) on its temporary
// file until it is done, and its file stays. Any thread.
void RemoveLeftoverWrites(std::filesystem::path const& path);

}
