#include "content/format/atomic_file.h"

#include "platform/tasks/thread_pool.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Tolva {

static constexpr std::string_view kTemporaryPrefix = ".velmor-";
static constexpr std::string_view kTemporarySuffix = ".part";

static Velmor::Error ErrnoError(std::string_view what, std::filesystem::path const& path, int error)
{
    return Velmor::Error { std::string(what) + " " + path.string() + ": " + std::strerror(error) };
}

Velmor::Result<void> WriteFileAtomically(std::filesystem::path const& path, std::span<uint8_t const> bytes, Durability durability)
{
    auto directory = path.parent_path();
    if (!directory.empty()) {
        std::error_code error;
        std::filesystem::create_directories(directory, error);
        if (error)
            return Velmor::Error { "cannot create " + directory.string() + ": " + error.message() };
    }
    std::string temporary = (directory / (std::string(kTemporaryPrefix) + "XXXXXX" + std::string(kTemporarySuffix))).string();
    int fd = ::mkostemps(temporary.data(), int(kTemporarySuffix.size()), O_CLOEXEC);
    if (fd < 0)
        return ErrnoError("cannot create a temporary file in", directory, errno);
    auto fail = [&](std::string_view what) {
        int error = errno;
        ::close(fd);
        ::unlink(temporary.c_str());
        return ErrnoError(what, path, error);
    };
    // mkstemp makes the file private; bundle files are ordinary files of the package.
    if (::fchmod(fd, 0644) != 0)
        return fail("cannot set the mode of");
    auto const* data = bytes.data();
    size_t left = bytes.size();
    while (left > 0) {
        ssize_t written = ::write(fd, data, left);
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return fail("cannot write");
        }
        data += written;
        left -= size_t(written);
    }
    // The bytes reach the disk before the name does: after a crash the file is the old one or the
    // whole new one, never an empty one under the new name.
    if (durability == Durability::Synced && ::fdatasync(fd) != 0)
        return fail("cannot write");
    if (::close(fd) != 0) {
        int error = errno;
        ::unlink(temporary.c_str());
        return ErrnoError("cannot write", path, error);
    }
    if (::rename(temporary.c_str(), path.c_str()) != 0) {
        int error = errno;
        ::unlink(temporary.c_str());
        return ErrnoError("cannot replace", path, error);
    }
    if (durability == Durability::Synced) {
        int directoryFd = ::open(directory.empty() ? "." : directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        bool synced = directoryFd >= 0 && ::fsync(directoryFd) == 0;
        int error = errno;
        if (directoryFd >= 0)
            ::close(directoryFd);
        if (!synced)
            return ErrnoError("cannot sync the directory of", path, error);
    }
    return {};
}

Tasks::Task<WrittenFile> WriteFileAtomicallyAsync(std::filesystem::path path, std::vector<uint8_t> bytes, Durability durability)
{
    if (bytes.size() <= kSynchronousWriteLimit && durability == Durability::Deferred) {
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
        bool temporary = name.starts_with(kTemporaryPrefix) && (name.ends_with(kTemporarySuffix) || name.ends_with(".info"))
            && name.size() >= kTemporaryPrefix.size() + kTemporarySuffix.size();
        if (temporary && it->is_regular_file(error) && !(keep && keep(it->path()))) {
            std::error_code ignored;
            std::filesystem::remove(it->path(), ignored);
        }
    }
    return !error;
}

}
