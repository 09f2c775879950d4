/*
 * Handles the end of an animation: the matching notification raises the event first and hides the
 * object afterwards.
 */
#include "game/foot_in_main.h"

#include "platform/engine/objects/scene_object.h"

namespace Game {

void FootInMain::AnimationFinish()
{
    // The check after the event goes through this reference, because `this` itself cannot tell
    // whether the object still exists.
    Engine::Ref<FootInMain> self(this);
    AnimationFinishEvent.Invoke();
    // A listener may have destroyed the object.
    if (self)
        gameObject()->SetActive(false);
}

void FootInMain::OnNotification(std::string_view notification, Engine::NotificationArgs const&)
{
    if (notification == "AnimationFinish")
        AnimationFinish();
}

}
