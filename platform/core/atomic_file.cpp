#include "platform/core/atomic_file.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <stdlib.h>
#include <string>
#include <string_view>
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
    std::string temporary = (directory / (TemporaryStem(path) + "XXXXXX" + std::string(kTemporaryFileSuffix))).string();
    int fd = ::mkostemps(temporary.data(), int(kTemporaryFileSuffix.size()), O_CLOEXEC);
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
            std::error_code ignored;
            std::filesystem::remove(it->path(), ignored);
        }
    }
}

}
