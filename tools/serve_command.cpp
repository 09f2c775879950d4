// velmor serve DIR: a static content server for development; in production any static HTTP server
// (nginx, a CDN) serves the same directory.

#include "tools/commands.h"
#include "tools/content_server.h"
#include "tools/printable_text.h"

#include <CLI/CLI.hpp>

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <pthread.h>
#include <string>
#include <sys/resource.h>
#include <thread>
#include <unistd.h>

namespace Tools {

namespace {

struct ServeOptions {
    std::string directory;
    std::string host = "127.0.0.1";
    int port = 7888;
    std::string prefix = "DLC/";
    double headerTimeout = 10;
    double idleTimeout = 5;
    size_t minRate = 1024;
};

std::chrono::milliseconds Milliseconds(double seconds)
{
    return std::chrono::milliseconds(static_cast<long long>(seconds * 1000));
}

// Every waiting connection holds a descriptor: allow as many as the system lets this process have.
void RaiseDescriptorLimit()
{
    rlimit limit {};
    if (getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur < limit.rlim_max) {
        limit.rlim_cur = limit.rlim_max;
        setrlimit(RLIMIT_NOFILE, &limit);
    }
}

// "DLC/" and "/DLC" both mount at "/DLC/"; an empty prefix serves from the root.
std::string MountPoint(std::string prefix)
{
    while (!prefix.empty() && prefix.front() == '/')
        prefix.erase(prefix.begin());
    if (!prefix.empty() && prefix.back() != '/')
        prefix += '/';
    return "/" + prefix;
}

int RunServe(ServeOptions const& options)
{
    // Signals are taken by sigwait below; the server's threads inherit the mask.
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);

    auto mount = MountPoint(options.prefix);
    ServeLimits limits;
    limits.headerTimeout = Milliseconds(options.headerTimeout);
    limits.idleTimeout = Milliseconds(options.idleTimeout);
    limits.minSendRate = options.minRate;
    RaiseDescriptorLimit();
    ContentServer server(options.directory, mount, limits);
    // Without it a response's header and body wait on the peer's delayed acknowledgement.
    server.set_tcp_nodelay(true);
    auto const& directory = server.Directory();
    server.set_logger([](httplib::Request const& request, httplib::Response const& response) {
        if (response.status >= 400)
            std::fprintf(stderr, "%d %s %s\n", response.status, Printable(request.method).c_str(), Printable(request.path).c_str());
    });

    int port = server.Bind(options.host, options.port);
    if (port <= 0) {
        std::fprintf(stderr, "velmor serve: cannot listen on %s:%d\n", options.host.c_str(), options.port);
        return 1;
    }
    std::printf("velmor serve: %s at http://%s:%d%s\n", directory.c_str(), options.host.c_str(), port, mount.c_str());
    std::fflush(stdout);

    std::thread listener([&server] {
        server.listen_after_bind();
        // Wake the waiting thread when the server ends by itself.
        kill(getpid(), SIGTERM);
    });
    int received = 0;
    sigwait(&signals, &received);
    server.stop();
    listener.join();
    server.Shutdown();
    return 0;
}

}

void AddServeCommand(CLI::App& app, CommandContext& context)
{
    auto options = std::make_shared<ServeOptions>();
    auto* command = app.add_subcommand("serve", "Serve a directory of content packages over HTTP (the content server)");
    command->add_option("DIR", options->directory, "Directory holding one directory per package")->required()->check(CLI::ExistingDirectory);
    command->add_option("--host", options->host, "Address to listen on")->capture_default_str();
    command->add_option("--port", options->port, "Port to listen on (0: any free port)")->capture_default_str()->check(CLI::Range(0, 65535));
    command->add_option("--prefix", options->prefix, "URL path under which DIR is served")->capture_default_str();
    command->add_option("--header-timeout", options->headerTimeout, "Seconds a client may take to send a request's header lines")->capture_default_str()->check(CLI::Range(0.001, 3600.0));
    command->add_option("--idle-timeout", options->idleTimeout, "Seconds a connection may wait without a request")->capture_default_str()->check(CLI::Range(0.001, 3600.0));
    command->add_option("--min-rate", options->minRate, "Bytes a second a client must take its response at, on average once it has run for the header timeout (0: no limit)")->capture_default_str()->check(CLI::Range(size_t(0), size_t(1) << 30));
    command->callback([options, &context] { context.exitCode = RunServe(*options); });
}

}
