#pragma once

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace TestSupport {

// A player's input into the windows of an X display: pointer and keys through the server's XTest
// extension (xdotool), and the close button's message as a window manager sends it.
class XTestInput {
public:
    // Empty when xdotool is missing; `why` then says so.
    static std::unique_ptr<XTestInput> For(std::string display, std::string& why);

    // The window of process `pid` once it is mapped, looked for until `timeout` passes.
    std::optional<unsigned long> WindowOf(pid_t pid, std::chrono::milliseconds timeout);
    // The pointer to a pixel of the window.
    bool MoveTo(unsigned long window, int x, int y);
    // A left click at a pixel of the window.
    bool Click(unsigned long window, int x, int y);
    // Presses and releases a key (xdotool's names: "space", "Return", "a") with the window focused.
    bool Key(unsigned long window, std::string const& key);
    std::string Title(unsigned long window);
    // WM_DELETE_WINDOW: what a click on the window's close button makes the window manager send.
    bool Close(unsigned long window);

private:
    explicit XTestInput(std::string display)
        : _display(std::move(display))
    {
    }
    // xdotool's standard output, none when it failed.
    std::optional<std::string> Run(std::vector<std::string> arguments);
    std::string _display;
};

}
