#pragma once

#include "platform/core/atomic_file.h"
#include "platform/core/result.h"
#include "platform/tasks/task.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <span>
#include <vector>

namespace Tolva {

// Files larger than this are written on the background pool so the main thread never stalls on
// them; this size and smaller are written at once.
inline constexpr size_t kSynchronousWriteLimit = 2 * 1024 * 1024;

using Velmor::Durability;
using Velmor::WriteFileAtomically;

// As WriteFileAtomically; a deferred write of up to kSynchronousWriteLimit bytes runs at once (the
// task is then complete on return), a larger or synced one on the background pool. The bytes come
// back with the result so the caller keeps them. Main thread.
struct WrittenFile {
    std::vector<uint8_t> bytes;
    Velmor::Result<void> result;
};
Tasks::Task<WrittenFile> WriteFileAtomicallyAsync(std::filesystem::path path, std::vector<uint8_t> bytes, Durability durability);

// Removes the temporary files that an interrupted write or download left below `directory`
// (".velmor-*.part" and ".velmor-*.info"), except those for which `keep` is true. False when the
// directory could not be listed whole (a missing one is listed: it holds none). Any thread.
bool RemoveLeftoverTemporaryFiles(std::filesystem::path const& directory, std::function<bool(std::filesystem::path const&)> const& keep = {});

}
