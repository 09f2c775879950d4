#pragma once

namespace Velmor::Core {

// Whether content comes from packages (Local and Build modes) rather than the project's files.
bool HotAssetRuntimeMode();
// Whether content is downloaded (Build mode): the only mode whose hot assembly must be signed.
bool HotAssetBuildMode();

}
