/*
 * Finds which group key, if any, a path belongs to by a plain substring search.
 */
#include "content/runtime/group_asset_helper.h"

namespace Tolva {

std::optional<std::string> GroupAssetHelper::IsGroupAsset(std::string_view assetPath, std::vector<std::string> const& loadGroupKey)
{
    for (auto const& key : loadGroupKey) {
        // Case matters and position does not: "ui/" matches "res/ui/a.png".
        if (assetPath.find(key) != std::string_view::npos)
            return key;
    }
    return std::nullopt;
}

}
