// Internal calls of Engine.dll's Tween, forwarding to the engine's size tween.

#include "platform/engine/lifecycle/tween.h"
#include "platform/engine/objects/transform.h"
#include "platform/interp/bridge_internal.h"
#include "platform/interp/engine/engine_call_support.h"
#include "platform/interp/internal_calls.h"

#include <cmath>
#include <string>

namespace Interp {

namespace {

using namespace EngineCalls;

// Looks the id up for the three calls below and turns a missing object into an error result, so
// that none of them has to deal with null.
Result<Engine::RectTransform*> Rect(int64_t id)
{
    if (auto* rect = Find<Engine::RectTransform>(id))
        return rect;
    return Error::Managed("Engine.MissingReferenceException", "the RectTransform no longer exists");
}

Result<void> SizeDelta(int64_t id, Engine::Vector2 const* to, float duration, int32_t ease)
{
    // TRY returns the error to the caller at once, so the lines below run with a live rect.
    auto* rect = TRY(Rect(id));
    if (!std::isfinite(to->x) || !std::isfinite(to->y) || !std::isfinite(duration))
        return Error::Managed("System.ArgumentException", "the size and the duration must be finite numbers");
    // The test takes the Ease values from Linear to InOutCubic as one unbroken run; a new curve
    // must be added between them or the bounds changed.
    if (ease < int32_t(Engine::Ease::Linear) || ease > int32_t(Engine::Ease::InOutCubic))
        return Error::Managed("System.ArgumentException", "ease " + std::to_string(ease) + " is not one of its values");
    Engine::Tween::SizeDelta(*rect, *to, duration, Engine::Ease(ease));
    return {};
}

// The rect is dereferenced only after TRY has let it through. The bool is the engine's own answer.
Result<bool> Kill(int64_t id)
{
    return Engine::Tween::Kill(*TRY(Rect(id)));
}

Result<bool> IsTweening(int64_t id)
{
    return Engine::Tween::IsTweening(*TRY(Rect(id)));
}

}

namespace Internal {

void RegisterTweenCalls()
{
    InternalCalls::Add<&SizeDelta>("Engine.Tween::SizeDeltaNative");
    InternalCalls::Add<&Kill>("Engine.Tween::KillNative");
    InternalCalls::Add<&IsTweening>("Engine.Tween::IsTweeningNative");
}

}

}
