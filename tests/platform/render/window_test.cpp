#include "tests/platform/render/render_fixture.h"

#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

// The session bus library keeps an allocation of its own for the process (opened by SDL's video
// start-up); not ours to free.
extern "C" char const* __lsan_default_suppressions()
{
    return "leak:libdbus-1.so\n";
}

namespace {

using namespace RenderTest;

// An X server of its own for the test, on a display number it picks itself.
class VirtualDisplay {
public:
    // Empty when Xvfb cannot start; `why` then says why.
    static std::unique_ptr<VirtualDisplay> Start(std::string& why)
    {
        char const* xvfb = "/usr/bin/Xvfb";
        if (access(xvfb, X_OK) != 0) {
            why = "Xvfb is not installed (Debian package xvfb)";
            return nullptr;
        }
        int fds[2];
        if (pipe(fds) != 0) {
            why = "no pipe";
            return nullptr;
        }
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addclose(&actions, fds[0]);
        std::string fd = std::to_string(fds[1]);
        std::vector<std::string> args { xvfb, "-displayfd", fd, "-screen", "0", "320x240x24", "-nolisten", "tcp", "-noreset" };
        std::vector<char*> argv;
        for (auto& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        auto display = std::unique_ptr<VirtualDisplay>(new VirtualDisplay());
        int spawned = posix_spawn(&display->_pid, xvfb, &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        close(fds[1]);
        if (spawned != 0) {
            close(fds[0]);
            why = "Xvfb does not start";
            display->_pid = 0;
            return nullptr;
        }
        // Xvfb writes its display number once it accepts clients.
        std::string number;
        pollfd ready { fds[0], POLLIN, 0 };
        while (poll(&ready, 1, 20000) > 0) {
            char c;
            if (read(fds[0], &c, 1) != 1 || c == '\n')
                break;
            number += c;
        }
        close(fds[0]);
        if (number.empty()) {
            why = "Xvfb started but reported no display";
            return nullptr;
        }
        display->_name = ":" + number;
        return display;
    }
    ~VirtualDisplay()
    {
        if (_pid > 0) {
            kill(_pid, SIGTERM);
            waitpid(_pid, nullptr, 0);
        }
    }
    std::string const& name() const { return _name; }

private:
    VirtualDisplay() = default;
    pid_t _pid = 0;
    std::string _name;
};

TEST_F(Fixture, AWindowShowsTheSameFrameAsOffscreen)
{
    std::string why;
    auto display = VirtualDisplay::Start(why);
    if (!display)
        GTEST_SKIP() << "no window test: " << why;
    setenv("DISPLAY", display->name().c_str(), 1);
    setenv("SDL_VIDEODRIVER", "x11", 1);
    // The software renderer in the window too: the same pixels as the offscreen path.
    setenv("SDL_RENDER_DRIVER", "software", 1);
    auto renderer = Engine::Render::Renderer::Create({ .width = 160, .height = 120, .target = Engine::Render::Renderer::Target::Window });
    if (!renderer)
        GTEST_SKIP() << "no window test: " << renderer.GetError().message;
    EXPECT_NE(renderer.Value()->window(), nullptr);
    Play("chinese_label.json", 1);
    renderer.Value()->Draw();
    auto frame = renderer.Value()->ReadPixels();
    ASSERT_TRUE(frame) << frame.GetError().message;
    renderer.Value()->Present();
    ExpectMatchesReference(frame.Value(), "chinese_label.png", 0.03);
}

}
