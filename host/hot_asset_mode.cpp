/*
 * Both answers read the content setting at each call, so a changed mode shows at once.
 */
#include "host/hot_asset_mode.h"

#include "content/asset_component_config.h"

namespace Velmor::Core {

bool HotAssetRuntimeMode()
{
    return Tolva::AssetComponentConfig::AssetLoadMode != Tolva::AssetLoadMode::Develop;
}

bool HotAssetBuildMode()
{
    return Tolva::AssetComponentConfig::AssetLoadMode == Tolva::AssetLoadMode::Build;
}

}
