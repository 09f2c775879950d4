#pragma once

#include "platform/tasks/task.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace Web {

// Receives a body as it arrives instead of the response keeping it in memory. Called on the web I/O
// thread, one call at a time, in order; a non-empty return aborts the request with that error.
class BodySink {
public:
    virtual ~BodySink() = default;
    // Once per response that will carry the body (a 2xx status), before its first bytes: `offset` is
    // where the body starts in the whole file (the start of a 206's Content-Range, else 0), and
    // `validator` the response's ETag, else its Last-Modified date (may be empty).
    virtual std::string Begin(long status, uint64_t offset, std::string_view validator) = 0;
    virtual std::string Write(std::span<uint8_t const> bytes) = 0;
};

struct RequestOptions {
    // Time allowed to establish the connection.
    std::chrono::milliseconds connectTimeout { 10'000 };
    // A request that receives no bytes for this long is aborted. Zero: no stall limit.
    std::chrono::milliseconds stallTimeout { 30'000 };
    // A request that receives fewer than lowSpeedBytes in any lowSpeedWindow after connecting fails
    // as too slow (a trickle keeps the stall limit from tripping). Zero bytes or window: off.
    uint64_t lowSpeedBytes = 0;
    std::chrono::milliseconds lowSpeedWindow { 0 };
    // The whole request, connecting included, must end within this. Zero: no limit.
    std::chrono::milliseconds deadline { 0 };
    // A request whose body grows past this fails at once, whatever the server announced.
    std::optional<uint64_t> maxBytes;
    // Asks for the body from this offset on ("Range: bytes=N-"); with ifRange (an ETag or a
    // Last-Modified date) only while the file still has that validator. Without a range only 200
    // is success; with one, 206 or 200 (a server that ignores ranges sends the whole file).
    std::optional<uint64_t> rangeFrom;
    std::string ifRange;
    // Takes the body as it arrives; the response's body then stays empty.
    std::shared_ptr<BodySink> sink;
    // PEM file of the certificate authorities to trust instead of the system's; empty: the system's.
    std::string caFile;
};

// What a finished request gave. A status outside 2xx is a failure.
struct Response {
    bool success = false;
    long status = 0;            // HTTP status; 0 for file reads and transport failures
    std::vector<uint8_t> body;  // empty on failure
    std::string error;          // why it failed, empty on success
    std::string validator;      // the ETag, else the Last-Modified date, of the response; may be empty
    bool transportFailure = false; // no usable answer: connecting, timeouts, a dropped or slow transfer
};

// One GET of an http://, https:// (certificates verified) or file:// URL, or of a plain path.
// Created and read on the main thread; http(s) transfers run on the one web I/O thread, local files
// are read on the pool, and every request completes on the main thread through the main-thread
// queue (never inside Get). Redirects are followed between http(s) URLs only.
class WebRequest {
public:
    // Starts the request at once. Main thread; the result stays valid as long as the handle.
    static std::shared_ptr<WebRequest> Get(std::string url, RequestOptions options = {});

    // Blocks the calling thread (any thread) until the request is done; needs no main-thread drain.
    static Response GetSync(std::string url, RequestOptions options = {});

    // Requests started after this never reuse a connection opened before it: idle connections close
    // at once, those of running requests when the requests end. For a network change, where pooled
    // connections may be dead, or to give a server its connections back. Any thread.
    static void CloseIdleConnections();

    // Releases the request (see Release).
    ~WebRequest();

    // The URL or path as given. Main thread.
    std::string const& Url() const;
    // 0..1 while running (bytes received over bytes announced; 0 while unknown), 1 when done.
    float Progress() const;
    // True once the result is in (or the request was released). Main thread.
    bool IsDone() const;
    // Completes on the main thread when the request is done (success or not: read GetResponse);
    // may be awaited by several callers, which resume in the order they started waiting.
    Tasks::Task<> Completion();
    // The result; valid once IsDone(), until Release or the handle's end. Main thread.
    Response const& GetResponse() const;
    // Moves the body out (once IsDone()); the response's body is empty afterwards. Main thread.
    std::vector<uint8_t> TakeBody();
    // Aborts the transfer if it is still running (the request then completes at once, failed with
    // "request released", and nothing arrives later) and frees the body. Main thread.
    void Release();

    struct Impl;
    explicit WebRequest(std::unique_ptr<Impl> impl);

private:
    std::unique_ptr<Impl> _impl;
};

// The URL with any user name and password replaced by "***", for messages. Any thread.
std::string RedactUrl(std::string_view url);

// Percent-encodes one path segment: unreserved characters (A-Z a-z 0-9 - _ . ~) are kept, every
// other byte of the UTF-8 text becomes %XX with upper-case hex digits.
std::string EscapeURL(std::string_view segment);

}
