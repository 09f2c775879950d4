#pragma once

#include "platform/engine/math_types.h"
#include "platform/engine/objects/object.h"
#include "platform/engine/objects/script_component.h"
#include "platform/engine/ui/ui_event.h"
#include "platform/render/sprite_renderer.h"

namespace Game::Logic {

// Turns taps into events: a press and a release at the same pixel raise raycastWithWorldPoint
// with the camera's world point, then raycastEvent with the scene object of the front 2D collider
// there. A drag of any distance is no tap; a press while the first touch is over a UI element is
// ignored. The newest one is Instance. Main thread.
class Raycast2DDistributor final : public Engine::ScriptComponent {
public:
    std::string_view TypeName() const override { return "Game.Logic.Raycast2DDistributor"; }

    static Raycast2DDistributor* Instance();

    Engine::Ref<Engine::Camera> currentCamera;
    Engine::UI::UIEvent<Engine::SceneObject*> raycastEvent;
    Engine::UI::UIEvent<Engine::Vector3> raycastWithWorldPoint;
    Engine::Vector3 downPos;
    bool isPressed = false;

    static void ResetStatics();

    void Awake() override;
    void Update() override;
};

}
