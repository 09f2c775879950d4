/*
 * Plays named sprite clips on the SpriteRenderer of the same object, and loads and saves their
 * settings as JSON. Update first looks for a transition whose trigger is set; without one it
 * advances the time, shows the matching frame and sends the events passed on the way, then applies
 * root motion for the time played. Event receivers may switch the state, change the clips or
 * destroy the animator, so the order of state changes and sends matters throughout.
 */
#include "platform/render/sprite_animator.h"

#include "platform/engine/assets/asset_bundle.h"
#include "platform/engine/fields/component_fields.h"
#include "platform/engine/log/debug.h"
#include "platform/engine/objects/scene_object.h"
#include "platform/engine/lifecycle/time.h"
#include "platform/engine/ui/sprite_source.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>

namespace Engine {

namespace {

using nlohmann::json;

// Throws FieldError for non-numbers, zero, negatives and non-finite values. The type is tested
// first because reading a non-number would throw the JSON library's own error.
float ReadPositive(json const& v)
{
    if (!v.is_number() || !std::isfinite(v.get<double>()) || !(v.get<double>() > 0))
        throw FieldError("must be a positive number");
    return v.get<float>();
}

}

// A frame is {"bundle": file, "asset": path} (a package's sprite) or a reference to a sprite of
// the scene.
template<typename IO>
void Fields(IO& io, SpriteAnimationClip& c)
{
    io("name", c.name);
    io.Custom(
        "frames",
        [&](json const& stored, FieldReader& reader) {
            FieldCodec<std::vector<UI::SpriteSource>>::Read(stored, c.frameSources, reader);
            c.frames.clear();
            for (size_t i = 0; i < c.frameSources.size(); i++) {
                auto const& source = c.frameSources[i];
                if (source.IsUnresolved())
                    Debug::LogError("Engine.SpriteAnimator: clip \"" + c.name + "\" frame " + std::to_string(i) + ": sprite \"" + source.path + "\" of bundle \""
                        + source.bundle + "\" not found: " + source.error + "; the frame is not drawn");
                // An unresolved sprite still takes its place, so frame numbers and the clip's
                // timing do not shift.
                c.frames.push_back(source.sprite);
            }
        },
        [&](FieldWriter& writer) -> json {
            auto frames = json::array();
            for (size_t i = 0; i < c.frames.size(); i++) {
                // Frames and sources may differ in length once code has changed the frames, hence
                // the bound check. A frame without a source path is written as a reference to its
                // sprite.
                if (i < c.frameSources.size() && !c.frameSources[i].path.empty())
                    frames.push_back(FieldCodec<UI::SpriteSource>::Write(c.frameSources[i], writer));
                else
                    frames.push_back(writer.Reference(c.frames[i].Get()));
            }
            return frames;
        });
    io.Custom(
        "frameRate", [&](json const& stored, FieldReader&) { c.frameRate = ReadPositive(stored); }, [&](FieldWriter&) -> json { return c.frameRate; });
    io("loop", c.loop);
    io("events", c.events);
    io("rootMotion", c.rootMotion);
}

// An event's argument is a string, a number, a boolean or null (none).
template<typename IO>
void Fields(IO& io, AnimationEvent& e)
{
    io.Custom(
        "time",
        [&](json const& stored, FieldReader&) {
            // Zero is allowed: such an event fires as the state begins.
            if (!stored.is_number() || !std::isfinite(stored.get<double>()) || stored.get<double>() < 0)
                throw FieldError("must be a number of seconds, 0 or more");
            e.time = stored.get<float>();
        },
        [&](FieldWriter&) -> json { return e.time; });
    io("functionName", e.functionName);
    io.Custom(
        "argument",
        [&](json const& stored, FieldReader&) {
            if (stored.is_string())
                e.argument = stored.get<std::string>();
            else if (stored.is_boolean())
                e.argument = stored.get<bool>();
            else if (stored.is_number_integer())
                e.argument = stored.get<int64_t>();
            else if (stored.is_number() && std::isfinite(stored.get<double>()))
                e.argument = stored.get<double>();
            else
                throw FieldError("must be a string, a finite number, a boolean or null");
        },
        [&](FieldWriter&) -> json {
            if (auto const* text = std::get_if<std::string>(&e.argument))
                return *text;
            if (auto const* flag = std::get_if<bool>(&e.argument))
                return *flag;
            if (auto const* whole = std::get_if<int64_t>(&e.argument))
                return *whole;
            if (auto const* number = std::get_if<double>(&e.argument))
                return *number;
            // No argument is held, which is stored as null.
            return nullptr;
        });
}

template<typename IO>
void Fields(IO& io, SpriteAnimator::Transition& t)
{
    io("from", t.from);
    io("trigger", t.trigger);
    io("to", t.to);
}

template<typename IO>
void Fields(IO& io, SpriteAnimator& a)
{
    io("clips", a.clips);
    io("transitions", a.transitions);
    io("speed", a.speed);
    io("applyRootMotion", a.applyRootMotion);
}

void RegisterSpriteAnimator()
{
    RegisterComponent<SpriteAnimator>("Engine.SpriteAnimator");
}

// Looks the state up by name each time, so it copes with changes to clips. The first of two clips
// with the same name wins, and the pointer is good only until clips changes.
SpriteAnimationClip const* SpriteAnimator::Current() const
{
    for (auto const& clip : clips)
        if (clip.name == _state)
            return &clip;
    return nullptr;
}

// Gives -1 when there is nothing to show.
int SpriteAnimator::frameIndex() const
{
    auto const* clip = Current();
    if (!clip || clip->frames.empty() || clip->frameRate <= 0)
        return -1;
    int index = int(std::floor(_time * clip->frameRate));
    // A finished clip rests at its full length, one past the last frame: 4 frames at 10 per second
    // give 2 at 0.25 s, but 4 at 0.4 s, which is clamped to 3.
    return std::clamp(index, 0, int(clip->frames.size()) - 1);
}

// Starts a state from its beginning, even if it is already playing. An unknown name is logged and
// leaves the current state running.
bool SpriteAnimator::Play(std::string_view state)
{
    for (auto const& clip : clips)
        if (clip.name == state) {
            _state = clip.name;
            _time = 0;
            _finished = false;
            // The state is complete and its first frame visible before events go out, so receivers
            // see the new state. They may also destroy this object, so no member is used after
            // them.
            Show();
            // Events at the very start fire when the state begins.
            FireBetween(0, 0, true);
            return true;
        }
    Debug::LogError("SpriteAnimator on '" + (gameObject() ? gameObject()->name : std::string()) + "': no state named \"" + std::string(state) + "\"", this);
    return false;
}

void SpriteAnimator::SetTrigger(std::string_view trigger)
{
    // A trigger is either set or not; setting it twice before it is used still causes one
    // transition. It stays set until a transition takes it or it is reset.
    if (std::find(_triggers.begin(), _triggers.end(), trigger) == _triggers.end())
        _triggers.emplace_back(trigger);
}

void SpriteAnimator::ResetTrigger(std::string_view trigger)
{
    std::erase(_triggers, std::string(trigger));
}

void SpriteAnimator::Start()
{
    // Leaves a state alone that was started by Play before this ran.
    if (_state.empty() && !clips.empty())
        Play(clips.front().name);
}

void SpriteAnimator::Update()
{
    for (auto const& transition : transitions) {
        // An empty from matches any state. The first transition in list order that fits wins.
        if (!transition.from.empty() && transition.from != _state)
            continue;
        auto found = std::find(_triggers.begin(), _triggers.end(), transition.trigger);
        if (found == _triggers.end())
            continue;
        // Removed before Play, whose events may set the same trigger again; that new one must
        // survive.
        _triggers.erase(found);
        Play(transition.to);
        // One transition per update, and the new state does not advance until the next one.
        return;
    }
    Ref<SpriteAnimator> self(this);
    // Sums the seconds Advance really plays, which can be fewer than the frame's when a clip ends.
    _played = 0;
    Advance(Time::deltaTime() * speed);
    if (!self)
        return; // an event destroyed it
    auto const* clip = Current();
    // Root motion is in units per second: 2 along x for 0.5 s played moves by 1.
    _deltaPosition = clip ? Vector3 { clip->rootMotion.x * _played, clip->rootMotion.y * _played, 0 } : Vector3 {};
    _rootMotionPending = applyRootMotion && _played > 0 && (_deltaPosition.x != 0 || _deltaPosition.y != 0);
    if (!_rootMotionPending)
        return;
    auto* object = gameObject();
    bool handled = false;
    // A script that receives OnAnimatorMove takes over the movement. The animator itself is left
    // out of the search.
    for (auto* script : object->GetComponents<ScriptComponent>())
        if (script != this && script->ReceivesNotification("OnAnimatorMove"))
            handled = true;
    if (handled)
        object->SendMessage("OnAnimatorMove");
    else
        ApplyBuiltinRootMotion();
}

void SpriteAnimator::ApplyBuiltinRootMotion()
{
    if (!_rootMotionPending || !gameObject())
        return;
    // Cleared before moving, so a second call for the same update adds nothing.
    _rootMotionPending = false;
    auto* moved = transform();
    auto position = moved->position();
    moved->SetPosition({ position.x + _deltaPosition.x, position.y + _deltaPosition.y, position.z });
}

// Moves the time forward and fires the events passed. A zero, negative or NaN step, a finished
// clip or an empty one leaves everything as it was.
void SpriteAnimator::Advance(float seconds)
{
    auto const* clip = Current();
    if (!clip || _finished || !(seconds > 0) || !std::isfinite(seconds))
        return;
    float length = clip->length();
    if (length <= 0)
        return;
    // Copied so the looping case can tell whether an event switched the state.
    std::string state = _state;
    float from = _time;
    float to = _time + seconds;
    // Stays within this pass. A looping clip that lands exactly on its length goes on to the
    // looping case instead, so that it wraps to 0 and fires the events there.
    if (to < length || (!clip->loop && to == length)) {
        _played += seconds;
        // Set before the events fire; setting it afterwards would overwrite the restart made by a
        // receiver that calls Play.
        _time = to;
        Show();
        FireBetween(from, to, false);
        if (!clip->loop && to >= length)
            _finished = true;
        return;
    }
    if (!clip->loop) {
        // Only the part up to the end counts: with length 1, time 0.9 and a step of 0.2, it plays
        // 0.1 and stops at 1.
        _played += length - from;
        _time = length;
        // Also set before the events, so a receiver can start another state and have it keep
        // running.
        _finished = true;
        Show();
        FireBetween(from, length, false);
        return;
    }
    // Looping: the rest of this pass, then whole passes (at most one round of events per frame
    // beyond the first, so a long frame cannot flood), then the start of the next one.
    _played += seconds;
    FireBetween(from, length, false);
    if (_state != state)
        return; // an event switched state
    // The position within the new pass: with length 1, reaching 2.3 gives fmod(1.3, 1) = 0.3.
    float rest = std::fmod(to - length, length);
    _time = rest;
    Show();
    FireBetween(0, rest, true);
}

// Sends the events later than from and up to to. Leaving out from keeps an event on the border of
// two frames from firing twice: one at 0.5 fires for 0.4..0.5 but not for 0.5..0.6. includeStart
// lets events at 0 fire when a pass begins.
void SpriteAnimator::FireBetween(float from, float to, bool includeStart)
{
    auto const* clip = Current();
    if (!clip)
        return;
    // Copied: a receiver may change the clips or the state.
    std::vector<AnimationEvent> due;
    for (auto const& event : clip->events)
        if ((event.time > from || (includeStart && event.time == from)) && event.time <= to)
            due.push_back(event);
    // Events may be listed in any order; those at the same time keep their listed order.
    std::stable_sort(due.begin(), due.end(), [](auto const& a, auto const& b) { return a.time < b.time; });
    Ref<SpriteAnimator> self(this);
    for (auto const& event : due) {
        // Checked before each send, since the previous receiver may have destroyed the animator.
        auto* me = self.Get();
        if (!me || !me->gameObject())
            return;
        NotificationArgs args;
        // An event without an argument sends an empty list rather than an empty value.
        if (!std::holds_alternative<std::monostate>(event.argument))
            args.values.push_back(event.argument);
        me->gameObject()->SendMessage(event.functionName, args);
    }
}

void SpriteAnimator::Show()
{
    auto const* clip = Current();
    auto* renderer = gameObject() ? gameObject()->GetComponent<SpriteRenderer>() : nullptr;
    int index = frameIndex();
    // A null frame is assigned too, which makes DrawWorld skip the renderer. Without a clip,
    // renderer or frame, the sprite shown so far stays.
    if (clip && renderer && index >= 0)
        renderer->sprite = clip->frames[size_t(index)];
}

}
