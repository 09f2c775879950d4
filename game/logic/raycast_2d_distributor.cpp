/*
 * Follows the pointer across frames to find clicks that did not move. Update records the press in
 * downPos and isPressed, which outlive the frame, and on release compares positions, converts the
 * point through currentCamera and raises the events. A return before the release is handled keeps
 * the press for a later frame.
 */
#include "game/logic/raycast_2d_distributor.h"

#include "platform/core/process_state.h"
#include "platform/engine/objects/scene_object.h"
#include "platform/engine/ui/event_system.h"
#include "platform/engine/ui/input.h"
#include "platform/physics/physics_2d.h"

#include <cmath>
#include <limits>

namespace Game::Logic {

namespace {

Engine::Ref<Raycast2DDistributor>& InstanceRef()
{
    static Engine::Ref<Raycast2DDistributor> instance;
    return instance;
}

[[maybe_unused]] bool const registered = Velmor::ProcessState::Register("Game::Logic::Raycast2DDistributor", Velmor::ProcessState::Stage::Facades, [] { Raycast2DDistributor::ResetStatics(); });

}

Raycast2DDistributor* Raycast2DDistributor::Instance()
{
    return InstanceRef().Get();
}

void Raycast2DDistributor::ResetStatics()
{
    InstanceRef() = nullptr;
}

void Raycast2DDistributor::Awake()
{
    InstanceRef() = this;
}

void Raycast2DDistributor::Update()
{
    using Engine::UI::Input;
    // A touch over UI leaves before any button is read, so the press state stays as it was for
    // that frame.
    if (Input::touchCount() > 0) {
        auto* events = Engine::UI::EventSystem::current();
        if (events && events->IsPointerOverGameObject(Input::GetTouch(0).fingerId))
            return;
    }
    Engine::Vector2 pointer = Input::mousePosition();
    if (Input::GetMouseButtonDown(0)) {
        downPos = { pointer.x, pointer.y, 0 };
        isPressed = true;
    } else if (!isPressed) {
        return;
    }
    if (!Input::GetMouseButtonUp(0))
        return;
    isPressed = false;
    // The smallest positive float as tolerance means one pixel of movement cancels: press at x
    // 100, release at 101, and the difference of 1 ends the tap.
    float const tiny = std::numeric_limits<float>::denorm_min();
    if (std::fabs(downPos.x - pointer.x) > tiny || std::fabs(downPos.y - pointer.y) > tiny)
        return;
    auto* camera = currentCamera.Get();
    if (!camera)
        return;
    Engine::Vector2 screen { float(Engine::UI::Screen::width()), float(Engine::UI::Screen::height()) };
    Engine::Vector3 world = camera->ScreenToWorldPoint(pointer, screen);
    if (raycastWithWorldPoint.GetListenerCount() > 0 || !raycastWithWorldPoint.persistentCalls.empty())
        raycastWithWorldPoint.Invoke(world);
    // A zero direction reduces the ray to the single world point.
    auto hit = Physics::Physics2D::Raycast({ world.x, world.y }, { 0, 0 });
    if (hit && hit.collider->gameObject())
        raycastEvent.Invoke(hit.collider->gameObject());
}

}
