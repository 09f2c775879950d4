/*
 * Keeps the running size tweens in one list in the engine context. SizeDelta adds an entry,
 * StepAll advances the entries, writes the sizes and drops the finished ones, and Kill removes an
 * entry early without touching the size.
 */
#include "platform/engine/lifecycle/tween.h"

#include "platform/engine/engine_context.h"
#include "platform/engine/objects/transform.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace Engine {

namespace {

auto& Tweens()
{
    return Detail::Ctx().tweens;
}

Vector2 Lerp(Vector2 a, Vector2 b, float t)
{
    return { a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t };
}

}

void Tween::SizeDelta(RectTransform& rect, Vector2 to, float duration, Ease ease)
{
    // Runs before the duration check, so an older tween can't overwrite a size that is set at
    // once.
    Kill(rect);
    // The negated test also catches a NaN duration, and it keeps zero out of the division in
    // StepAll.
    if (!(duration > 0)) {
        rect.sizeDelta = to;
        return;
    }
    Tweens().push_back({ Ref<RectTransform>(&rect), rect.sizeDelta, to, duration, 0, ease });
}

bool Tween::Kill(RectTransform const& rect)
{
    return std::erase_if(Tweens(), [id = rect.GetId()](Detail::SizeTweenState const& t) { return t.rect.GetId() == id; }) > 0;
}

bool Tween::IsTweening(RectTransform const& rect)
{
    return std::ranges::any_of(Tweens(), [id = rect.GetId()](Detail::SizeTweenState const& t) { return t.rect.GetId() == id; });
}

float Tween::Evaluate(Ease ease, float t)
{
    t = std::clamp(t, 0.f, 1.f);
    constexpr float pi = std::numbers::pi_v<float>;
    switch (ease) {
    case Ease::Linear:
        return t;
    case Ease::InSine:
        return 1 - std::cos(t * pi / 2);
    case Ease::OutSine:
        return std::sin(t * pi / 2);
    case Ease::InOutSine:
        return -(std::cos(pi * t) - 1) / 2;
    case Ease::InQuad:
        return t * t;
    case Ease::InOutQuad:
        // Both halves meet at 0.5; at t = 0.75 the second gives 1 - 0.5 * 0.5 / 2 = 0.875.
        return t < 0.5f ? 2 * t * t : 1 - (-2 * t + 2) * (-2 * t + 2) / 2;
    case Ease::InCubic:
        return t * t * t;
    case Ease::OutCubic:
        return 1 - (1 - t) * (1 - t) * (1 - t);
    case Ease::InOutCubic:
        return t < 0.5f ? 4 * t * t * t : 1 - std::pow(-2 * t + 2, 3.f) / 2;
    case Ease::OutQuad:
    default:
        return 1 - (1 - t) * (1 - t);
    }
}

void Tween::StepAll(float scaledDelta)
{
    auto& tweens = Tweens();
    // Setting a size runs no callback, so nothing can start or kill a tween during this walk.
    for (auto& tween : tweens) {
        auto* rect = tween.rect.Get();
        if (!rect)
            continue;
        tween.elapsed += scaledDelta;
        float progress = tween.elapsed >= tween.duration ? 1.f : Evaluate(tween.ease, tween.elapsed / tween.duration);
        // The last step assigns `to` itself, since Lerp's rounding could miss it slightly. Halfway
        // through an OutQuad tween from 100 to 200, progress is 0.75 and the size 175.
        rect->sizeDelta = tween.elapsed >= tween.duration ? tween.to : Lerp(tween.from, tween.to, progress);
    }
    // Erasing waits until the walk is over because it would invalidate the loop's iterators.
    std::erase_if(tweens, [](Detail::SizeTweenState const& t) { return t.rect.IsNone() || t.elapsed >= t.duration; });
}

}
