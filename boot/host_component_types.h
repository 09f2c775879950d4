#pragma once

namespace Velmor::Core {

// Registers the host's component types with the engine's registry, with their stored fields:
// "InitVelmor" (settings "key", "useJIT", "usePdb", "debug", "publicKey"; older scenes' "Key",
// "UsePdb", "Debug" are read too) and "Velmor.Core.GameStats". Call once at start-up. Main thread.
void RegisterHostComponentTypes();

}
