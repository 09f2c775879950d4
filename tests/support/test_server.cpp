#include "tests/support/test_server.h"

#include <httplib.h>

#include <algorithm>
#include <arpa/inet.h>
#include <fstream>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sstream>
#include <stdexcept>

namespace TestSupport {

namespace {

// An open keep-alive connection occupies a pool thread, so this bounds how many clients can be
// connected at once.
constexpr size_t kServerThreads = 96;
// A gate that never fills opens for its waiters after this time, so a client with too few
// connections is delayed but not stuck.
constexpr auto kGateLimit = std::chrono::seconds(5);

// The file under root that a request path names, or none when it leaves root or is no file.
std::optional<std::filesystem::path> Resolve(std::filesystem::path const& root, std::string const& requestPath)
{
    // The leading slash must go, since root / "/a" would be just "/a". Normalising turns "a/../b"
    // into "b", while "../x" keeps its dots and is refused below.
    auto relative = std::filesystem::path(requestPath).relative_path().lexically_normal();
    if (relative.empty() || *relative.begin() == "..")
        return std::nullopt;
    auto path = root / relative;
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error))
        return std::nullopt;
    return path;
}

// Each request gets its own copy, so flipped bytes never reach the file or another response.
std::shared_ptr<std::string> ReadAll(std::filesystem::path const& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    return std::make_shared<std::string>(content.str());
}

// cpp-httplib keeps an idle keep-alive connection until its timeout runs out and offers no way to
// reach the accepted sockets, so stopping would wait for every client that keeps a connection open.
// Shutting down our own accepted sockets (local port = the server's port) ends those waits at once;
// httplib still closes them itself.
void ShutDownAcceptedSockets(uint16_t port)
{
    // With the error code, a missing /proc simply gives no entries.
    std::error_code error;
    for (auto const& entry : std::filesystem::directory_iterator("/proc/self/fd", error)) {
        int fd = 0;
        try {
            fd = std::stoi(entry.path().filename().string());
        } catch (...) {
            continue;
        }
        sockaddr_in local {};
        socklen_t length = sizeof(local);
        if (::getsockname(fd, reinterpret_cast<sockaddr*>(&local), &length) != 0 || local.sin_family != AF_INET
            || ntohs(local.sin_port) != port)
            continue;
        sockaddr_in peer {};
        length = sizeof(peer);
        // The listening socket has the same local port but no peer, so it is left alone.
        if (::getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &length) == 0)
            ::shutdown(fd, SHUT_RDWR);
    }
}

}

TestServer::TestServer(std::filesystem::path root)
    : _root(std::move(root))
    , _server(std::make_unique<httplib::Server>())
{
    // httplib takes ownership of the pool.
    _server->new_task_queue = [] { return new httplib::ThreadPool(kServerThreads); };
    _server->set_keep_alive_max_count(100000);
    // Without it a response's header and body wait on the client's delayed acknowledgement (40 ms).
    _server->set_tcp_nodelay(true);
    _server->set_keep_alive_timeout(2);
    _server->set_read_timeout(5);
    _server->set_write_timeout(5);
    _server->Get(".*", [this](httplib::Request const& request, httplib::Response& response) { Handle(request, response); });
    // Binding happens here and not in the thread, so a failure reaches the caller and the port is
    // known before the first request.
    int port = _server->bind_to_any_port("127.0.0.1");
    if (port <= 0)
        throw std::runtime_error("test server: cannot bind 127.0.0.1");
    _port = static_cast<uint16_t>(port);
    _thread = std::thread([this] { _server->listen_after_bind(); });
    // Waits for the listener, so that a Stop right after construction finds a running server.
    while (!_server->is_running())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

TestServer::~TestServer()
{
    Stop();
}

std::string TestServer::BaseUrl() const
{
    return "http://127.0.0.1:" + std::to_string(_port);
}

std::string TestServer::Url(std::string_view path) const
{
    return BaseUrl() + std::string(path);
}

// Applies to requests that arrive from now on; one already past the lock in Handle works with its
// own copy.
void TestServer::Misbehave(std::string path, Misbehaviour misbehaviour)
{
    std::lock_guard lock(_mutex);
    _misbehaviour[std::move(path)] = std::move(misbehaviour);
}

void TestServer::Behave(std::string const& path)
{
    std::lock_guard lock(_mutex);
    _misbehaviour.erase(path);
}

void TestServer::SetGate(size_t count)
{
    std::lock_guard lock(_mutex);
    _gate = count;
    // The peak restarts from the requests still inside, so an earlier peak cannot open the new
    // gate.
    _maxInside = _inside;
    _wake.notify_all();
}

// Failed and missing answers count too, since Handle counts before it decides anything.
int TestServer::RequestCount(std::string const& path) const
{
    std::lock_guard lock(_mutex);
    auto found = _requests.find(path);
    return found == _requests.end() ? 0 : found->second;
}

int TestServer::TotalRequests() const
{
    std::lock_guard lock(_mutex);
    int total = 0;
    for (auto const& [path, count] : _requests)
        total += count;
    return total;
}

// Empty both for a path never asked for and for a last request without a Range header.
std::string TestServer::LastRange(std::string const& path) const
{
    std::lock_guard lock(_mutex);
    auto found = _ranges.find(path);
    return found == _ranges.end() ? std::string() : found->second;
}

uint64_t TestServer::BodyBytesSent() const
{
    return _bodyBytes.load();
}

// Counts distinct client address and port pairs, so a connection used for many requests counts
// once.
size_t TestServer::ConnectionCount() const
{
    std::lock_guard lock(_mutex);
    return _connections.size();
}

size_t TestServer::MaxConcurrent() const
{
    std::lock_guard lock(_mutex);
    return _maxInside;
}

void TestServer::Stop()
{
    {
        // Set under the lock, so no waiter can check the flag, miss the change and then sleep
        // through the notification.
        std::lock_guard lock(_mutex);
        _stopping = true;
    }
    _wake.notify_all();
    _server->stop();
    ShutDownAcceptedSockets(_port);
    // The destructor calls Stop again after an explicit one; the thread is no longer joinable
    // then.
    if (_thread.joinable())
        _thread.join();
}

// Returns false when the server is stopping, which tells the caller to give up its response.
bool TestServer::Sleep(std::chrono::milliseconds duration)
{
    std::unique_lock lock(_mutex);
    if (duration == Misbehaviour::kUntilStop)
        _wake.wait(lock, [&] { return _stopping; });
    else
        _wake.wait_for(lock, duration, [&] { return _stopping; });
    return !_stopping;
}

void TestServer::Handle(httplib::Request const& request, httplib::Response& response)
{
    Misbehaviour misbehaviour;
    int index = 0;
    {
        std::unique_lock lock(_mutex);
        // The request's zero-based number for this path.
        index = _requests[request.path]++;
        _ranges[request.path] = request.get_header_value("Range");
        _connections.emplace(request.remote_addr, request.remote_port);
        if (auto found = _misbehaviour.find(request.path); found != _misbehaviour.end())
            misbehaviour = found->second;
        ++_inside;
        _maxInside = std::max(_maxInside, _inside);
        if (_gate > 0) {
            _wake.notify_all();
            // Tests the peak and not the present count: with a gate of 3, a waiter that wakes
            // after one of the three has left still passes.
            _wake.wait_for(lock, kGateLimit, [&] { return _stopping || _gate == 0 || _maxInside >= _gate; });
        }
    }
    // Gives the place back on each return path. httplib sends the body after Handle has returned,
    // so _inside counts requests being prepared, not transfers.
    struct Leave {
        TestServer& server;
        ~Leave()
        {
            std::lock_guard lock(server._mutex);
            --server._inside;
        }
    } leave { *this };

    // The number counts from the server's start, not from the Misbehave call. With failFirst 2 and
    // a fresh path, requests 0 and 1 fail and the third succeeds.
    if (index < misbehaviour.failFirst) {
        response.status = misbehaviour.failStatus;
        response.set_content("failure " + std::to_string(index + 1), "text/plain");
        return;
    }
    if (misbehaviour.redirectTo) {
        response.set_redirect(*misbehaviour.redirectTo, 302);
        return;
    }
    auto path = Resolve(_root, request.path);
    if (!path) {
        response.status = 404;
        response.set_content("no such file", "text/plain");
        return;
    }
    // A replacement body still needs an existing file at the path, since the 404 check comes
    // first.
    auto content = misbehaviour.body ? std::make_shared<std::string>(*misbehaviour.body) : ReadAll(*path);
    std::error_code timeError;
    auto modified = std::filesystem::last_write_time(*path, timeError).time_since_epoch().count();
    // Made from size and modification time before any byte is flipped, so a damaged body carries
    // the same validator as the sound file.
    auto etag = misbehaviour.etag.value_or("\"" + std::to_string(content->size()) + "-" + std::to_string(modified) + "\"");
    response.set_header("ETag", etag);
    // httplib answers a Range itself (206 and Content-Range) unless the ranges are gone; a changed
    // validator or a server without ranges sends the whole file.
    bool wholeFile = misbehaviour.ignoreRange || (request.has_header("If-Range") && request.get_header_value("If-Range") != etag);
    if (wholeFile)
        const_cast<httplib::Request&>(request).ranges.clear();
    // Inverting all bits changes the byte whatever it was: 0x41 becomes 0xBE. Offsets past the end
    // are ignored.
    for (auto offset : misbehaviour.flip)
        if (offset < content->size())
            (*content)[offset] = static_cast<char>(~(*content)[offset]);

    // A stall at 0 happens here, before even the headers go out; a later one happens within the
    // body.
    bool stallFirst = misbehaviour.stall && misbehaviour.stallAfter == 0;
    if (stallFirst && !Sleep(*misbehaviour.stall)) {
        // Stopped while holding the connection: close it without a body.
        response.set_content_provider(1, "application/octet-stream", [](size_t, size_t, httplib::DataSink&) { return false; });
        return;
    }

    size_t end = content->size();
    if (misbehaviour.dropAfter)
        end = std::min(end, *misbehaviour.dropAfter);
    // Zero means no stall within the body.
    size_t stallAt = misbehaviour.stall && !stallFirst ? misbehaviour.stallAfter : 0;
    auto stallFor = misbehaviour.stall.value_or(std::chrono::milliseconds(0));
    auto announced = misbehaviour.contentLength.value_or(content->size());
    // Shared, because the closure is copied and all copies have to agree on whether the stall is
    // over.
    auto stalled = std::make_shared<bool>(stallAt == 0);

    // Left unset for a range: httplib then sends 206.
    if (request.ranges.empty())
        response.status = misbehaviour.status.value_or(200);
    // A wrong length leaves the connection out of step: close it, as such servers do, so that it
    // cannot spoil the next request.
    if (misbehaviour.contentLength)
        response.set_header("Connection", "close");
    // Sends what is due from `offset`; false once nothing more will come (dropped, stopped, or the
    // announced length is longer than the file).
    auto trickle = misbehaviour.trickle;
    // A piece of zero bytes would never move the offset on.
    size_t trickleBytes = std::max<size_t>(1, misbehaviour.trickleBytes);
    // Example: 1000 bytes, stallAfter 300, dropAfter 800. The call at offset 0 sends 300 bytes,
    // the one at 300 sleeps and then sends 500, and the one at 800 returns false, which cuts the
    // connection.
    auto feed = [this, content, end, stallAt, stallFor, stalled, trickle, trickleBytes](size_t offset, httplib::DataSink& sink) {
        size_t stop = *stalled ? end : std::min(end, stallAt);
        if (trickle && offset < stop) {
            if (!Sleep(*trickle))
                return false;
            // Stops at the stall point, so the stall begins at its exact offset.
            auto piece = std::min(trickleBytes, stop - offset);
            // Added outside the mutex, so the counter is atomic; it counts bytes handed to the
            // sink, even if the write then fails.
            _bodyBytes += piece;
            return sink.write(content->data() + offset, piece);
        }
        if (offset < stop) {
            _bodyBytes += stop - offset;
            return sink.write(content->data() + offset, stop - offset);
        }
        if (!*stalled && offset >= stallAt) {
            *stalled = true;
            if (!Sleep(stallFor))
                return false;
            if (offset < end) {
                _bodyBytes += end - offset;
                return sink.write(content->data() + offset, end - offset);
            }
        }
        return false;
    };
    if (misbehaviour.chunked) {
        response.set_chunked_content_provider("application/octet-stream",
            [feed, end, whole = content->size()](size_t offset, httplib::DataSink& sink) {
                // The closing chunk is sent only for a whole body. With a drop `end` is smaller,
                // so feed returns false and the client sees an unfinished transfer.
                if (offset >= whole && end == whole) {
                    sink.done();
                    return true;
                }
                return feed(offset, sink);
            });
        return;
    }
    // httplib announces this length and keeps calling until that much is sent; a length beyond the
    // file's end therefore runs into feed's false.
    response.set_content_provider(static_cast<size_t>(announced), "application/octet-stream",
        [feed](size_t offset, size_t, httplib::DataSink& sink) { return feed(offset, sink); });
}

}
