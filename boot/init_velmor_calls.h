#pragma once

// Registers the internal calls of the managed InitVelmor (HotReload, Success). Process-wide; later
// calls do nothing. The boot makes it before it loads the hot assembly. Main thread, runtime started.
void RegisterInitVelmorCalls();
