#pragma once

#include "platform/tasks/task.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Web {

struct RequestOptions {
    // Time allowed to establish the connection.
    std::chrono::milliseconds connectTimeout { 10'000 };
    // A request that receives no bytes for this long is aborted. Zero: no stall limit.
    std::chrono::milliseconds stallTimeout { 30'000 };
    // A request whose body grows past this fails at once, whatever the server announced.
    std::optional<uint64_t> maxBytes;
    // PEM file of the certificate authorities to trust instead of the system's; empty: the system's.
    std::string caFile;
};

// What a finished request gave. A status outside 2xx is a failure.
struct Response {
    bool success = false;
    long status = 0;            // HTTP status; 0 for file reads and transport failures
    std::vector<uint8_t> body;  // empty on failure
    std::string error;          // why it failed, empty on success
};

// One GET of an http://, https:// (certificates verified) or file:// URL, or of a plain path.
// Created and read on the main thread; the transfer runs on the I/O thread and completes on the
// main thread through the main-thread queue.
class WebRequest {
public:
    // Starts the request at once.
    static std::shared_ptr<WebRequest> Get(std::string url, RequestOptions options = {});

    // Blocks the calling thread (any thread) until the request is done; needs no main-thread drain.
    static Response GetSync(std::string url, RequestOptions options = {});

    ~WebRequest();

    std::string const& Url() const;
    // 0..1 while running (bytes received over bytes announced; 0 while unknown), 1 when done.
    float Progress() const;
    bool IsDone() const;
    // Completes on the main thread when the request is done; may be awaited by several callers.
    Tasks::Task<> Completion();
    // The result; valid once IsDone().
    Response const& GetResponse() const;
    // Moves the body out (once IsDone()).
    std::vector<uint8_t> TakeBody();
    // Aborts the transfer if it is still running and frees the body.
    void Release();

    struct Impl;
    explicit WebRequest(std::unique_ptr<Impl> impl);

private:
    std::unique_ptr<Impl> _impl;
};

// Percent-encodes one path segment: unreserved characters (A-Z a-z 0-9 - _ . ~) are kept, every
// other byte of the UTF-8 text becomes %XX with upper-case hex digits.
std::string EscapeURL(std::string_view segment);

}
