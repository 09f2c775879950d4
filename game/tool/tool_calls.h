#pragma once

namespace Game::Tool {

// Adds the bodies of the data-loading and write-queue externs (Game.Tool.JsonLoadFromFile,
// Game.Tool.CoroutinePool) to the internal-call table.
void RegisterToolCalls();

}
