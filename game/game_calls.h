#pragma once

namespace Game {

// Every internal call of the Game binding assembly, added to the one table; the composition root
// calls it once the runtime has started.
void RegisterGameCalls();

}
