/*
 * Turns an "Invoke" notification into a call of the configured method; a failed call ends in the
 * log, so the sender learns nothing of it.
 */
#include "game/ui/hot_method_call.h"

#include "hotobjects/tools.h"
#include "platform/engine/log/debug.h"

namespace Game::UI {

void HotMethodCall::Invoke()
{
    auto called = Velmor::Core::Tools::InvokeHotMethod(typeFullName, methodName);
    if (!called)
        Engine::Debug::LogError("HotMethodCall: " + typeFullName + "." + methodName + ": " + called.GetError().FullText());
}

void HotMethodCall::OnNotification(std::string_view notification, Engine::NotificationArgs const&)
{
    if (notification == "Invoke")
        Invoke();
}

}
