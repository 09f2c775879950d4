#pragma once

#include <csignal>

namespace Tools {

// While it lives, SIGINT and SIGTERM are recorded instead of ending the process, so a command's
// run loop can end between frames and shut the engine down as on a quit; the previous handlers come
// back at destruction. One at a time per process. Main thread.
class StopSignals {
public:
    StopSignals();
    ~StopSignals();
    StopSignals(StopSignals const&) = delete;
    StopSignals& operator=(StopSignals const&) = delete;

    // The signal received (SIGINT or SIGTERM), or 0.
    int received() const;

private:
    struct sigaction _previousInt = {};
    struct sigaction _previousTerm = {};
};

}
