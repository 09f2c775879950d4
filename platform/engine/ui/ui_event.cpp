/*
 * Delivers a scene's stored calls to their targets and logs what listeners throw.
 */
#include "platform/engine/ui/ui_event.h"

#include "platform/engine/log/debug.h"
#include "platform/engine/objects/scene_object.h"
#include "platform/engine/objects/script_component.h"

#include <exception>

namespace Engine::UI {

void PersistentCall::Call(NotificationArgs const& eventArgs) const
{
    auto* object = target.Get();
    if (!object || method.empty())
        return;
    // A configured argument replaces the event's values: with 7 stored, an event raised with true
    // delivers only 7.
    NotificationArgs args = std::holds_alternative<std::monostate>(argument) ? eventArgs : NotificationArgs { argument };
    if (auto* script = dynamic_cast<ScriptComponent*>(object)) {
        try {
            script->OnNotification(method, args);
        } catch (...) {
            // Stopping the exception here lets UIEvent::Invoke go on to the remaining calls.
            Debug::LogException(std::current_exception(), script);
        }
    } else if (auto* sceneObject = dynamic_cast<SceneObject*>(object)) {
        sceneObject->SendMessage(method, args);
    } else if (auto* component = dynamic_cast<Component*>(object)) {
        component->gameObject()->SendMessage(method, args);
    }
}

namespace Detail {
// Call it only inside a catch block, where there is a current exception.
void LogListenerException()
{
    Debug::LogException(std::current_exception());
}
}

}
