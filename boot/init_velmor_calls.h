#pragma once

// Adds the internal calls of the managed InitVelmor (HotReload, Success) to the internal-call table.
// Process-wide; calling again changes nothing. The boot makes it before it loads the hot assembly.
// Main thread.
void RegisterInitVelmorCalls();
