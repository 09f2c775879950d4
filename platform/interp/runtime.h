#pragma once

#include "platform/interp/result.h"

#include <filesystem>
#include <string>

namespace Interp {

// How Mono stops threads for a collection.
enum class SuspendMode {
    // Signals stop threads wherever they are; their native stacks are scanned conservatively. Calls
    // across the bridge cost no thread-state transitions.
    Preemptive,
    // Mono's default: cooperative transitions around every call between native and managed code.
    Hybrid,
};

struct RuntimeOptions {
    SuspendMode suspendMode = SuspendMode::Preemptive;
    // Where the binding assemblies are; empty: $VELMOR_MANAGED_DIR, else the build's managed folder,
    // else "managed" beside the executable.
    std::filesystem::path bindingDirectory;
};

// The one Mono runtime of the process: started once, never stopped. Internal calls (the engine's, the
// redirections') are process-wide and registered at the start.
class Runtime {
public:
    // Starts the runtime on the calling thread, which becomes its main thread. Later calls return at
    // once (their options are ignored). Fails when Mono or the binding assemblies cannot be loaded.
    static Result<void> Start(RuntimeOptions const& options = {});
    static bool IsStarted();
    // The suspend mode the runtime runs with (from the options, or MONO_THREADS_SUSPEND when set).
    static SuspendMode GetSuspendMode();
    // Folder of the binding assemblies. Valid after Start.
    static std::filesystem::path const& BindingDirectory();
    // The folder Start would take them from with default options, without starting (a compiler
    // referencing them). Any thread.
    static std::filesystem::path LocateBindingDirectory();
    // Binding assembly file names, in load order.
    static std::vector<std::string> const& BindingAssemblies();
    // Whether the JIT inlines small methods into their callers (on by default). Off keeps every
    // managed frame in stack traces, so that each shows its file and line; a domain that loads an
    // assembly with symbols turns it off, one without turns it back on. Takes effect for methods
    // compiled afterwards. Main thread.
    static void SetInlining(bool enabled);
    static bool Inlining();
    // Collects garbage now (tests: objects move and weak references clear).
    static void CollectGarbage();
    // Any thread: asks the runtime to print the managed stack of every thread to standard output
    // (a stuck frame's report); the runtime's own thread does the printing, shortly after.
    static void RequestThreadDump();

    // Whether the calling thread is known to the runtime (its main thread, a managed or an attached
    // thread).
    static bool IsThreadAttached();

    // A thread other than the main thread attaches itself before touching managed objects, and stays
    // attached while this lives.
    class ThreadAttachment {
    public:
        ThreadAttachment();
        ~ThreadAttachment();
        ThreadAttachment(ThreadAttachment const&) = delete;
        ThreadAttachment& operator=(ThreadAttachment const&) = delete;

    private:
        void* _thread = nullptr;
    };
};

}
