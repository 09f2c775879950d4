#pragma once

#include "platform/core/result.h"

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace Tools {

class ContentServer;

// The demo's content server: the `velmor serve` server on 127.0.0.1 with a record of what it sent,
// and able to damage the first response of chosen files (one byte inverted) so that a download's
// check and retry can be seen. Thread-safe.
class DemoServer {
public:
    struct Sent {
        std::string path; // below the mount, e.g. "Main/scene_game.ab"
        uint64_t bytes;
    };

    // Serves `root` under "/DLC/" on 127.0.0.1: on `port` when it is free, else on any free port
    // (port 0: any free port).
    static Velmor::Result<std::unique_ptr<DemoServer>> Start(std::filesystem::path const& root, uint16_t port);
    ~DemoServer();
    DemoServer(DemoServer const&) = delete;
    DemoServer& operator=(DemoServer const&) = delete;

    uint16_t Port() const { return _port; }
    // "http://127.0.0.1:PORT/DLC/".
    std::string BaseUrl() const;
    // The first response for this file (path below the mount) arrives with one byte inverted.
    void DamageOnce(std::string path);
    // Sends every file at most this many bytes a second per connection, as a slow network would
    // (0: as fast as the loopback goes). Set before the first request.
    void SetThrottle(uint64_t bytesPerSecond) { _throttle = bytesPerSecond; }
    std::vector<Sent> SentFiles() const;
    void Stop();

    static constexpr char kMount[] = "/DLC/";
    // Largest file served damaged (read whole).
    static constexpr uint64_t kMaxDamagedBytes = 64ull << 20;

private:
    DemoServer() = default;

    std::filesystem::path _root;
    uint16_t _port = 0;
    std::unique_ptr<ContentServer> _server;
    std::thread _thread;
    bool _stopped = false;
    std::atomic<uint64_t> _throttle { 0 };
    mutable std::mutex _mutex;
    std::set<std::string> _damage;
    std::vector<Sent> _sent;
};

}
