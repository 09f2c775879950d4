#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Tolva {

// The group test of an asset path. Any thread.
class GroupAssetHelper {
public:
    // The first key of `loadGroupKey` (in order) that occurs anywhere in the path, or none.
    static std::optional<std::string> IsGroupAsset(std::string_view assetPath, std::vector<std::string> const& loadGroupKey);
};

}
