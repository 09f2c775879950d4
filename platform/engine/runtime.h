#pragma once

#include "platform/engine/objects/notification_args.h"

#include <functional>
#include <string_view>

namespace Engine {

// The frame driver. One Step is one frame:
//  1. the clocks advance (the delta capped at Time::maximumDeltaTime, scaled by the time scale);
//  2. the main-thread queue (Tasks::MainThread) is drained once;
//  3. scene openings in progress move on (building, then activation when allowed);
//  4. Start of every script component that is enabled and active and has not started;
//  5. fixed steps: as many Time::fixedDeltaTime steps as the accumulated scaled time holds, each
//     calling every started FixedUpdate, then the fixed-step systems (the 2D physics world with
//     its trigger and collision notifications);
//  6. Update, then the size tweens (Tween); 7. delayed calls (Invoke) and routines waiting for a
//     frame or for seconds;
//  8. LateUpdate; 9. routines waiting for the end of the frame; 10. deferred destructions that are
//  due; 11. settings changed this frame are saved.
// Within a pass, components added during the pass wait for the next one; destroyed ones are skipped.
// Main thread.
class Runtime {
public:
    static void Step(float deltaSeconds);

    // Destroys every scene and object (with their notifications), drops routines, delayed calls
    // and pending scene openings, and resets the clocks, the build list, the logger, application
    // values and the in-memory settings (they are read again from their file on next use). The
    // component registry and scene sources stay. Tests call it between cases.
    static void Reset();

    enum class StopReason { Quit, Until };
    // Runs frames in real time at Application::targetFrameRate, else `framesPerSecond`, until
    // Application::Quit is called (then Shutdown runs) or `until` returns true (checked after each
    // frame). Sleeps between frames; posted work runs at the next frame's drain.
    static StopReason RunRealTime(std::function<bool()> until = {}, int framesPerSecond = 60);

    // Delivers OnNotification(name, args) to every script component on an object active in the
    // hierarchy, in attach order ("OnApplicationPause", "OnApplicationFocus", ...).
    static void BroadcastNotification(std::string_view name, NotificationArgs const& args = {});

    // The quit sequence: "OnApplicationQuit" to every script component, Application::quitting,
    // settings saved, then every scene closed (disable and destroy notifications).
    static void Shutdown();
};

}
