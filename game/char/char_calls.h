#pragma once

namespace Game::Char {

// The internal calls of Game.dll's CharacterHelper.
void RegisterCharCalls();

}
