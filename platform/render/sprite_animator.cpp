#include "platform/render/sprite_animator.h"

#include "platform/engine/assets/asset_bundle.h"
#include "platform/engine/log/debug.h"
#include "platform/engine/objects/scene_object.h"
#include "platform/engine/lifecycle/time.h"

#include <algorithm>
#include <cmath>

namespace Engine {

SpriteAnimationClip const* SpriteAnimator::Current() const
{
    for (auto const& clip : clips)
        if (clip.name == _state)
            return &clip;
    return nullptr;
}

int SpriteAnimator::frameIndex() const
{
    auto const* clip = Current();
    if (!clip || clip->frames.empty() || clip->frameRate <= 0)
        return -1;
    int index = int(std::floor(_time * clip->frameRate));
    return std::clamp(index, 0, int(clip->frames.size()) - 1);
}

bool SpriteAnimator::Play(std::string_view state)
{
    for (auto const& clip : clips)
        if (clip.name == state) {
            _state = clip.name;
            _time = 0;
            _finished = false;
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
    if (std::find(_triggers.begin(), _triggers.end(), trigger) == _triggers.end())
        _triggers.emplace_back(trigger);
}

void SpriteAnimator::ResetTrigger(std::string_view trigger)
{
    std::erase(_triggers, std::string(trigger));
}

void SpriteAnimator::Start()
{
    if (_state.empty() && !clips.empty())
        Play(clips.front().name);
}

void SpriteAnimator::Update()
{
    for (auto const& transition : transitions) {
        if (!transition.from.empty() && transition.from != _state)
            continue;
        auto found = std::find(_triggers.begin(), _triggers.end(), transition.trigger);
        if (found == _triggers.end())
            continue;
        _triggers.erase(found);
        Play(transition.to);
        return;
    }
    Advance(Time::deltaTime() * speed);
}

void SpriteAnimator::Advance(float seconds)
{
    auto const* clip = Current();
    if (!clip || _finished || !(seconds > 0) || !std::isfinite(seconds))
        return;
    float length = clip->length();
    if (length <= 0)
        return;
    std::string state = _state;
    float from = _time;
    float to = _time + seconds;
    if (to < length || (!clip->loop && to == length)) {
        _time = to;
        Show();
        FireBetween(from, to, false);
        if (!clip->loop && to >= length)
            _finished = true;
        return;
    }
    if (!clip->loop) {
        _time = length;
        _finished = true;
        Show();
        FireBetween(from, length, false);
        return;
    }
    // Looping: the rest of this pass, then whole passes (at most one round of events per frame
    // beyond the first, so a long frame cannot flood), then the start of the next one.
    FireBetween(from, length, false);
    if (_state != state)
        return; // an event switched state
    float rest = std::fmod(to - length, length);
    _time = rest;
    Show();
    FireBetween(0, rest, true);
}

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
    std::stable_sort(due.begin(), due.end(), [](auto const& a, auto const& b) { return a.time < b.time; });
    Ref<SpriteAnimator> self(this);
    for (auto const& event : due) {
        auto* me = self.Get();
        if (!me || !me->gameObject())
            return;
        NotificationArgs args;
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
    if (clip && renderer && index >= 0)
        renderer->sprite = clip->frames[size_t(index)];
}

}
