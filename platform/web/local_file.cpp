#include "platform/web/local_file.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <new>
#include <sys/stat.h>
#include <unistd.h>

namespace Web::Detail {

namespace {

Response Failure(std::string error)
{
    Response response;
    response.error = std::move(error);
    return response;
}

struct FileCloser {
    int fd;
    ~FileCloser() { ::close(fd); }
};

}

Response ReadLocalFile(std::string const& path, Transfer& transfer)
{
    // Non-blocking, so that a pipe or device is refused below instead of waiting in open.
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return Failure("cannot read " + path + ": " + std::strerror(errno));
    FileCloser closer { fd };

    struct stat info { };
    if (::fstat(fd, &info) != 0)
        return Failure("cannot read " + path + ": " + std::strerror(errno));
    if (!S_ISREG(info.st_mode))
        return Failure("cannot read " + path + ": not a regular file");
    auto size = static_cast<uint64_t>(info.st_size);
    auto const& cap = transfer.options.maxBytes;
    if (cap && size > *cap)
        return Failure("cannot read " + path + ": " + std::to_string(size) + " bytes exceed the size cap of "
            + std::to_string(*cap) + " bytes");
    transfer.announced.store(static_cast<int64_t>(size));

    Response response;
    try {
        response.body.resize(size);
    } catch (std::bad_alloc const&) {
        return Failure("cannot read " + path + ": out of memory for " + std::to_string(size) + " bytes");
    }
    uint64_t done = 0;
    // Read in slices so progress moves and a release can stop a long read.
    constexpr uint64_t kSlice = 4 << 20;
    while (done < size) {
        if (transfer.cancelled.load(std::memory_order_relaxed))
            return Failure("request released");
        auto want = std::min(kSlice, size - done);
        auto got = ::read(fd, response.body.data() + done, want);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return Failure("cannot read " + path + ": " + std::strerror(errno));
        }
        if (got == 0)
            break; // the file shrank while we read it
        done += static_cast<uint64_t>(got);
        transfer.received.store(done, std::memory_order_relaxed);
    }
    response.body.resize(done);
    response.success = true;
    return response;
}

}
