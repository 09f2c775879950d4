/*
 * Drives windows on one X display, mostly by running xdotool once per action and reading what it
 * prints. For checks that the tool can be executed before it hands out an object; WindowOf then
 * finds the window id that the other calls take. Close does without xdotool and sends its message
 * over an Xlib connection of its own. Failure shows as false, an empty optional or an empty
 * string.
 */
#include "tests/support/x_test_input.h"

#include <X11/Xlib.h>

#include <cerrno>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace TestSupport {

namespace {

constexpr char const* kXdotool = "/usr/bin/xdotool";

}

std::unique_ptr<XTestInput> XTestInput::For(std::string display, std::string& why)
{
    if (access(kXdotool, X_OK) != 0) {
        why = "xdotool is not installed (Debian package xdotool)";
        return nullptr;
    }
    return std::unique_ptr<XTestInput>(new XTestInput(std::move(display)));
}

std::optional<std::string> XTestInput::Run(std::vector<std::string> arguments)
{
    int fds[2];
    if (pipe(fds) != 0)
        return std::nullopt;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    // Inserted before the pointers are collected, since inserting can move the strings that argv
    // points into.
    arguments.insert(arguments.begin(), kXdotool);
    std::vector<char*> argv;
    for (auto& a : arguments)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    // The child gets a copy of the environment with DISPLAY replaced, so the test's own variable
    // stays as it was. The list is complete before envp points into it, because growth would move
    // the strings.
    std::vector<std::string> environment { "DISPLAY=" + _display };
    for (char** e = environ; *e; ++e)
        if (std::string_view(*e).substr(0, 8) != "DISPLAY=")
            environment.emplace_back(*e);
    std::vector<char*> envp;
    for (auto& e : environment)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    pid_t pid = 0;
    int spawned = posix_spawn(&pid, kXdotool, &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    // This has to precede the read loop: while the parent holds a write end, read reports no end
    // of file, even after xdotool has exited.
    close(fds[1]);
    std::string output;
    if (spawned == 0) {
        char buffer[512];
        ssize_t n;
        while ((n = read(fds[0], buffer, sizeof buffer)) > 0)
            output.append(buffer, size_t(n));
    }
    close(fds[0]);
    if (spawned != 0)
        return std::nullopt;
    // Waiting follows the draining of the pipe, because a child blocked on a full pipe would not
    // exit.
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) { }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return std::nullopt;
    return output;
}

std::optional<unsigned long> XTestInput::WindowOf(pid_t pid, std::chrono::milliseconds timeout)
{
    auto end = std::chrono::steady_clock::now() + timeout;
    do {
        // Polls a process of its own pace: the window shows when its start is done.
        // The last one listed is the one the process drew in (the toolkit may make helper windows).
        if (auto found = Run({ "search", "--onlyvisible", "--pid", std::to_string(pid) }); found && found->find_first_of("0123456789") != std::string::npos) {
            // For "41\n42\n" the trim leaves "41\n42", and the last line gives 42. With a single
            // id find_last_of returns npos, and npos + 1 wraps to 0, the start of the text.
            auto text = found->substr(0, found->find_last_not_of('\n') + 1);
            return std::stoul(text.substr(text.find_last_of('\n') + 1));
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    } while (std::chrono::steady_clock::now() < end);
    return std::nullopt;
}

bool XTestInput::MoveTo(unsigned long window, int x, int y)
{
    return Run({ "mousemove", "--window", std::to_string(window), std::to_string(x), std::to_string(y) }).has_value();
}

bool XTestInput::Click(unsigned long window, int x, int y)
{
    // Two runs: a click chained after "--window" would go to the window as a sent event, not XTest.
    return MoveTo(window, x, y) && Run({ "click", "1" });
}

bool XTestInput::Key(unsigned long window, std::string const& key)
{
    // Without --window the key goes through XTest to the focused window, as a keyboard's does.
    return Run({ "windowfocus", std::to_string(window) }) && Run({ "key", key });
}

std::string XTestInput::Title(unsigned long window)
{
    auto name = Run({ "getwindowname", std::to_string(window) });
    if (!name)
        return {};
    while (!name->empty() && name->back() == '\n')
        name->pop_back();
    return *name;
}

bool XTestInput::Close(unsigned long window)
{
    Display* x = XOpenDisplay(_display.c_str());
    if (!x)
        return false;
    XEvent event {};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(x, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = long(XInternAtom(x, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    // With an empty event mask the server delivers to the client that created the window. A
    // nonzero status means the request could be encoded, not that the window has closed.
    Status sent = XSendEvent(x, window, False, NoEventMask, &event);
    XFlush(x);
    XCloseDisplay(x);
    return sent != 0;
}

}
