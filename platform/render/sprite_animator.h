#pragma once

#include "platform/engine/objects/notification_args.h"
#include "platform/engine/objects/object.h"
#include "platform/engine/objects/script_component.h"
#include "platform/engine/ui/sprite_source.h"
#include "platform/render/sprite_renderer.h"

#include <string>
#include <vector>

namespace Engine {

// A call made by an animation when its time passes `time` seconds from the clip's start: the
// method by name, through the object's notification path (SendMessage), with its argument.
struct AnimationEvent {
    float time = 0;
    std::string functionName;
    NotificationValue argument;
};

// Sprite frames shown one after another at `frameRate` frames a second, with events at chosen times.
struct SpriteAnimationClip {
    std::string name;
    std::vector<Ref<Sprite>> frames;
    // Where each frame came from in a scene file (a package's sprite keeps its names); parallel to
    // `frames` when read from a file.
    std::vector<UI::SpriteSource> frameSources;
    float frameRate = 12;
    bool loop = true;
    std::vector<AnimationEvent> events;
    // The root motion of the clip: world units a second its object moves while the clip plays.
    Vector2 rootMotion;

    float length() const { return frameRate > 0 ? float(frames.size()) / frameRate : 0; }
};

// Plays sprite clips on the SpriteRenderer of its object. One state per clip, by the clip's name;
// transitions switch states when their trigger is set. Time advances by the scaled frame delta
// times `speed` in Update. An event fires once each time the clip's time reaches it: every event of
// (previous time, new time], an event at the clip's very end included; a looping clip fires the
// events it wraps past in order; a clip that does not loop stops on its last frame after firing
// its end events once. Main thread.
class SpriteAnimator final : public ScriptComponent {
public:
    std::string_view TypeName() const override { return "Engine.SpriteAnimator"; }

    struct Transition {
        std::string from; // empty: from any state
        std::string trigger;
        std::string to;
    };

    std::vector<SpriteAnimationClip> clips;
    std::vector<Transition> transitions;
    float speed = 1;
    // Whether the clips' root motion moves the object. After each Update that moved the clip, a
    // script component of the object that receives "OnAnimatorMove" (ReceivesNotification) gets it
    // and moves the object itself, reading deltaPosition; with none, the animator applies it.
    bool applyRootMotion = false;

    // Switches to the state named `state` from its start; false (logged) when there is none.
    bool Play(std::string_view state);
    // Sets a trigger: the first transition from the current state (or from any) with this trigger
    // switches state at the next Update; the trigger is then used up. A trigger no transition
    // takes stays set until ResetTrigger.
    void SetTrigger(std::string_view trigger);
    void ResetTrigger(std::string_view trigger);

    // The current state's name ("" for none), time in it and frame shown.
    std::string const& currentState() const { return _state; }
    float time() const { return _time; }
    int frameIndex() const;

    void Start() override;
    void Update() override;

    // Moves the clip by `seconds` (what Update does with the frame delta), firing its events.
    void Advance(float seconds);

    // The root motion of the last Update: the clip's rootMotion times the clip time it played.
    Vector3 deltaPosition() const { return _deltaPosition; }
    // Moves the object by deltaPosition, once per Update however often it is asked.
    void ApplyBuiltinRootMotion();

private:
    SpriteAnimationClip const* Current() const;
    void Show();
    void FireBetween(float from, float to, bool includeStart);

    std::string _state;
    float _time = 0;
    bool _finished = false;
    float _played = 0; // clip time Advance moved since Update began
    Vector3 _deltaPosition;
    bool _rootMotionPending = false;
    std::vector<std::string> _triggers;
};

// Registers "Engine.SpriteAnimator" with its scene-file fields: "clips" (each with "name", "frames",
// "frameRate", "loop", "events" of "time", "functionName" and "argument", and "rootMotion"),
// "transitions" ("from", "trigger", "to"), "speed" and "applyRootMotion".
void RegisterSpriteAnimator();

}
