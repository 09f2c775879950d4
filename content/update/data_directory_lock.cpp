/*
 * Keeps updates of one data directory apart with an exclusive flock on a file inside it. Acquire
 * never waits: it returns an object owning the locked descriptor, or an error. Closing that
 * descriptor releases the lock, so the file may stay behind without meaning that an update runs.
 */
#include "content/update/data_directory_lock.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#include <utility>

namespace Tolva {

Velmor::Result<DataDirectoryLock> DataDirectoryLock::Acquire(std::filesystem::path const& directory)
{
    std::error_code error;
    // A failure here is not reported on its own, since the open below then fails and gives the
    // reason.
    std::filesystem::create_directories(directory, error);
    auto path = directory / kFileName;
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0)
        return Velmor::Error { "cannot open the update lock " + path.string() + ": " + std::strerror(errno) };
    // Each open file description locks on its own, so two updates of one process exclude each
    // other as two processes do.
    while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        if (errno == EINTR)
            continue;
        // Saved first because close may overwrite errno.
        int failure = errno;
        ::close(fd);
        if (failure == EWOULDBLOCK)
            return Velmor::Error { "another update is running on " + directory.string() + " (it holds " + path.string() + "); try again once it has ended" };
        return Velmor::Error { "cannot lock " + path.string() + ": " + std::strerror(failure) };
    }
    return DataDirectoryLock(fd);
}

bool DataDirectoryLock::HeldElsewhere(std::filesystem::path const& directory)
{
    // Without O_CREAT the probe leaves no file behind, and a missing one means not held.
    int fd = ::open((directory / kFileName).c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0)
        return false;
    int locked;
    while ((locked = ::flock(fd, LOCK_EX | LOCK_NB)) != 0 && errno == EINTR) { }
    // A lock held by this same process counts too. A lock the probe wins itself ends with the
    // close.
    bool held = locked != 0 && errno == EWOULDBLOCK;
    ::close(fd);
    return held;
}

DataDirectoryLock::DataDirectoryLock(int fd)
    : _fd(fd)
{
}

// The -1 left in the source keeps its destructor from closing the descriptor now owned here.
DataDirectoryLock::DataDirectoryLock(DataDirectoryLock&& other) noexcept
    : _fd(std::exchange(other._fd, -1))
{
}

DataDirectoryLock& DataDirectoryLock::operator=(DataDirectoryLock&& other) noexcept
{
    if (this != &other) {
        if (_fd >= 0)
            ::close(_fd);
        _fd = std::exchange(other._fd, -1);
    }
    return *this;
}

DataDirectoryLock::~DataDirectoryLock()
{
    if (_fd >= 0)
        ::close(_fd);
}

}
