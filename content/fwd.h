/*
 * Declares content types by name so that headers can use pointers and references to them without
 * their definitions; the enums give their int32_t base, which the full definitions must repeat.
 */
#pragma once

#include <cstdint>

namespace Tolva {
enum class AssetLoadMode : int32_t;
enum class LoadState : int32_t;
enum class LoadType : int32_t;
class AssetComponent;
class AssetLogHelper;
class BundleRuntimeInfo;
class DeleteHelper;
class GroupAssetHelper;
class HandlerIdHelper;
class LoadBase;
class LoadDepend;
class LoadFile;
class LoadGroup;
class LoadHandler;
class LoadHandlerBase;
class LoadHandlerFactory;
class LoadSceneHandler;
class TimeAwaitHelper;
class TimerAwait;
class UpdateBundleDataInfo;
class VerifyHelper;
struct AssetComponentConfig;
struct WebLoadProgress;
}

namespace Velmor::Core {
class AssetMgr;
class TimeMgr;
}
