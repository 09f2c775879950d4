#include "game/game_component_types.h"

#include "game/global/develop_state_config.h"
#include "game/localization/localized_text.h"
#include "game/ui/hot_method_call.h"
#include "platform/engine/component_registry.h"

#include <nlohmann/json.hpp>

namespace Game {

void RegisterGameComponentTypes()
{
    Engine::ComponentRegistry::Register<Velmor::Core::LocalizedText>(
        "Velmor.Core.LocalizedText",
        [](Velmor::Core::LocalizedText& text, nlohmann::json const& fields, Engine::FieldReader&) { text.key = fields.value("key", std::string()); },
        [](Velmor::Core::LocalizedText const& text, nlohmann::json& fields, Engine::FieldWriter&) { fields["key"] = text.key; });
    Engine::ComponentRegistry::Register<Global::DevelopStateConfig>(
        "Game.Global.DevelopStateConfig",
        [](Global::DevelopStateConfig& config, nlohmann::json const& fields, Engine::FieldReader&) { config.isDebug = fields.value("isDebug", false); },
        [](Global::DevelopStateConfig const& config, nlohmann::json& fields, Engine::FieldWriter&) { fields["isDebug"] = config.isDebug; });
    Engine::ComponentRegistry::Register<UI::HotMethodCall>(
        "Game.UI.HotMethodCall",
        [](UI::HotMethodCall& call, nlohmann::json const& fields, Engine::FieldReader&) {
            call.typeFullName = fields.value("typeFullName", std::string());
            call.methodName = fields.value("methodName", std::string());
        },
        [](UI::HotMethodCall const& call, nlohmann::json& fields, Engine::FieldWriter&) {
            fields["typeFullName"] = call.typeFullName;
            fields["methodName"] = call.methodName;
        });
}

}
