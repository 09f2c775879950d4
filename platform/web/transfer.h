#pragma once

#include "platform/web/web_request.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>

namespace Web::Detail {

// One GET as the I/O thread (or a file reader) sees it. The starter keeps a reference for progress
// and abort; the finishing thread calls onDone exactly once, unless the transfer was cancelled first.
struct Transfer {
    Transfer(std::string requestUrl, RequestOptions requestOptions)
        : url(std::move(requestUrl))
        , options(std::move(requestOptions))
    {
    }

    std::string const url;
    RequestOptions const options;
    // Runs on the thread that finished the transfer (the I/O thread, a pool thread, or the caller of
    // a synchronous read).
    std::function<void(Response&&)> onDone;

    std::atomic<uint64_t> received { 0 };
    std::atomic<int64_t> announced { -1 }; // Content-Length, -1 while unknown
    std::atomic<bool> cancelled { false };
};

}
