#include "game/game_component_types.h"

#include "game/char/character_helper.h"
#include "game/global/color_prefab.h"
#include "game/global/develop_state_config.h"
#include "game/logic/animation_event_distributor.h"
#include "game/logic/raycast_2d_distributor.h"
#include "game/logic/trigger_distributor.h"
#include "game/localization/localized_text.h"
#include "game/ui/hot_method_call.h"
#include "platform/engine/fields/component_fields.h"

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

namespace Game::Global {

template<typename IO>
void Fields(IO& io, ColorPrefab::KColor& c)
{
    io("key", c.key);
    io("color", c.color);
}

template<typename IO>
void Fields(IO& io, ColorPrefab& c)
{
    io("values", c.values);
}

}

namespace Game::Logic {

template<typename IO>
void Fields(IO& io, Raycast2DDistributor& c)
{
    io("currentCamera", c.currentCamera);
}

}

namespace Game::Char {

template<typename IO>
void Fields(IO& io, CharacterHelper& c)
{
    io("spriteRenderer", c.spriteRenderer);
    io("audioSource", c.audioSource);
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
    Engine::RegisterComponent<Global::ColorPrefab>("Game.Global.ColorPrefab");
    Engine::RegisterComponent<Logic::Raycast2DDistributor>("Game.Logic.Raycast2DDistributor");
    Engine::RegisterComponent<Logic::TriggerDistributor>("Game.Logic.TriggerDistributor", Engine::StoredFields::None);
    Engine::RegisterComponent<Logic::AnimationEventDistributor>("Game.Logic.AnimationEventDistributor", Engine::StoredFields::None);
    Engine::RegisterComponent<Char::CharacterHelper>("Game.Char.CharacterHelper");
}

}
