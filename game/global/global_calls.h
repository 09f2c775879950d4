#pragma once

namespace Game::Global {

// The internal calls of Game.dll's ColorPrefab and DevelopStateConfig.
void RegisterGlobalCalls();

}
