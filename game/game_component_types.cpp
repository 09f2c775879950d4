#include "game/game_component_types.h"

#include "game/global/develop_state_config.h"
#include "game/localization/localized_text.h"
#include "game/ui/hot_method_call.h"
#include "platform/engine/component_fields.h"

namespace Velmor::Core {

template<typename IO>
void Fields(IO& io, LocalizedText& c)
{
    io("key", c.key);
}

}

namespace Game::Global {

template<typename IO>
void Fields(IO& io, DevelopStateConfig& c)
{
    io("isDebug", c.isDebug);
}

}

namespace Game::UI {

template<typename IO>
void Fields(IO& io, HotMethodCall& c)
{
    io("typeFullName", c.typeFullName);
    io("methodName", c.methodName);
}

}

namespace Game {

void RegisterGameComponentTypes()
{
    Engine::RegisterComponent<Velmor::Core::LocalizedText>("Velmor.Core.LocalizedText");
    Engine::RegisterComponent<Global::DevelopStateConfig>("Game.Global.DevelopStateConfig");
    Engine::RegisterComponent<UI::HotMethodCall>("Game.UI.HotMethodCall");
}

}
