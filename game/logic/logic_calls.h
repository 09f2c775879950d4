#pragma once

namespace Game::Logic {

// The internal calls of Game.dll's FootSound and MapEdge.
void RegisterLogicCalls();

}
