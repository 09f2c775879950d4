/*
 * Runs an HTTP server on the loopback address in its own thread, with two hooks on the content
 * server. The pre-routing hook answers a request itself when the file is to be damaged or slowed,
 * and the logger hook records responses with status 200. Both share state with callers under one
 * mutex. Start binds the port before it launches the thread.
 */
#include "tools/demo_server.h"

#include "tools/content_server.h"

#include "platform/core/path_inside_folder.h"

#include <cstdlib>
#include <algorithm>
#include <chrono>
#include <thread>
#include <optional>

namespace Tools {

Velmor::Result<std::unique_ptr<DemoServer>> DemoServer::Start(std::filesystem::path const& root, uint16_t port)
{
    std::error_code error;
    if (!std::filesystem::is_directory(root, error))
        return Velmor::Error { root.string() + " is not a directory" };
    std::unique_ptr<DemoServer> self(new DemoServer());
    self->_root = std::filesystem::absolute(root).lexically_normal();
    self->_server = std::make_unique<ContentServer>(self->_root.string(), kMount, ServeLimits {});
    // The hooks keep this plain pointer; it stays valid when the unique_ptr moves, and the
    // destructor joins the thread before the members go.
    auto* raw = self.get();
    self->_server->set_pre_routing_handler([raw](httplib::Request const& request, httplib::Response& response) {
        std::string_view path = request.path;
        if (!path.starts_with(kMount))
            return httplib::Server::HandlerResponse::Unhandled;
        // sizeof counts the terminating null, hence the - 1: "/DLC/Main/a.ab" becomes "Main/a.ab".
        std::string relative(path.substr(sizeof kMount - 1));
        bool damage = false;
        {
            std::lock_guard lock(raw->_mutex);
            // Test and removal are one step under the lock, so of two simultaneous requests only
            // one is damaged.
            damage = raw->_damage.erase(relative) > 0;
        }
        uint64_t throttle = raw->_throttle;
        if (!damage && throttle == 0)
            return httplib::Server::HandlerResponse::Unhandled;
        auto file = Velmor::OpenInsideFolder(raw->_root, relative, kMaxDamagedBytes);
        auto bytes = file ? file->ReadAll() : Velmor::Result<std::vector<uint8_t>>(file.GetError());
        if (!bytes)
            return httplib::Server::HandlerResponse::Unhandled;
        auto body = std::make_shared<std::string>(bytes->begin(), bytes->end());
        // The length stays the same: of 5 bytes, the one at index 2 is inverted, 0x41 becoming
        // 0xBE.
        if (damage && !body->empty())
            (*body)[body->size() / 2] = char(~(*body)[body->size() / 2]);
        if (throttle == 0) {
            response.set_content(std::move(*body), "application/octet-stream");
            return httplib::Server::HandlerResponse::Handled;
        }
        // Chunks of a twentieth of a second's worth.
        size_t chunk = std::max<size_t>(1024, size_t(throttle / 20));
        // The provider runs after this handler has returned, so it shares ownership of the body.
        response.set_content_provider(body->size(), "application/octet-stream", [body, chunk](size_t offset, size_t length, httplib::DataSink& sink) {
            // With a throttle of 100000 a chunk is 5000 bytes, sent after each 50 ms pause; the
            // last is cut to what remains.
            size_t n = std::min({ chunk, length, body->size() - offset });
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            return sink.write(body->data() + offset, n);
        });
        return httplib::Server::HandlerResponse::Handled;
    });
    self->_server->set_logger([raw](httplib::Request const& request, httplib::Response const& response) {
        std::string_view path = request.path;
        if (response.status != 200 || !path.starts_with(kMount))
            return;
        // A response streamed by a provider has an empty body, so the header's length takes
        // precedence.
        uint64_t bytes = response.body.size();
        if (response.has_header("Content-Length"))
            bytes = std::strtoull(response.get_header_value("Content-Length").c_str(), nullptr, 10);
        std::lock_guard lock(raw->_mutex);
        raw->_sent.push_back({ std::string(path.substr(sizeof kMount - 1)), bytes });
    });

    // The -1 sends port 0 straight to the second Bind, which also serves when the requested port
    // cannot be bound.
    int bound = port != 0 ? self->_server->Bind("127.0.0.1", port) : -1;
    if (bound <= 0)
        bound = self->_server->Bind("127.0.0.1", 0);
    if (bound <= 0)
        return Velmor::Error { "cannot listen on 127.0.0.1" };
    self->_port = uint16_t(bound);
    self->_thread = std::thread([raw] { raw->_server->listen_after_bind(); });
    return self;
}

DemoServer::~DemoServer()
{
    Stop();
}

void DemoServer::Stop()
{
    if (_stopped || !_server)
        return;
    _stopped = true;
    _server->stop();
    // After a failed bind the thread was never launched.
    if (_thread.joinable())
        _thread.join();
    _server->Shutdown();
}

std::string DemoServer::BaseUrl() const
{
    return "http://127.0.0.1:" + std::to_string(_port) + kMount;
}

void DemoServer::DamageOnce(std::string path)
{
    std::lock_guard lock(_mutex);
    _damage.insert(std::move(path));
}

std::vector<DemoServer::Sent> DemoServer::SentFiles() const
{
    std::lock_guard lock(_mutex);
    return _sent;
}

}
