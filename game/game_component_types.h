#pragma once

namespace Game {

// Registers the game components with the engine's registry: "Game.Global.DevelopStateConfig"
// (field "isDebug"). Once at start-up. Main thread.
void RegisterGameComponentTypes();

}
