// Internal calls of Engine.dll's SpriteRenderer, Camera and SpriteAnimator, forwarding to
// platform/render.

#include "platform/engine/ui/input.h"
#include "platform/interp/bridge_internal.h"
#include "platform/interp/engine/engine_call_support.h"
#include "platform/interp/internal_calls.h"
#include "platform/render/sprite_animator.h"
#include "platform/render/sprite_renderer.h"

#include <cmath>

namespace Interp {

namespace {

using namespace EngineCalls;

void RendererGetColor(int64_t id, Engine::Color* color)
{
    // The output is written only when the renderer is found; otherwise the caller's variable keeps
    // the value it came with.
    if (auto* renderer = Require<Engine::SpriteRenderer>(id))
        *color = renderer->color;
}

void RendererSetColor(int64_t id, Engine::Color const* color)
{
    if (auto* renderer = Require<Engine::SpriteRenderer>(id))
        renderer->color = *color;
}

bool RendererGetFlag(int64_t id, int32_t which)
{
    auto* renderer = Require<Engine::SpriteRenderer>(id);
    // 0 is flipX and any other number flipY. A missing renderer reads as not flipped.
    return renderer && (which == 0 ? renderer->flipX : renderer->flipY);
}

void RendererSetFlag(int64_t id, int32_t which, bool value)
{
    // The conditional yields the member itself, not a copy, so the assignment lands in the
    // renderer.
    if (auto* renderer = Require<Engine::SpriteRenderer>(id))
        (which == 0 ? renderer->flipX : renderer->flipY) = value;
}

int32_t RendererGetSortingOrder(int64_t id)
{
    auto* renderer = Require<Engine::SpriteRenderer>(id);
    return renderer ? renderer->sortingOrder : 0;
}

void RendererSetSortingOrder(int64_t id, int32_t value)
{
    if (auto* renderer = Require<Engine::SpriteRenderer>(id))
        renderer->sortingOrder = value;
}

float CameraGetSize(int64_t id)
{
    auto* camera = Require<Engine::Camera>(id);
    // A size of 0 stands for a missing camera; CameraSetSize refuses 0, so it is not a value set
    // from there.
    return camera ? camera->orthographicSize : 0;
}

// The size is checked before the camera is looked up. The test is written as not above 0 so that
// NaN, for which every comparison is false, is refused as well; infinity needs its own test.
Result<void> CameraSetSize(int64_t id, float value)
{
    // A size of 0 or less would divide every conversion by zero.
    if (!(value > 0) || !std::isfinite(value))
        return Error::Managed("System.ArgumentOutOfRangeException", "orthographicSize must be a positive number, not " + std::to_string(value));
    if (auto* camera = Require<Engine::Camera>(id))
        camera->orthographicSize = value;
    return {};
}

// Reads the width and height afresh on each call, so both camera conversions use the screen as it
// is now, even after a resize.
Engine::Vector2 ScreenSize()
{
    return { float(Engine::UI::Screen::width()), float(Engine::UI::Screen::height()) };
}

// Only x and y of the screen point are used; its z has no effect on the result.
void CameraScreenToWorld(int64_t id, Engine::Vector3 const* screen, Engine::Vector3* world)
{
    if (auto* camera = Require<Engine::Camera>(id))
        *world = camera->ScreenToWorldPoint({ screen->x, screen->y }, ScreenSize());
}

void CameraWorldToScreen(int64_t id, Engine::Vector3 const* world, Engine::Vector3* screen)
{
    if (auto* camera = Require<Engine::Camera>(id)) {
        // The conversion gives two coordinates, so z is filled with 0 and does not tell how far
        // the point is from the camera.
        auto at = camera->WorldToScreenPoint(*world, ScreenSize());
        *screen = { at.x, at.y, 0 };
    }
}

// False covers both a missing animator and a Play that reports failure.
bool AnimatorPlay(int64_t id, std::string state)
{
    auto* animator = Require<Engine::SpriteAnimator>(id);
    return animator && animator->Play(state);
}

// One call serves both directions: set true raises the trigger and set false takes it back.
void AnimatorTrigger(int64_t id, std::string trigger, bool set)
{
    if (auto* animator = Require<Engine::SpriteAnimator>(id)) {
        if (set)
            animator->SetTrigger(trigger);
        else
            animator->ResetTrigger(trigger);
    }
}

std::string AnimatorState(int64_t id)
{
    auto* animator = Require<Engine::SpriteAnimator>(id);
    // An empty name is returned when there is no animator.
    return animator ? animator->currentState() : std::string();
}

float AnimatorGetFloat(int64_t id, int32_t which)
{
    auto* animator = Require<Engine::SpriteAnimator>(id);
    // The null test has to come first, since both other branches use the animator. 0 gives the
    // playing time and any other number the speed.
    return !animator ? 0 : which == 0 ? animator->time() : animator->speed;
}

Result<void> AnimatorSetSpeed(int64_t id, float value)
{
    // 0 is allowed, unlike for the camera size. NaN and infinity fail the first test, and a number
    // such as -0.5 fails the second.
    if (!std::isfinite(value) || value < 0)
        return Error::Managed("System.ArgumentOutOfRangeException", "speed must be 0 or more, not " + std::to_string(value));
    if (auto* animator = Require<Engine::SpriteAnimator>(id))
        animator->speed = value;
    return {};
}

bool AnimatorGetApplyRootMotion(int64_t id)
{
    auto* animator = Require<Engine::SpriteAnimator>(id);
    return animator && animator->applyRootMotion;
}

void AnimatorSetApplyRootMotion(int64_t id, bool value)
{
    if (auto* animator = Require<Engine::SpriteAnimator>(id))
        animator->applyRootMotion = value;
}

// As in RendererGetColor, the output is left alone when the object is missing.
void AnimatorDeltaPosition(int64_t id, Engine::Vector3* value)
{
    if (auto* animator = Require<Engine::SpriteAnimator>(id))
        *value = animator->deltaPosition();
}

}

namespace Internal {

// Lists the bindings for the three managed classes; a function added above stays out of reach of
// managed code until it has a line here.
void RegisterRenderCalls()
{
    InternalCalls::Add<&RendererGetColor>("Engine.SpriteRenderer::GetColor");
    InternalCalls::Add<&RendererSetColor>("Engine.SpriteRenderer::SetColor");
    InternalCalls::Add<&RendererGetFlag>("Engine.SpriteRenderer::GetFlag");
    InternalCalls::Add<&RendererSetFlag>("Engine.SpriteRenderer::SetFlag");
    InternalCalls::Add<&RendererGetSortingOrder>("Engine.SpriteRenderer::GetSortingOrder");
    InternalCalls::Add<&RendererSetSortingOrder>("Engine.SpriteRenderer::SetSortingOrder");
    InternalCalls::Add<&CameraGetSize>("Engine.Camera::GetOrthographicSize");
    InternalCalls::Add<&CameraSetSize>("Engine.Camera::SetOrthographicSize");
    InternalCalls::Add<&CameraScreenToWorld>("Engine.Camera::ScreenToWorld");
    InternalCalls::Add<&CameraWorldToScreen>("Engine.Camera::WorldToScreen");
    InternalCalls::Add<&AnimatorPlay>("Engine.SpriteAnimator::PlayNative");
    InternalCalls::Add<&AnimatorTrigger>("Engine.SpriteAnimator::TriggerNative");
    InternalCalls::Add<&AnimatorState>("Engine.SpriteAnimator::GetState");
    InternalCalls::Add<&AnimatorGetFloat>("Engine.SpriteAnimator::GetFloat");
    InternalCalls::Add<&AnimatorSetSpeed>("Engine.SpriteAnimator::SetSpeed");
    InternalCalls::Add<&AnimatorGetApplyRootMotion>("Engine.SpriteAnimator::GetApplyRootMotion");
    InternalCalls::Add<&AnimatorSetApplyRootMotion>("Engine.SpriteAnimator::SetApplyRootMotion");
    InternalCalls::Add<&AnimatorDeltaPosition>("Engine.SpriteAnimator::GetDeltaPosition");
}

}

}
