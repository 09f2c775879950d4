#include "boot/host_component_types.h"

#include "host/log/game_stats.h"
#include "boot/init_velmor.h"
#include "platform/engine/fields/component_fields.h"

// InitVelmor is a global type, so its list is global too.
// Older scenes store some settings capitalised; the current name is read last and wins.
template<typename IO>
void Fields(IO& io, InitVelmor& c)
{
    io({ "Key", "key" }, c.key);
    io("useJIT", c.useJIT);
    io({ "UsePdb", "usePdb" }, c.usePdb);
    io({ "Debug", "debug" }, c.debug);
    io("publicKey", c.publicKey);
}

namespace Velmor::Core {

void RegisterHostComponentTypes()
{
    Engine::RegisterComponent<InitVelmor>("InitVelmor");
    Engine::RegisterComponent<GameStats>("Velmor.Core.GameStats", Engine::StoredFields::None);
}

}
