#include "host/hot_asset_mode.h"

namespace Velmor::Core {

bool HotAssetRuntimeMode()
{
    return false;
}

bool HotAssetBuildMode()
{
    return false;
}

}
