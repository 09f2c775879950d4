#pragma once

#include "content/runtime/load_handler_base.h"

namespace Tolva {

// A caller's handle of one scene's bundles; made fresh for every scene load. Main thread only.
class LoadSceneHandler final : public LoadHandlerBase {
public:
    // Identity and resolution (no loaders in Develop mode).
    LoadSceneHandler(std::string scenePath, std::string bundlePackageName);

    // Loads the scene's bundles now.
    void LoadSceneBundle();
    // Loads them asynchronously with progress probes; completes `finishTask` when the last bundle
    // is in memory, then sets FileAssetBundle.
    Tasks::Task<> LoadSceneBundleAsync(Tasks::TaskCompletionSource<> finishTask);
    // Mean progress of its loaders 0..1; 100 in Develop mode, 0 once unloaded.
    float GetProgress() const;

protected:
    void ClearAsset() override;
};

}
