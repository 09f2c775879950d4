#pragma once

#include "content/fwd.h"
#include "platform/engine/objects/object.h"
#include "platform/tasks/task.h"
#include "platform/tasks/task_completion_source.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace Engine {
class AssetBundle;
}

namespace Tolva {

// One use of one asset or scene of one package: resolves the path to its main loader and
// dependency loaders, holds one reference on each while it needs them, and gives them back when it
// is unloaded. Main thread only.
class LoadHandlerBase : public std::enable_shared_from_this<LoadHandlerBase> {
public:
    virtual ~LoadHandlerBase() = default;
    LoadHandlerBase(LoadHandlerBase const&) = delete;
    LoadHandlerBase& operator=(LoadHandlerBase const&) = delete;

    // True: the runtime's shared handle of its path (listed in AllAssetLoadHandler); false: the
    // caller holds it.
    bool HaveHandler = true;
    std::string AssetPath;
    uint32_t UniqueId = 0; // key in the package's UnLoadHandler
    std::string BundlePackageName;
    int32_t RefLoadFinishCount = 0; // loaders still to finish in the running asynchronous load
    bool UnloadFinish = false;
    // The main loader's bundle once it is in memory; assets are read from it.
    Engine::Ref<Engine::AssetBundle> FileAssetBundle;

    // Loads one loader asynchronously (taking a reference) and counts it off; the last one to
    // finish completes `baseTcs`.
    Tasks::Task<> LoadAsyncLoader(std::shared_ptr<LoadBase> loadBase, Tasks::TaskCompletionSource<> baseTcs);
    // Unloads the handle once: it leaves its package's UnLoadHandler and gives its references back.
    void UnLoad();

    // The main loader (none when the path resolved to nothing) and the dependency loaders by kind.
    std::shared_ptr<LoadBase> const& MainLoader() const { return _loadBase; }
    std::vector<std::shared_ptr<LoadDepend>> const& Depends() const { return _loadDepends; }
    std::vector<std::shared_ptr<LoadFile>> const& DependFiles() const { return _loadDependFiles; }
    std::vector<std::shared_ptr<LoadGroup>> const& DependGroups() const { return _loadDependGroups; }
    size_t DependencyCount() const { return _loadDepends.size() + _loadDependFiles.size() + _loadDependGroups.size(); }

protected:
    LoadHandlerBase() = default;
    // Gives the handle's references back.
    virtual void ClearAsset() = 0;
    // Runs after UnLoad has finished with the handle.
    virtual void AfterUnLoad() { }

    // Resolves AssetPath with the package's record: group test, then file record, then each
    // dependency name in the depends, files, groups maps. `missingDependency` prefixes the message
    // of a dependency name found nowhere.
    void Resolve(BundleRuntimeInfo const& info, std::string_view missingDependency);
    void ClearLoaders();
    // Every loader, main first, then depends, files, groups.
    std::vector<std::shared_ptr<LoadBase>> AllLoaders() const;
    // Gives every reference back (dependencies list by list, then the main loader) and forgets the
    // loaders.
    void ReleaseLoaders();

    std::shared_ptr<LoadBase> _loadBase;
    std::vector<std::shared_ptr<LoadDepend>> _loadDepends;
    std::vector<std::shared_ptr<LoadFile>> _loadDependFiles;
    std::vector<std::shared_ptr<LoadGroup>> _loadDependGroups;
};

}
