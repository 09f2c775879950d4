/*
 * Answers the "Excute" notification by raising two events in a fixed order, `animEvent` before
 * `configuredEvent`.
 */
#include "game/logic/animation_event_distributor.h"

namespace Game::Logic {

void AnimationEventDistributor::Excute()
{
    animEvent.Invoke();
    configuredEvent.Invoke();
}

void AnimationEventDistributor::OnNotification(std::string_view notification, Engine::NotificationArgs const&)
{
    if (notification == "Excute")
        Excute();
}

}
