#pragma once

namespace Game::Logic {

// The internal calls of Game.dll's FootSound, MapEdge, AnimationEventDistributor and FootInMain.
void RegisterLogicCalls();

}
