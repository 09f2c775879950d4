#pragma once

#include "tests/support/temp_dir.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <sys/types.h>

namespace TestSupport {

// Debian's nginx as a real peer: serves a directory on 127.0.0.1 and a free port, with its config,
// pid file, logs and temp paths in its own temp directory. Stops exactly the process it started.
// Create it on a thread that outlives it: nginx is told to quit when that thread ends.
class NginxServer {
public:
    struct Options {
        int workers = 1;
        // Log each request ("$request $status $server_protocol") to AccessLog().
        bool accessLog = false;
        // PEM certificate and key: serve HTTPS (with HTTP/2) instead of plain HTTP.
        std::filesystem::path certificate;
        std::filesystem::path key;
        // Configuration placed in the server block after its root (a manual's `location` blocks).
        std::string serverConfig;
    };

    // Where nginx is, or empty when it is not installed.
    static std::filesystem::path Executable();

    // Starts nginx and waits until it accepts connections; throws std::runtime_error with nginx's
    // error log when it does not come up.
    explicit NginxServer(std::filesystem::path root);
    NginxServer(std::filesystem::path root, Options options);
    ~NginxServer();
    NginxServer(NginxServer const&) = delete;
    NginxServer& operator=(NginxServer const&) = delete;

    uint16_t Port() const { return _port; }
    pid_t Pid() const { return _pid; }
    // "http://127.0.0.1:PORT", or https:// with a certificate.
    std::string BaseUrl() const;
    std::filesystem::path AccessLog() const { return _dir / "access.log"; }

    // Stops nginx (SIGTERM, then SIGKILL after 5 s) and reaps it. Idempotent.
    void Stop();

private:
    bool StartOnce(uint16_t port);

    std::filesystem::path _root;
    Options _options;
    TempDir _dir;
    uint16_t _port = 0;
    pid_t _pid = -1;
};

}
