#include "tools/content_server.h"

#include "platform/core/path_inside_folder.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <climits>
#include <filesystem>
#include <map>
#include <netinet/in.h>
#include <optional>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

namespace Tools {

namespace {

using Clock = std::chrono::steady_clock;

void CloseConnection(int fd)
{
    ::shutdown(fd, SHUT_RDWR);
    ::close(fd);
}

// Waits until `fd` is ready for `events` or `timeout` passes; false on timeout, error or hang-up
// without data.
bool WaitFor(int fd, short events, std::chrono::milliseconds timeout)
{
    pollfd entry { fd, events, 0 };
    auto deadline = Clock::now() + timeout;
    for (;;) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        int ready = ::poll(&entry, 1, static_cast<int>(std::clamp<long long>(left, 0, INT_MAX)));
        if (ready > 0)
            return (entry.revents & events) != 0;
        if (ready == 0 || errno != EINTR)
            return false;
    }
}

std::string AddressText(sockaddr_storage const& address, int& port)
{
    char text[INET6_ADDRSTRLEN] = {};
    if (address.ss_family == AF_INET) {
        auto const& v4 = reinterpret_cast<sockaddr_in const&>(address);
        ::inet_ntop(AF_INET, &v4.sin_addr, text, sizeof text);
        port = ntohs(v4.sin_port);
    } else if (address.ss_family == AF_INET6) {
        auto const& v6 = reinterpret_cast<sockaddr_in6 const&>(address);
        ::inet_ntop(AF_INET6, &v6.sin6_addr, text, sizeof text);
        port = ntohs(v6.sin6_port);
    }
    return text;
}

// The stream httplib reads one request from and writes its response to. The request head is
// already in the socket's buffer (the park saw it); it is read exactly, so nothing of a following
// request is taken. Nothing is read past the head: the content server takes no request bodies, so
// a client cannot hold a worker by sending one slowly. A write waits at most the I/O timeout, and
// a response taken more slowly than the limits' minimum rate is cut off: a reader that takes a byte
// now and then would keep every write within the timeout and the worker forever.
class ConnectionStream final : public httplib::Stream {
public:
    ConnectionStream(int fd, size_t headBytes, ServeLimits const& limits)
        : _fd(fd)
        , _ioTimeout(limits.ioTimeout)
        , _rateGrace(limits.headerTimeout)
        , _minSendRate(limits.minSendRate)
    {
        auto ioTimeout = _ioTimeout;
        _head.resize(headBytes);
        size_t done = 0;
        while (done < headBytes) {
            auto got = ::recv(fd, _head.data() + done, headBytes - done, MSG_DONTWAIT);
            if (got > 0) {
                done += static_cast<size_t>(got);
            } else if (got < 0 && errno == EINTR) {
                continue;
            } else if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK) && WaitFor(fd, POLLIN, ioTimeout)) {
                continue;
            } else {
                break;
            }
        }
        _head.resize(done);
    }

    bool is_readable() const override { return _at < _head.size(); }
    // Waits for room, at most the I/O timeout and never past the moment the response's average
    // rate would fall below the minimum.
    bool is_writable() const override
    {
        auto wait = _ioTimeout;
        if (_firstWrite && _minSendRate > 0) {
            auto allowed = std::max<Clock::duration>(_rateGrace, std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(double(_sent) / double(_minSendRate))));
            auto left = *_firstWrite + allowed - Clock::now();
            if (left <= Clock::duration::zero())
                return false;
            wait = std::min(wait, std::chrono::ceil<std::chrono::milliseconds>(left));
        }
        return WaitFor(_fd, POLLOUT, wait);
    }

    ssize_t read(char* ptr, size_t size) override
    {
        if (_at >= _head.size())
            return -1;
        size_t n = std::min(size, _head.size() - _at);
        std::copy_n(_head.data() + _at, n, ptr);
        _at += n;
        return static_cast<ssize_t>(n);
    }

    ssize_t write(char const* ptr, size_t size) override
    {
        if (!_firstWrite)
            _firstWrite = Clock::now();
        if (!is_writable())
            return -1;
        ssize_t sent;
        do {
            sent = ::send(_fd, ptr, size, MSG_NOSIGNAL | MSG_DONTWAIT);
        } while (sent < 0 && errno == EINTR);
        if (sent < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            return 0;
        if (sent > 0)
            _sent += size_t(sent);
        return sent;
    }

    void get_remote_ip_and_port(std::string& ip, int& port) const override
    {
        sockaddr_storage address {};
        socklen_t length = sizeof address;
        if (::getpeername(_fd, reinterpret_cast<sockaddr*>(&address), &length) == 0)
            ip = AddressText(address, port);
    }
    void get_local_ip_and_port(std::string& ip, int& port) const override
    {
        sockaddr_storage address {};
        socklen_t length = sizeof address;
        if (::getsockname(_fd, reinterpret_cast<sockaddr*>(&address), &length) == 0)
            ip = AddressText(address, port);
    }
    socket_t socket() const override { return _fd; }

private:
    int _fd;
    std::chrono::milliseconds _ioTimeout;
    std::chrono::milliseconds _rateGrace;
    size_t _minSendRate;
    std::optional<Clock::time_point> _firstWrite;
    size_t _sent = 0;
    std::string _head;
    size_t _at = 0;
};

}

// Connections waiting for a request, on one epoll thread. A connection leaves the park when its
// request head (through the blank line) is in, when it closes, or when its deadline passes: the
// idle timeout until its first byte, then the header timeout. Edge-triggered: every arrival is
// looked at once, by peeking, so the bytes stay for the stream that reads the request.
class ConnectionPark {
public:
    using Ready = std::function<void(int fd, size_t headBytes, size_t requestsLeft)>;

    ConnectionPark(ServeLimits const& limits, Ready ready)
        : _limits(limits)
        , _ready(std::move(ready))
        , _epoll(::epoll_create1(EPOLL_CLOEXEC))
        , _wake(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK))
    {
        epoll_event event {};
        event.events = EPOLLIN;
        event.data.fd = _wake;
        ::epoll_ctl(_epoll, EPOLL_CTL_ADD, _wake, &event);
        _thread = std::thread([this] { Run(); });
    }

    ~ConnectionPark()
    {
        {
            std::lock_guard lock(_mutex);
            _stopping = true;
        }
        uint64_t one = 1;
        [[maybe_unused]] auto written = ::write(_wake, &one, sizeof one);
        _thread.join();
        for (auto const& [fd, parked] : _parked)
            CloseConnection(fd);
        ::close(_wake);
        ::close(_epoll);
    }

    ConnectionPark(ConnectionPark const&) = delete;
    ConnectionPark& operator=(ConnectionPark const&) = delete;

    // Any thread. Takes ownership of `fd`.
    void Add(int fd, size_t requestsLeft)
    {
        std::lock_guard lock(_mutex);
        if (_stopping) {
            CloseConnection(fd);
            return;
        }
        auto deadline = Clock::now() + _limits.idleTimeout;
        _parked[fd] = { deadline, false, requestsLeft };
        _deadlines.insert({ deadline, fd });
        epoll_event event {};
        event.events = EPOLLIN | EPOLLRDHUP | EPOLLET;
        event.data.fd = fd;
        if (::epoll_ctl(_epoll, EPOLL_CTL_ADD, fd, &event) != 0)
            Drop(fd, true);
    }

private:
    struct Parked {
        Clock::time_point deadline;
        bool begun = false; // a byte of the request has arrived
        size_t requestsLeft = 0;
    };

    // Under the lock.
    void Drop(int fd, bool close)
    {
        auto found = _parked.find(fd);
        if (found == _parked.end())
            return;
        _deadlines.erase({ found->second.deadline, fd });
        _parked.erase(found);
        ::epoll_ctl(_epoll, EPOLL_CTL_DEL, fd, nullptr);
        if (close)
            CloseConnection(fd);
    }

    // Under the lock. Looks at what has arrived on `fd`.
    void Examine(int fd, uint32_t events, std::vector<std::pair<int, std::pair<size_t, size_t>>>& ready)
    {
        auto found = _parked.find(fd);
        if (found == _parked.end())
            return;
        std::string peeked(_limits.maxHeadBytes, '\0');
        auto got = ::recv(fd, peeked.data(), peeked.size(), MSG_PEEK | MSG_DONTWAIT);
        if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR))
            return;
        if (got <= 0) {
            Drop(fd, true); // closed by the client, or failed
            return;
        }
        peeked.resize(static_cast<size_t>(got));
        auto end = peeked.find("\r\n\r\n");
        if (end == std::string::npos) {
            // A head that cannot be completed: the client has shut its side, or it is larger than
            // any real client sends.
            if ((events & (EPOLLRDHUP | EPOLLHUP | EPOLLERR)) != 0 || peeked.size() >= _limits.maxHeadBytes) {
                Drop(fd, true);
                return;
            }
            if (!found->second.begun) {
                auto& parked = found->second;
                _deadlines.erase({ parked.deadline, fd });
                parked.begun = true;
                parked.deadline = Clock::now() + _limits.headerTimeout;
                _deadlines.insert({ parked.deadline, fd });
            }
            return;
        }
        size_t requestsLeft = found->second.requestsLeft;
        Drop(fd, false);
        ready.push_back({ fd, { end + 4, requestsLeft } });
    }

    void Run()
    {
        std::vector<epoll_event> events(256);
        for (;;) {
            int timeout = -1;
            {
                std::lock_guard lock(_mutex);
                if (_stopping)
                    return;
                if (!_deadlines.empty()) {
                    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(_deadlines.begin()->first - Clock::now()).count() + 1;
                    timeout = static_cast<int>(std::clamp<long long>(left, 0, INT_MAX));
                }
            }
            int count = ::epoll_wait(_epoll, events.data(), static_cast<int>(events.size()), timeout);
            std::vector<std::pair<int, std::pair<size_t, size_t>>> ready;
            {
                std::lock_guard lock(_mutex);
                if (_stopping)
                    return;
                for (int i = 0; i < count; ++i) {
                    if (events[size_t(i)].data.fd == _wake)
                        continue;
                    Examine(events[size_t(i)].data.fd, events[size_t(i)].events, ready);
                }
                auto now = Clock::now();
                while (!_deadlines.empty() && _deadlines.begin()->first <= now)
                    Drop(_deadlines.begin()->second, true);
            }
            for (auto const& [fd, head] : ready)
                _ready(fd, head.first, head.second);
        }
    }

    ServeLimits _limits;
    Ready _ready;
    int _epoll;
    int _wake;
    std::mutex _mutex;
    std::map<int, Parked> _parked;
    std::set<std::pair<Clock::time_point, int>> _deadlines;
    bool _stopping = false;
    std::thread _thread;
};

namespace {

// Runs each accepted connection's job on the accepting thread: the job only parks it.
class ParkingQueue final : public httplib::TaskQueue {
public:
    void enqueue(std::function<void()> job) override { job(); }
    void shutdown() override { }
};

}

ContentServer::ContentServer(std::string const& directory, std::string mount, ServeLimits limits)
    : _directory(std::filesystem::weakly_canonical(std::filesystem::absolute(directory)).string())
    , _mount(std::move(mount))
    , _limits(limits)
{
    new_task_queue = [] { return new ParkingQueue(); };
    // The content server answers GET and HEAD and reads no request body (see ConnectionStream).
    set_payload_max_length(0);
    // What the Keep-Alive response header announces.
    set_keep_alive_timeout(std::max<time_t>(1, static_cast<time_t>((_limits.idleTimeout.count() + 999) / 1000)));
    set_keep_alive_max_count(std::max<size_t>(1, _limits.maxRequestsPerConnection));
    Get(".*", [this](httplib::Request const& request, httplib::Response& response) { ServeFile(request, response); });
    _workers = std::make_unique<Tasks::WorkerThreads>(unsigned(std::max<size_t>(1, _limits.workers)));
    _park = std::make_unique<ConnectionPark>(_limits, [this](int fd, size_t headBytes, size_t requestsLeft) {
        Enqueue([this, fd, headBytes, requestsLeft] { ServeRequest(fd, headBytes, requestsLeft); });
    });
}

ContentServer::~ContentServer()
{
    Shutdown();
}

void ContentServer::Shutdown()
{
    {
        std::lock_guard lock(_mutex);
        if (_stopping)
            return;
        _stopping = true;
        for (int fd : _active)
            ::shutdown(fd, SHUT_RDWR);
    }
    // The queued jobs run and close their connections, seeing the server stopping; a request being
    // served may park its connection again, so the park goes after the workers.
    _workers.reset();
    _park.reset();
}

int ContentServer::Bind(std::string const& host, int port)
{
    if (port == 0)
        port = bind_to_any_port(host);
    else if (!bind_to_port(host, port))
        port = -1;
    // httplib listens with a backlog of 5: a burst of clients would wait out SYN retries.
    if (port > 0)
        ::listen(svr_sock_, SOMAXCONN);
    return port;
}

bool ContentServer::process_and_close_socket(socket_t sock)
{
    // A response goes out as headers, then body writes: with Nagle's algorithm the second small
    // write waits for the client's delayed acknowledgement, about 40 ms a request.
    int on = 1;
    ::setsockopt(sock, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    _park->Add(sock, _limits.maxRequestsPerConnection);
    return true;
}

void ContentServer::Enqueue(std::function<void()> job)
{
    {
        std::lock_guard lock(_mutex);
        if (!_stopping) {
            _workers->Submit(std::move(job));
            return;
        }
    }
    job(); // closes its connection, seeing the server stopping
}

void ContentServer::ServeRequest(int fd, size_t headBytes, size_t requestsLeft)
{
    {
        std::lock_guard lock(_mutex);
        if (_stopping) {
            CloseConnection(fd);
            return;
        }
        _active.insert(fd);
    }
    bool last = requestsLeft <= 1 || svr_sock_ == INVALID_SOCKET;
    bool closed = false;
    bool served = false;
    {
        ConnectionStream stream(fd, headBytes, _limits);
        served = process_request(stream, last, closed, nullptr);
    }
    {
        std::lock_guard lock(_mutex);
        _active.erase(fd);
    }
    if (!served || closed || last) {
        CloseConnection(fd);
        return;
    }
    _park->Add(fd, requestsLeft - 1);
}

void ContentServer::ServeFile(httplib::Request const& request, httplib::Response& response) const
{
    response.status = 404;
    std::string_view path = request.path;
    if (!path.starts_with(_mount))
        return;
    auto relative = path.substr(_mount.size());
    auto opened = Velmor::OpenInsideFolder(_directory, relative, Velmor::kNoSizeCap);
    if (!opened)
        return;
    auto file = std::make_shared<Velmor::RegularFile>(std::move(opened).Value());
    // httplib slices the body by the request's ranges as they were sent, unclamped, whatever the
    // status says: the one range answered is normalised here, and the others dropped.
    auto& ranges = const_cast<httplib::Ranges&>(request.ranges);
    auto size = static_cast<ssize_t>(file->Size());
    response.status = 200;
    if (ranges.size() > 1) {
        ranges.clear(); // several ranges: the whole file, which a client may always be sent
    } else if (ranges.size() == 1) {
        auto [first, last] = ranges.front();
        if (first < 0) { // the last `last` bytes
            first = std::max<ssize_t>(0, size - last);
            last = last > 0 ? size - 1 : -1;
        } else if (last < 0 || last >= size) {
            last = size - 1;
        }
        if (first >= size || last < first) {
            ranges.clear();
            response.status = 416;
            response.set_header("Content-Range", "bytes */" + std::to_string(size));
            return;
        }
        ranges.front() = { first, last };
        response.status = 206;
    }
    auto type = relative.ends_with(".txt") ? "text/plain; charset=utf-8" : "application/octet-stream";
    response.set_content_provider(static_cast<size_t>(file->Size()), type, [file](size_t offset, size_t length, httplib::DataSink& sink) {
        std::vector<uint8_t> buffer(std::min<size_t>(length, 256 * 1024));
        auto got = file->ReadAt(offset, buffer);
        if (!got || got.Value() == 0)
            return false; // the file shrank or failed: end the response short
        return sink.write(reinterpret_cast<char const*>(buffer.data()), got.Value());
    });
}

}
