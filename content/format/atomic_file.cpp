/*
 * Adds scheduling and clean-up around the platform's atomic write. The asynchronous function
 * either writes on the calling thread or moves path and bytes into a background job; both ways the
 * buffer travels back beside the result, even when that is an error. The clean-up walks a
 * directory tree and picks files by name.
 */
#include "content/format/atomic_file.h"

#include "platform/tasks/thread_pool.h"

namespace Tolva {

static constexpr std::string_view kTemporaryPrefix = Velmor::kTemporaryFilePrefix;
static constexpr std::string_view kTemporarySuffix = Velmor::kTemporaryFileSuffix;

Tasks::Task<WrittenFile> WriteFileAtomicallyAsync(std::filesystem::path path, std::vector<uint8_t> bytes, Durability durability)
{
    if (bytes.size() <= kSynchronousWriteLimit && durability == Durability::Deferred) {
        // Has to finish before the next line moves the bytes away.
        auto result = WriteFileAtomically(path, bytes, durability);
        co_return WrittenFile { std::move(bytes), std::move(result) };
    }
    // Named captures distinct from the parameters: GCC 12 mishandles a coroutine parameter moved
    // into an init-capture of the same name.
    auto work = [target = std::move(path), data = std::move(bytes), durability]() mutable {
        auto result = WriteFileAtomically(target, data, durability);
        return WrittenFile { std::move(data), std::move(result) };
    };
    co_return co_await Tasks::RunInBackground(std::move(work));
}

bool RemoveLeftoverTemporaryFiles(std::filesystem::path const& directory, std::function<bool(std::filesystem::path const&)> const& keep)
{
    std::error_code error;
    std::filesystem::recursive_directory_iterator it(directory, error), end;
    if (error == std::errc::no_such_file_or_directory)
        return true;
    for (; !error && it != end; it.increment(error)) {
        auto name = it->path().filename().string();
        // The size test stops prefix and suffix from matching overlapping characters of a short
        // name.
        bool temporary = name.starts_with(kTemporaryPrefix) && (name.ends_with(kTemporarySuffix) || name.ends_with(".info"))
            && name.size() >= kTemporaryPrefix.size() + kTemporarySuffix.size();
        if (temporary && it->is_regular_file(error) && !(keep && keep(it->path()))) {
            // A failed removal stays out of the walk's own error, so it neither ends the loop nor
            // makes the result false.
            std::error_code ignored;
            std::filesystem::remove(it->path(), ignored);
        }
    }
    return !error;
}

}
