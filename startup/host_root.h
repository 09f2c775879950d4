#pragma once

#include "platform/core/result.h"

namespace Velmor::Startup {

// The one composition root: brings every layer of the host up at once. It registers the component
// types of every layer (engine, UI, drawing, boot controller, class binding, carriers, start-up
// screens, game components), starts the IL runtime with the internal calls of every layer, and hands
// the lower layers what they need from above (the physics step at the engine's fixed step, Tools'
// registration discovery). `velmor run`, `demo`, `exec`, `render`, the benches and the test
// fixtures all start through it, so every tool knows every component type and hot code never runs
// on a partly installed host. Later calls return at once; a failure (the runtime does not start)
// leaves the host not installed. Main thread.
Velmor::Result<void> InstallHost();

}
