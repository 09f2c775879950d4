#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace httplib {
class Server;
struct Request;
struct Response;
}

namespace TestSupport {

// How the test server mistreats requests for one path. Several fields may be combined.
struct Misbehaviour {
    // The first `failFirst` requests get `failStatus` with a short text body.
    int failFirst = 0;
    int failStatus = 500;
    // Body bytes sent before the connection is closed.
    std::optional<size_t> dropAfter;
    // Hold the connection without sending for this long (kUntilStop: until the server stops),
    // after `stallAfter` body bytes (0: before the status line).
    std::optional<std::chrono::milliseconds> stall;
    size_t stallAfter = 0;
    // The Content-Length announced instead of the true one.
    std::optional<uint64_t> contentLength;
    // Body offsets whose bytes are inverted.
    std::vector<size_t> flip;
    // Answer with a 302 to this location instead.
    std::optional<std::string> redirectTo;
    // Send the body in chunks, with no Content-Length (contentLength is ignored).
    bool chunked = false;
    // Answer with this body instead of the file's (an error page served as the file).
    std::optional<std::string> body;
    // Answer with this status instead of 200 (a 206 for a request without a range, ...).
    std::optional<int> status;
    // Answer a Range request with the whole file (200), as servers without range support do.
    bool ignoreRange = false;
    // The ETag sent instead of the file's own (size and modification time); a request whose
    // If-Range differs from the ETag gets the whole file.
    std::optional<std::string> etag;
    // Send the body `trickleBytes` (default one) at a time, this long apart.
    std::optional<std::chrono::milliseconds> trickle;
    size_t trickleBytes = 1;

    static constexpr std::chrono::milliseconds kUntilStop = std::chrono::milliseconds::max();
};

// An HTTP server (cpp-httplib) on 127.0.0.1 and a free port serving the files of a directory, that
// misbehaves per path as a test asks and counts what it was asked. Handlers run on the server's
// threads; every method is thread-safe. Stops cleanly even while connections are stalled.
class TestServer {
public:
    explicit TestServer(std::filesystem::path root);
    ~TestServer();
    TestServer(TestServer const&) = delete;
    TestServer& operator=(TestServer const&) = delete;

    uint16_t Port() const { return _port; }
    // "http://127.0.0.1:PORT"
    std::string BaseUrl() const;
    // BaseUrl() + path; `path` starts with "/" and is used as it is (escape it first if needed).
    std::string Url(std::string_view path) const;

    // Sets how requests for `path` (the decoded request path, e.g. "/dir/a b.bin") are mistreated.
    void Misbehave(std::string path, Misbehaviour misbehaviour);
    // Serves `path` normally again.
    void Behave(std::string const& path);
    // Every request waits until `count` requests are being handled at once (or 5 s pass, or the
    // server stops), then all go on. 0 turns the gate off.
    void SetGate(size_t count);

    // Requests seen for `path`, whatever their outcome.
    int RequestCount(std::string const& path) const;
    int TotalRequests() const;
    // Body bytes handed to connections, over all requests.
    uint64_t BodyBytesSent() const;
    // The Range header of the last request for `path` ("" when it had none).
    std::string LastRange(std::string const& path) const;
    // Distinct client connections seen.
    size_t ConnectionCount() const;
    // The most requests handled at the same time.
    size_t MaxConcurrent() const;

    // Stops listening, releases stalled connections and joins the server's threads. Idempotent.
    void Stop();

private:
    void Handle(httplib::Request const& request, httplib::Response& response);
    // Waits up to `duration` or until Stop; false when the server is stopping.
    bool Sleep(std::chrono::milliseconds duration);

    std::filesystem::path _root;
    std::unique_ptr<httplib::Server> _server;
    std::thread _thread;
    uint16_t _port = 0;

    mutable std::mutex _mutex;
    std::condition_variable _wake;
    bool _stopping = false;
    std::map<std::string, Misbehaviour> _misbehaviour;
    std::map<std::string, int> _requests;
    std::map<std::string, std::string> _ranges;
    std::set<std::pair<std::string, int>> _connections;
    size_t _gate = 0;
    size_t _inside = 0;
    size_t _maxInside = 0;
    std::atomic<uint64_t> _bodyBytes { 0 };
};

}
