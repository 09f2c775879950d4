/*
 * Starts an Xvfb process and hands it the write end of a pipe, over which it reports the display
 * number it chose. Start reads that number into the name; on failure it fills `why` and returns
 * null. The returned object owns the process and ends it in its destructor.
 */
#include "tests/support/virtual_display.h"

#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace TestSupport {

std::unique_ptr<VirtualDisplay> VirtualDisplay::Start(std::string& why, int width, int height)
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
    // The write end stays open across the exec, so its number can be passed as an argument.
    std::string fd = std::to_string(fds[1]);
    std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
    std::vector<std::string> args { xvfb, "-displayfd", fd, "-screen", "0", screen, "-nolisten", "tcp", "-noreset" };
    std::vector<char*> argv;
    for (auto& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    auto display = std::unique_ptr<VirtualDisplay>(new VirtualDisplay());
    int spawned = posix_spawn(&display->_pid, xvfb, &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // With our copy closed, the read below sees end of file if Xvfb exits; otherwise it would wait
    // out the timeout.
    close(fds[1]);
    if (spawned != 0) {
        close(fds[0]);
        why = "Xvfb does not start";
        // No child exists, so the destructor must find no pid to signal.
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
        // Dropping `display` here ends and reaps the Xvfb that stayed silent.
        return nullptr;
    }
    display->_name = ":" + number;
    return display;
}

VirtualDisplay::~VirtualDisplay()
{
    if (_pid > 0) {
        kill(_pid, SIGTERM);
        waitpid(_pid, nullptr, 0);
    }
}

}
