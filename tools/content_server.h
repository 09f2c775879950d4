#pragma once

#include "platform/tasks/worker_threads.h"

#include <httplib.h>

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace Tools {

// How long and how much a client may take. A connection waits for its request without a thread
// of its own, so clients that are slow to send or idle cost a descriptor, not a worker.
struct ServeLimits {
    // From the first byte of a request to the end of its header lines.
    std::chrono::milliseconds headerTimeout { 10'000 };
    // A connection with no request begun: after it is accepted and between keep-alive requests.
    std::chrono::milliseconds idleTimeout { 5'000 };
    // One read or write that makes no progress while a request is served.
    std::chrono::milliseconds ioTimeout { 10'000 };
    // A client that takes its response this slowly (bytes a second on average, counted once the
    // response has been going for the header timeout) is cut off, so that it cannot hold a worker.
    size_t minSendRate = 1024;
    size_t maxHeadBytes = 16 * 1024;
    size_t maxRequestsPerConnection = 100;
    size_t workers = 64;
};

class ConnectionPark;

// The content server: GET and HEAD of the regular files below `directory` under the URL path
// `mount` ("/DLC/"), with byte ranges. A path that names anything else, or whose resolved target
// (symbolic links followed) lies outside `directory`, is answered 404. Start with Bind, then
// listen_after_bind on one thread; stop() from another, then Shutdown() (the destructor does it).
class ContentServer final : public httplib::Server {
public:
    // `directory` must exist; it is resolved once, here.
    ContentServer(std::string const& directory, std::string mount, ServeLimits limits);
    ~ContentServer() override;

    std::string const& Directory() const { return _directory; }

    // Listens on `host`:`port` (0: any free port) with a backlog deep enough for a burst of
    // connections; the port, or -1.
    int Bind(std::string const& host, int port);

    // Ends every connection and joins the workers. Call after listen_after_bind has returned.
    void Shutdown();

private:
    // Every accepted connection arrives here, on the accepting thread: it is parked until its
    // request head is in.
    bool process_and_close_socket(socket_t sock) override;

    void ServeFile(httplib::Request const& request, httplib::Response& response) const;
    // One request of a parked connection whose head of `headBytes` has arrived; a worker thread.
    void ServeRequest(int fd, size_t headBytes, size_t requestsLeft);
    void Enqueue(std::function<void()> job);

    std::string _directory;
    std::string _mount;
    ServeLimits _limits;
    std::unique_ptr<ConnectionPark> _park;

    std::mutex _mutex;
    std::set<int> _active; // descriptors being served, cut short at shutdown
    bool _stopping = false;
    // Serve the parked connections' requests; jobs go in only while the server is not stopping.
    std::unique_ptr<Tasks::WorkerThreads> _workers;
};

}
