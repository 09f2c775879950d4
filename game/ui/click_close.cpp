/*
 * Two paths end in ClickCloseBtnClick: the listener that Awake puts on closeBtn, and a pointer
 * click whose topmost hit is the panel's own object rather than a child.
 */
#include "game/ui/click_close.h"

#include "platform/engine/objects/scene_object.h"

namespace Game::UI {

void ClickClose::Awake()
{
    if (auto* button = closeBtn.Get()) {
        Engine::Ref<ClickClose> self(this);
        button->onClick.AddListener([self] {
            if (auto* panel = self.Get())
                panel->ClickCloseBtnClick();
        });
    }
}

void ClickClose::ClickCloseBtnClick()
{
    // Taken before the event is raised, because afterwards this component may be gone and
    // gameObject() could not be asked.
    Engine::Ref<Engine::SceneObject> panel(gameObject());
    clickCloseEvent.Invoke();
    // A listener may have destroyed the panel already.
    if (auto* object = panel.Get())
        object->SetActive(false);
}

void ClickClose::OnUIEvent(Engine::UI::EventTriggerType type, Engine::UI::BaseEventData& data)
{
    if (type != Engine::UI::EventTriggerType::PointerClick)
        return;
    auto& pointer = static_cast<Engine::UI::PointerEventData&>(data);
    if (pointer.pointerCurrentRaycast.Get() == gameObject())
        ClickCloseBtnClick();
}

}
