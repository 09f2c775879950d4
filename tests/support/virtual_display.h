#pragma once

#include <memory>
#include <string>
#include <sys/types.h>

namespace TestSupport {

// An X server of the test's own (Xvfb), on a display number it picks itself; stopped at
// destruction.
class VirtualDisplay {
public:
    // Empty when Xvfb cannot start; `why` then says why.
    static std::unique_ptr<VirtualDisplay> Start(std::string& why, int width = 320, int height = 240);
    ~VirtualDisplay();
    VirtualDisplay(VirtualDisplay const&) = delete;
    VirtualDisplay& operator=(VirtualDisplay const&) = delete;

    // As for DISPLAY, e.g. ":5".
    std::string const& name() const { return _name; }

private:
    VirtualDisplay() = default;
    pid_t _pid = 0;
    std::string _name;
};

}
