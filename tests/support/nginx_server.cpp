/*
 * Runs a real nginx as a child process for the lifetime of one object. The constructor probes for
 * a free loopback port, writes a config for it and forks; it then polls until a connection
 * succeeds or the child exits, and an early exit leads to another try on a new port. `_pid` is
 * positive only while there is a child to signal and reap, and Stop relies on this to be callable
 * at any time.
 */
#include "tests/support/nginx_server.h"

#include "tests/support/loopback_socket.h"

#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <fstream>
#include <netinet/in.h>
#include <stdexcept>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace TestSupport {

namespace {

using namespace std::chrono_literals;

// The probe socket never listens or connects, so closing it leaves the port free for nginx to bind
// at once.
uint16_t FreePort()
{
    sockaddr_in address {};
    int fd = BindLoopbackSocket(address);
    if (fd < 0)
        throw std::runtime_error("nginx: no free port");
    ::close(fd);
    return ntohs(address.sin_port);
}

bool Accepts(uint16_t port)
{
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bool connected = ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0;
    ::close(fd);
    return connected;
}

// nginx's config syntax has no escaping for quotes inside quoted strings.
std::string Quoted(std::filesystem::path const& path)
{
    auto text = path.string();
    if (text.find('"') != std::string::npos)
        throw std::runtime_error("nginx: path with a quote: " + text);
    return "\"" + text + "\"";
}

}

std::filesystem::path NginxServer::Executable()
{
#ifdef VELMOR_NGINX_PATH
    std::filesystem::path configured = VELMOR_NGINX_PATH;
    // A configured path that cannot be executed is passed over, and the system path below is
    // tried.
    if (!configured.empty() && ::access(configured.c_str(), X_OK) == 0)
        return configured;
#endif
    if (::access("/usr/sbin/nginx", X_OK) == 0)
        return "/usr/sbin/nginx";
    return {};
}

NginxServer::NginxServer(std::filesystem::path root)
    : NginxServer(std::move(root), Options {})
{
}

NginxServer::NginxServer(std::filesystem::path root, Options options)
    : _root(std::filesystem::absolute(root))
    , _options(std::move(options))
{
    if (Executable().empty())
        throw std::runtime_error("nginx is not installed");
    // Another process may take the port between our probe and nginx's bind: try a few.
    for (int attempt = 0; attempt < 5; ++attempt)
        if (StartOnce(FreePort()))
            return;
    // Reached when nginx exited early in all five attempts; what StartOnce throws ends the
    // construction without another try.
    throw std::runtime_error("nginx did not start: " + ReadFile(_dir / "error.log"));
}

NginxServer::~NginxServer()
{
    Stop();
}

std::string NginxServer::BaseUrl() const
{
    auto scheme = _options.certificate.empty() ? "http" : "https";
    return std::string(scheme) + "://127.0.0.1:" + std::to_string(_port);
}

bool NginxServer::StartOnce(uint16_t port)
{
    auto const& dir = _dir.Path();
    std::string tls = _options.certificate.empty() ? "" : " ssl http2";
    std::ofstream config(dir / "nginx.conf", std::ios::trunc);
    // In the foreground the master stays our direct child; as a daemon it would fork away, and the
    // exit of the first process would read as a failed start.
    config << "daemon off;\nmaster_process on;\n";
    if (::geteuid() == 0)
        config << "user root;\n"; // workers must read files in our private temp dirs
    config << "worker_processes " << _options.workers << ";\n"
           << "pid " << Quoted(dir / "nginx.pid") << ";\n"
           << "error_log " << Quoted(dir / "error.log") << " warn;\n"
           << "events { worker_connections 1024; }\n"
           << "http {\n"
           << "  client_body_temp_path " << Quoted(dir / "body") << ";\n"
           << "  proxy_temp_path " << Quoted(dir / "proxy") << ";\n"
           << "  fastcgi_temp_path " << Quoted(dir / "fastcgi") << ";\n"
           << "  uwsgi_temp_path " << Quoted(dir / "uwsgi") << ";\n"
           << "  scgi_temp_path " << Quoted(dir / "scgi") << ";\n"
           << "  default_type application/octet-stream;\n"
           // No tcp_nopush: on loopback the cork held the last part of about one response in 400
           // for 40 ms, a stall that no real network shows the same way and that made timings noisy.
           << "  sendfile on;\n  keepalive_requests 100000;\n";
    if (_options.accessLog)
        config << "  log_format velmor '$request $status $server_protocol';\n"
               << "  access_log " << Quoted(dir / "access.log") << " velmor;\n";
    else
        config << "  access_log off;\n";
    config << "  server {\n"
           << "    listen 127.0.0.1:" << port << tls << ";\n"
           << "    root " << Quoted(_root) << ";\n";
    if (!_options.certificate.empty())
        config << "    ssl_certificate " << Quoted(_options.certificate) << ";\n"
               << "    ssl_certificate_key " << Quoted(_options.key) << ";\n";
    config << _options.serverConfig << "\n";
    config << "  }\n}\n";
    // Closing flushes the buffer, so a write that fails late still shows in the stream state
    // tested next.
    config.close();
    if (!config)
        throw std::runtime_error("nginx: cannot write its config");

    // These strings are built before the fork because allocating in the child could deadlock on a
    // lock another thread held.
    auto executable = Executable().string();
    auto prefix = dir.string() + "/";
    auto confPath = (dir / "nginx.conf").string();
    auto errorPath = (dir / "error.log").string();
    auto outputPath = (dir / "output.log").string();
    pid_t parent = ::getpid();
    pid_t pid = ::fork();
    if (pid < 0)
        throw std::runtime_error("nginx: fork failed");
    if (pid == 0) {
        // Only async-signal-safe calls between fork and exec.
        ::prctl(PR_SET_PDEATHSIG, SIGTERM);
        // A parent that died before prctl took effect triggers no signal, so the child compares
        // parent ids and leaves by itself.
        if (::getppid() != parent)
            ::_exit(126);
        int out = ::open(outputPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (out >= 0) {
            ::dup2(out, 1);
            ::dup2(out, 2);
        }
        // -e sends what nginx logs before it has read the config to the same error.log, which the
        // exceptions quote.
        char const* argv[] = { executable.c_str(), "-p", prefix.c_str(), "-c", confPath.c_str(), "-e",
            errorPath.c_str(), nullptr };
        ::execv(argv[0], const_cast<char* const*>(argv));
        ::_exit(127);
    }
    _pid = pid;

    auto deadline = std::chrono::steady_clock::now() + 10s;
    while (std::chrono::steady_clock::now() < deadline) {
        int status = 0;
        // The exit is checked before the probe, since a connect would also succeed against another
        // process that holds the port.
        if (::waitpid(_pid, &status, WNOHANG) == _pid) {
            _pid = -1; // exited: most likely the port was taken
            return false;
        }
        if (Accepts(port)) {
            _port = port;
            return true;
        }
        std::this_thread::sleep_for(2ms);
    }
    // The destructor does not run when the constructor throws, so the child is stopped here.
    Stop();
    throw std::runtime_error("nginx did not answer: " + ReadFile(_dir / "error.log"));
}

void NginxServer::Stop()
{
    if (_pid <= 0)
        return;
    ::kill(_pid, SIGTERM);
    auto deadline = std::chrono::steady_clock::now() + 5s;
    int status = 0;
    while (::waitpid(_pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            ::kill(_pid, SIGKILL);
            ::waitpid(_pid, &status, 0);
            break;
        }
        std::this_thread::sleep_for(2ms);
    }
    // Forgetting the reaped pid keeps a later Stop or the destructor from signalling an unrelated
    // process that got the same number.
    _pid = -1;
}

}
