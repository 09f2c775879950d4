#pragma once

namespace Game {

// Registers the game components with the engine's registry: "Game.Global.DevelopStateConfig"
// (field "isDebug"), "Velmor.Core.LocalizedText" ("key"), "Game.UI.HotMethodCall" ("typeFullName",
// "methodName"), the UI widgets ("UI.ScrollText", "Game.UI.MultiBtnHelper", "Game.UI.ScrollWithPage",
// "Game.UI.ClickClose", "Game.UI.ItemClick", "Game.UI.NoticePanel") and the others. Once at start-up.
// Main thread.
void RegisterGameComponentTypes();

}
