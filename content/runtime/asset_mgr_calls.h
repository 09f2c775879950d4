#pragma once

// Adds the internal calls of the managed AssetMgr (Velmor.Core.dll) to the one table. The composition
// root makes it before a hot assembly loads; calling again changes nothing. Main thread.

namespace Velmor::Core {

void RegisterAssetMgrCalls();

}
