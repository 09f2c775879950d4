// velmor serve DIR: a static content server for development; in production any static HTTP server
// (nginx, a CDN) serves the same directory.

#include "tools/commands.h"

#include <CLI/CLI.hpp>
#include <httplib.h>

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <pthread.h>
#include <string>
#include <thread>
#include <unistd.h>

namespace Tools {

namespace {

struct ServeOptions {
    std::string directory;
    std::string host = "127.0.0.1";
    int port = 7888;
    std::string prefix = "DLC/";
};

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

    httplib::Server server;
    // Without it a response's header and body wait on the peer's delayed acknowledgement.
    server.set_tcp_nodelay(true);
    auto mount = MountPoint(options.prefix);
    auto directory = std::filesystem::absolute(options.directory).lexically_normal().string();
    if (!server.set_mount_point(mount, directory)) {
        std::fprintf(stderr, "velmor serve: %s is not a directory\n", directory.c_str());
        return 1;
    }
    server.set_logger([](httplib::Request const& request, httplib::Response const& response) {
        if (response.status >= 400)
            std::fprintf(stderr, "%d %s %s\n", response.status, request.method.c_str(), request.path.c_str());
    });

    int port = options.port;
    if (port == 0) {
        port = server.bind_to_any_port(options.host);
        if (port < 0)
            port = 0;
    } else if (!server.bind_to_port(options.host, port)) {
        port = 0;
    }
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
    command->callback([options, &context] { context.exitCode = RunServe(*options); });
}

}
