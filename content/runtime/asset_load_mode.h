#pragma once

#include <cstdint>
#include <string_view>

namespace Tolva {

// Where content comes from (stored as a 32-bit integer).
enum class AssetLoadMode : int32_t {
    Develop = 0, // no packages: every load and unload is refused with a message
    Local = 1,   // packages only from LocalBundlePath; nothing is downloaded
    Build = 2,   // packages updated into HotfixPath; a downloaded copy wins over the shipped one
};

// "Develop", "Local" or "Build"; "?" for any other value.
std::string_view ToString(AssetLoadMode mode);

}
