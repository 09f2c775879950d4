/*
 * Reads a file into memory slice by slice for a request. The Transfer is the shared state: size
 * and byte count go out through its atomics, and its cancelled flag comes in. Failures return as a
 * Response with an error, and calling onDone is left to the caller.
 */
#include "platform/web/local_file.h"

#include "platform/core/regular_file.h"

#include <algorithm>
#include <new>

namespace Web::Detail {

namespace {

Response Failure(std::string error)
{
    Response response;
    response.error = std::move(error);
    return response;
}

}

Response ReadLocalFile(std::string const& path, Transfer& transfer)
{
    auto opened = Velmor::RegularFile::Open(path, transfer.options.maxBytes.value_or(Velmor::kNoSizeCap));
    if (!opened)
        return Failure(opened.GetError().message);
    auto const& file = opened.Value();
    auto size = file.Size();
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
        // The last slice is cut to what remains: a 10 MiB file is read as 4, 4 and 2 MiB.
        auto want = std::min(kSlice, size - done);
        auto got = file.ReadAt(done, { response.body.data() + done, static_cast<size_t>(want) });
        if (!got)
            return Failure(got.GetError().message);
        if (got.Value() == 0)
            break; // the file shrank while we read it
        done += got.Value();
        transfer.received.store(done, std::memory_order_relaxed);
    }
    // Drops the zero-filled tail when the file ended early; the shorter body still counts as
    // success.
    response.body.resize(done);
    response.success = true;
    return response;
}

}
