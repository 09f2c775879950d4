#pragma once

#include <functional>
#include <string>
#include <vector>

namespace Velmor {

// The process-wide state behind the static facades of every layer, brought back to its defaults in
// one call (tests between cases, a host that starts again). Each facade registers its own reset
// from a static initialiser of the file that holds the state, so this layer names none of them.
// State that lives for the process on purpose (the IL runtime and its domains, registered component
// types and calls, caches valid for every domain, the I/O threads) is not registered. Main thread.
class ProcessState {
public:
    // When a reset runs within ResetAll; within a stage, in the order of registration, so resets of
    // one stage must not depend on each other.
    enum class Stage {
        // The object world first: its teardown notifies components of any layer, which may still
        // use the state of their facades.
        World,
        // The static state of the facades.
        Facades,
        // Queued work and process-wide handlers last: the stages before may have fed them.
        Queues,
    };

    // Registers `reset` under `name`; registering a name again replaces its reset. Returns true, so
    // that a static initialiser can hold the call.
    static bool Register(std::string name, Stage stage, std::function<void()> reset);
    // Runs every registered reset, stage by stage.
    static void ResetAll();
    // The registered names in the order ResetAll runs them.
    static std::vector<std::string> Names();
};

}
