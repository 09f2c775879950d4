#pragma once

#include "platform/result.h"
#include "platform/tasks/task.h"

#include <cstdint>
#include <filesystem>
#include <span>
#include <vector>

namespace Tolva {

// Files larger than this are written on the background pool so the main thread never stalls on
// them; this size and smaller are written at once.
inline constexpr size_t kSynchronousWriteLimit = 2 * 1024 * 1024;

// Writes `bytes` to a temporary file in the same directory (creating the directory when missing),
// then renames it over `path`: an interruption leaves the old file or the new one, never a part.
// The data is handed to the operating system before the rename (no fsync). Any thread.
Velmor::Result<void> WriteFileAtomically(std::filesystem::path const& path, std::span<uint8_t const> bytes);

// As WriteFileAtomically; runs at once for up to kSynchronousWriteLimit bytes (the task is then
// complete on return) and on the background pool for more. The bytes come back with the result so
// the caller keeps them. Main thread.
struct WrittenFile {
    std::vector<uint8_t> bytes;
    Velmor::Result<void> result;
};
Tasks::Task<WrittenFile> WriteFileAtomicallyAsync(std::filesystem::path path, std::vector<uint8_t> bytes);

// Removes the temporary files that an interrupted write left below `directory`. Any thread.
void RemoveLeftoverTemporaryFiles(std::filesystem::path const& directory);

}
