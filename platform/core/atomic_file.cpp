#include "platform/core/atomic_file.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <stdlib.h>
#include <string>
#include <string_view>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Velmor {

static Error ErrnoError(std::string_view what, std::filesystem::path const& path, int error)
{
    return Error { std::string(what) + " " + path.string() + ": " + std::strerror(error) };
}

// ".velmor-NAME." of a write of `path`.
static std::string TemporaryStem(std::filesystem::path const& path)
{
    return std::string(kTemporaryFilePrefix) + path.filename().string().substr(0, 64) + ".";
}

// Creates the temporary file of a write (unique, exclusively) and holds its lock until the file is
// closed, so that RemoveLeftoverWrites in this or another process keeps it while the write runs.
// Between the creation and the lock, another writer's RemoveLeftoverWrites may take the file for a
// leftover and remove it: then a new one is made. The descriptor, or -1 with errno set.
static int CreateLockedTemporary(std::filesystem::path const& directory, std::string const& stem, std::string& temporary)
{
    for (int attempt = 0; attempt < 100; ++attempt) {
        temporary = (directory / (stem + "XXXXXX" + std::string(kTemporaryFileSuffix))).string();
        int fd = ::mkostemps(temporary.data(), int(kTemporaryFileSuffix.size()), O_CLOEXEC);
        if (fd < 0)
            return -1;
        struct stat linked {};
        int locked;
        while ((locked = ::flock(fd, LOCK_EX)) != 0 && errno == EINTR) { }
        if (locked == 0 && ::fstat(fd, &linked) == 0 && linked.st_nlink > 0)
            return fd;
        int error = errno;
        ::close(fd);
        if (locked != 0) {
            ::unlink(temporary.c_str());
            errno = error;
            return -1;
        }
    }
    errno = EAGAIN;
    return -1;
}

Result<void> WriteFileAtomically(std::filesystem::path const& path, std::span<uint8_t const> bytes, Durability durability)
{
    auto directory = path.parent_path();
    if (!directory.empty()) {
        std::error_code error;
        std::filesystem::create_directories(directory, error);
        if (error)
            return Error { "cannot create " + directory.string() + ": " + error.message() };
    }
    struct stat existing {};
    if (::lstat(path.c_str(), &existing) == 0 && !S_ISREG(existing.st_mode) && (!S_ISLNK(existing.st_mode) || (::stat(path.c_str(), &existing) == 0 && !S_ISREG(existing.st_mode))))
        return Error { "will not replace " + path.string() + ": it is not a regular file" };
    std::string temporary;
    int fd = CreateLockedTemporary(directory, TemporaryStem(path), temporary);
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
    // The lock stays held until the rename is done, on a second descriptor of the same open file:
    // the close that reports a failed write comes first.
    int held = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
    if (held < 0)
        return fail("cannot write");
    auto failHeld = [&](std::string_view what, int error) {
        ::unlink(temporary.c_str());
        ::close(held);
        return ErrnoError(what, path, error);
    };
    if (::close(fd) != 0)
        return failHeld("cannot write", errno);
    if (::rename(temporary.c_str(), path.c_str()) != 0)
        return failHeld("cannot replace", errno);
    ::close(held);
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

void RemoveLeftoverWrites(std::filesystem::path const& path)
{
    auto stem = TemporaryStem(path);
    auto directory = path.parent_path().empty() ? std::filesystem::path(".") : path.parent_path();
    std::error_code error;
    for (std::filesystem::directory_iterator it(directory, error), end; !error && it != end; it.increment(error)) {
        auto name = it->path().filename().string();
        // The stem, six random characters, the suffix.
        if (name.size() == stem.size() + 6 + kTemporaryFileSuffix.size() && name.starts_with(stem) && name.ends_with(kTemporaryFileSuffix)
            && it->is_regular_file(error)) {
            // A writer holds its file's lock until it has renamed or removed it: a file whose lock
            // is free was left by a writer that is gone. It is removed while the lock is ours, so a
            // writer that locks it afterwards finds it unlinked and makes another.
            int fd = ::open(it->path().c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
            if (fd < 0)
                continue;
            if (::flock(fd, LOCK_EX | LOCK_NB) == 0)
                ::unlink(it->path().c_str());
            ::close(fd);
        }
    }
}

}
