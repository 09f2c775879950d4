/*
 * Maps a trigger notification name to one of three events and raises it with the collider taken
 * from the first argument. Other names, missing arguments and a first argument that holds no live
 * Collider2D raise nothing.
 */
#include "game/logic/trigger_distributor.h"

namespace Game::Logic {

void TriggerDistributor::OnNotification(std::string_view notification, Engine::NotificationArgs const& args)
{
    Engine::UI::UIEvent<Physics::Collider2D*>* event = notification == "OnTriggerEnter2D" ? &onTriggerEnter2DEvent
        : notification == "OnTriggerStay2D"                                             ? &onTriggerStay2DEvent
        : notification == "OnTriggerExit2D"                                             ? &onTriggerExit2DEvent
                                                                                        : nullptr;
    if (!event || args.empty())
        return;
    auto const* other = std::get_if<Engine::Ref<Engine::Object>>(&args.values[0]);
    // dynamic_cast passes a null pointer through, so an empty reference is dropped here too.
    auto* collider = other ? dynamic_cast<Physics::Collider2D*>(other->Get()) : nullptr;
    if (collider)
        event->Invoke(collider);
}

}
