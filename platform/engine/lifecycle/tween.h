#pragma once

#include "platform/engine/math_types.h"

#include <cstdint>

namespace Engine {

class RectTransform;

// How a tween's progress (0..1 of its time) maps to its value's progress; numbered as scene data
// and managed code store it.
enum class Ease : int32_t {
    Linear = 1,
    InSine = 2,
    OutSine = 3,
    InOutSine = 4,
    InQuad = 5,
    OutQuad = 6,
    InOutQuad = 7,
    InCubic = 8,
    OutCubic = 9,
    InOutCubic = 10,
};

// Animates a rectangle's size (its sizeDelta) over scaled game time. One tween per rectangle: a
// later tween on the same rectangle replaces the running one, so the later call wins. Tweens
// advance once per frame, right after the Update pass, by the frame's scaled delta; one started
// during a frame first moves in the next. A tween whose rectangle is destroyed ends silently, and
// Runtime::Reset drops them all. Main thread.
class Tween {
public:
    static constexpr Ease kDefaultEase = Ease::OutQuad;

    // Moves `rect`'s sizeDelta from its value now to `to` in `duration` seconds; a duration of 0
    // or less sets `to` at once. An unknown ease counts as the default.
    static void SizeDelta(RectTransform& rect, Vector2 to, float duration, Ease ease = kDefaultEase);
    // Stops the rectangle's tween where it is; false when none was running.
    static bool Kill(RectTransform const& rect);
    static bool IsTweening(RectTransform const& rect);
    // The eased progress at `t` (clamped to 0..1).
    static float Evaluate(Ease ease, float t);

    // The frame driver's step: every tween moves by `scaledDelta` seconds.
    static void StepAll(float scaledDelta);
};

}
