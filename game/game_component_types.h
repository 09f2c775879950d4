#pragma once

namespace Game {

// Registers the game components with the engine's registry: "Game.Global.DevelopStateConfig"
// (field "isDebug"), "Velmor.Core.LocalizedText" ("key") and "Game.UI.HotMethodCall" ("typeFullName", "methodName"). Once at start-up.
// Main thread.
void RegisterGameComponentTypes();

}
