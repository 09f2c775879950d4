// Stand-in for the engine's bundle writer until it lands; removed then.
#include "platform/engine/asset_bundle.h"

#include <cstring>

namespace Engine {

void AssetBundleWriter::Add(std::string name, AssetType type, std::vector<uint8_t> data)
{
    _entries.push_back({ std::move(name), type, std::move(data) });
}

// Entries come out in the order they were added, with no check for repeated names.
std::vector<uint8_t> AssetBundleWriter::Build() const
{
    std::vector<uint8_t> out { 'V', 'B', 'N', 'D' };
    // Low byte first on every platform: 258 becomes 02 01 00 00.
    auto u32 = [&](uint32_t v) {
        for (int i = 0; i < 4; ++i)
            out.push_back(uint8_t(v >> (8 * i)));
    };
    u32(1);
    u32(uint32_t(_entries.size()));
    for (auto const& e : _entries) {
        // Byte counts make terminators and padding unnecessary: name "a" with 2 data bytes takes
        // 4+1+4+4+2 = 15 bytes.
        u32(uint32_t(e.name.size()));
        out.insert(out.end(), e.name.begin(), e.name.end());
        u32(uint32_t(e.type));
        u32(uint32_t(e.data.size()));
        out.insert(out.end(), e.data.begin(), e.data.end());
    }
    return out;
}

}
