/*
 * Opens a file, checks on the open descriptor that it is a regular file within the cap, and reads
 * it from that same descriptor. Type, size and bytes therefore belong to one file even if the path
 * is later given to another. The whole-file readers size their buffer by the length seen at open,
 * then cut it to the count ReadAt returns.
 */
#include "platform/core/regular_file.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <memory>
#include <cstring>
#include <fcntl.h>
#include <new>
#include <sys/stat.h>
#include <unistd.h>

namespace Velmor {

namespace {

Error Failure(std::string const& path, std::string const& why)
{
    return Error { "cannot read " + path + ": " + why };
}

}

RegularFile::RegularFile(int fd, uint64_t size, std::string path)
    : _fd(fd)
    , _size(size)
    , _path(std::move(path))
{
}

// Leaves -1 in the source, which its destructor takes as nothing to close, so the descriptor is
// closed once.
RegularFile::RegularFile(RegularFile&& other) noexcept
    : _fd(std::exchange(other._fd, -1))
    , _size(other._size)
    , _path(std::move(other._path))
{
}

RegularFile& RegularFile::operator=(RegularFile&& other) noexcept
{
    if (this != &other) {
        // The descriptor held so far has no other owner and would leak if overwritten.
        if (_fd >= 0)
            ::close(_fd);
        _fd = std::exchange(other._fd, -1);
        _size = other._size;
        _path = std::move(other._path);
    }
    return *this;
}

RegularFile::~RegularFile()
{
    if (_fd >= 0)
        ::close(_fd);
}

Result<RegularFile> RegularFile::Open(std::string const& path, uint64_t maxBytes)
{
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0)
        return Failure(path, std::strerror(errno));
    // Owns the descriptor before the checks, so each early return below closes it. The size stays
    // 0 until the checks have passed.
    RegularFile file(fd, 0, path);
    struct stat info { };
    if (::fstat(fd, &info) != 0)
        return Failure(path, std::strerror(errno));
    if (!S_ISREG(info.st_mode))
        return Failure(path, S_ISDIR(info.st_mode) ? "a directory, not a regular file" : "not a regular file");
    auto size = static_cast<uint64_t>(info.st_size);
    // A file of exactly maxBytes is accepted.
    if (size > maxBytes)
        return Failure(path, std::to_string(size) + " bytes exceed the size cap of " + std::to_string(maxBytes) + " bytes");
    // Regular files never block; reads go back to blocking mode for clarity.
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    file._size = size;
    return file;
}

std::string RegularFile::ResolvedPath() const
{
    std::string link = "/proc/self/fd/" + std::to_string(_fd);
    std::string target(PATH_MAX, '\0');
    auto length = ::readlink(link.c_str(), target.data(), target.size());
    // readlink cuts a long target without an error, so a result that fills the buffer may be
    // incomplete and is not used.
    if (length > 0 && static_cast<size_t>(length) < target.size()) {
        target.resize(static_cast<size_t>(length));
        return target;
    }
    // Without /proc, the path as it resolves now.
    std::unique_ptr<char, decltype(&std::free)> resolved(::realpath(_path.c_str(), nullptr), &std::free);
    return resolved ? std::string(resolved.get()) : std::string();
}

Result<size_t> RegularFile::ReadAt(uint64_t offset, std::span<uint8_t> into) const
{
    size_t done = 0;
    while (done < into.size()) {
        // Continues where the last read stopped: with 10 bytes wanted and 4 received, the next
        // call asks for 6 at offset + 4. pread leaves the descriptor's own position alone.
        auto got = ::pread(_fd, into.data() + done, into.size() - done, static_cast<off_t>(offset + done));
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return Failure(_path, std::strerror(errno));
        }
        // Zero bytes means the end of the file, which is a short count for the caller and not an
        // error.
        if (got == 0)
            break;
        done += static_cast<size_t>(got);
    }
    return done;
}

Result<std::vector<uint8_t>> RegularFile::ReadAll() const
{
    std::vector<uint8_t> bytes;
    try {
        bytes.resize(static_cast<size_t>(_size));
    } catch (std::bad_alloc const&) {
        return Failure(_path, "out of memory for " + std::to_string(_size) + " bytes");
    }
    // ReadAt fills the full buffer before the outer resize runs: if 100 bytes were expected and 60
    // came, 60 remain, with no zero padding.
    bytes.resize(TRY(ReadAt(0, bytes)));
    return bytes;
}

Result<std::vector<uint8_t>> ReadRegularFile(std::string const& path, uint64_t maxBytes)
{
    auto file = TRY(RegularFile::Open(path, maxBytes));
    return file.ReadAll();
}

Result<std::string> ReadRegularFileText(std::string const& path, uint64_t maxBytes)
{
    auto file = TRY(RegularFile::Open(path, maxBytes));
    std::string text;
    try {
        text.resize(static_cast<size_t>(file.Size()));
    } catch (std::bad_alloc const&) {
        return Failure(path, "out of memory for " + std::to_string(file.Size()) + " bytes");
    }
    // Reads straight into the string, which avoids a second buffer, then trims it to the bytes
    // received.
    text.resize(TRY(file.ReadAt(0, std::span(reinterpret_cast<uint8_t*>(text.data()), text.size()))));
    return text;
}

}
