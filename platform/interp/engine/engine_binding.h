#pragma once

namespace Interp {

// Binds the engine to the bridge: adds the engine's internal calls (objects, routines, queries,
// physics, audio, UI) to the one table and answers the bridge's questions about engine objects and
// value types. Called by the composition root (and by fixtures that use the bridge alone) before
// the runtime starts; a second call does nothing. Main thread.
void InstallEngineBinding();

}
