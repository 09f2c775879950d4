#pragma once

#include "platform/engine/objects/component.h"
#include "platform/engine/objects/notification_args.h"
#include "platform/engine/lifecycle/routine.h"

#include <string>
#include <string_view>

namespace Engine {

// The native script base. The engine calls, in this order over its life:
// - Awake once, when it is first on an object active in the hierarchy (at once for one added to an
//   active object, or loaded with its scene);
// - OnEnable each time it becomes enabled and active, right after Awake the first time;
// - Start once, at the start of the first frame that begins with it enabled and active (so before
//   its first FixedUpdate, Update and LateUpdate; one added during a frame starts next frame);
// - FixedUpdate at each fixed step, Update once per frame, LateUpdate after every Update of the
//   frame, while it is started, enabled and active;
// - OnDisable when it is disabled, its object deactivated, or it is destroyed while enabled;
// - OnDestroy when it is destroyed, if Awake ran.
// Everything else (application pause, focus and quit, triggers, collisions, pointer events,
// visibility, messages sent by name, delayed calls) arrives through OnNotification by name.
// A C++ exception thrown by a callback is logged as an exception; the frame goes on. Main thread.
class ScriptComponent : public Behaviour {
public:
    std::string_view TypeName() const override { return "Engine.ScriptComponent"; }

    virtual void Awake() { }
    virtual void OnEnable() { }
    virtual void Start() { }
    virtual void FixedUpdate() { }
    virtual void Update() { }
    virtual void LateUpdate() { }
    virtual void OnDisable() { }
    virtual void OnDestroy() { }
    // Any other notification, by name (e.g. "OnApplicationPause" with one bool, "OnTriggerEnter2D"
    // with the other collider).
    virtual void OnNotification(std::string_view notification, NotificationArgs const& args)
    {
        (void)notification;
        (void)args;
    }
    // Whether OnNotification surely does nothing with a notification of this name (a carrier whose
    // class has no such method), so that a sender may skip preparing its arguments.
    virtual bool IgnoresNotification(std::string_view notification) const
    {
        (void)notification;
        return false;
    }
    // Counts changes of what any script answers to IgnoresNotification: a sender may keep the
    // answers while it holds. A script whose answers change calls ListeningChanged.
    static uint64_t ListeningVersion();
    static void ListeningChanged();
    // Whether OnNotification handles a message of this name, for messages that require a receiver.
    virtual bool ReceivesNotification(std::string_view notification) const
    {
        (void)notification;
        return false;
    }

    // Runs `routine` now up to its first wait, then on from the frame loop. Routines stop when this
    // component is destroyed or its object deactivated (disabling the component does not stop
    // them). On an inactive object nothing starts: an error is logged and none returned.
    Coroutine StartCoroutine(Routine routine);
    void StopCoroutine(Coroutine coroutine);
    void StopAllCoroutines();

    // Delivers OnNotification(methodName) after `delaySeconds` of scaled time, from the frame's
    // routine pass; the repeating form then every `repeatRate` seconds (0 or less: once).
    void Invoke(std::string methodName, float delaySeconds);
    void InvokeRepeating(std::string methodName, float delaySeconds, float repeatRate);
    void CancelInvoke();
    void CancelInvoke(std::string_view methodName);
    bool IsInvoking(std::string_view methodName) const;
    bool IsInvoking() const;

    // Lifecycle state as the engine keeps it (scheduler code and tests read it).
    bool awoken() const { return _awoken; }
    bool started() const { return _started; }

    ~ScriptComponent() override;

private:
    friend struct Detail::Lifecycle;
    ScriptComponent* AsScript() override { return this; }

    bool _awoken = false;
    bool _enabledNow = false; // OnEnable delivered and not yet matched by OnDisable
    bool _started = false;
    bool _destroying = false;
    uint32_t _running = 0; // callbacks of this script on the stack; it is not freed under them
    size_t _slot = size_t(-1); // index in the frame's script list
};

}
