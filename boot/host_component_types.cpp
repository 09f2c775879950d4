#include "boot/host_component_types.h"

#include "host/log/game_stats.h"
#include "boot/init_velmor.h"
#include "platform/engine/component_registry.h"

#include <nlohmann/json.hpp>

namespace Velmor::Core {

namespace {

// Reads `field` under each stored name in turn; the current name, read last, wins.
template<typename T>
void ReadSetting(nlohmann::json const& fields, std::initializer_list<char const*> names, T& field)
{
    for (auto const* name : names) {
        auto it = fields.find(name);
        if (it != fields.end() && !it->is_null())
            field = it->get<T>();
    }
}

}

void RegisterHostComponentTypes()
{
    Engine::ComponentRegistry::Register<InitVelmor>(
        "InitVelmor",
        [](InitVelmor& controller, nlohmann::json const& fields, Engine::FieldReader&) {
            ReadSetting(fields, { "Key", "key" }, controller.key);
            int32_t jit = int32_t(controller.useJIT);
            ReadSetting(fields, { "useJIT" }, jit);
            controller.useJIT = InitVelmor::OstrelJITFlag(jit);
            ReadSetting(fields, { "UsePdb", "usePdb" }, controller.usePdb);
            ReadSetting(fields, { "Debug", "debug" }, controller.debug);
            ReadSetting(fields, { "publicKey" }, controller.publicKey);
        },
        [](InitVelmor const& controller, nlohmann::json& fields, Engine::FieldWriter&) {
            fields["key"] = controller.key;
            fields["useJIT"] = int32_t(controller.useJIT);
            fields["usePdb"] = controller.usePdb;
            fields["debug"] = controller.debug;
            fields["publicKey"] = controller.publicKey;
        });
    Engine::ComponentRegistry::Register<GameStats>("Velmor.Core.GameStats");
}

}
