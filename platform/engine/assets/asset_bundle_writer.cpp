/*
 * Builds a bundle file in memory. Add collects the entries, and Build measures them, allocates the
 * file once, and writes the header, the table and the data in that order. SpritePayload stands
 * apart: its result is meant to be passed to Add as a sprite's data. Payload contents are not
 * checked here, so a malformed one shows up only when the bundle is decoded.
 */
#include "platform/engine/assets/asset_bundle.h"
#include "platform/engine/assets/asset_bundle_format.h"

#include <algorithm>
#include <cassert>
#include <cstring>

namespace Engine {

void AssetBundleWriter::Add(std::string name, AssetType type, std::vector<uint8_t> data)
{
    assert(!name.empty() && name.size() <= BundleFormat::kMaxNameBytes && "bundle entry names are 1..4096 bytes");
    assert(type != AssetType::Any && "a bundle entry has a concrete asset type");
    // Must come before the push below, which moves the name away.
    assert(!Contains(name) && "bundle entry names are unique");
    _entries.push_back({ std::move(name), type, std::move(data) });
}

bool AssetBundleWriter::Contains(std::string_view name) const
{
    return std::any_of(_entries.begin(), _entries.end(), [&](Entry const& entry) { return entry.name == name; });
}

std::vector<uint8_t> AssetBundleWriter::Build() const
{
    using namespace BundleFormat;
    size_t tableSize = 0;
    size_t dataSize = 0;
    for (auto const& entry : _entries) {
        tableSize += kEntryFixedSize + entry.name.size();
        dataSize += entry.data.size();
    }
    std::vector<uint8_t> file(kHeaderSize + tableSize + dataSize);
    uint8_t* at = file.data();
    std::memcpy(at, kMagic.data(), kMagic.size());
    WriteU32(at + 4, kVersion);
    WriteU32(at + 8, uint32_t(_entries.size()));
    WriteU64(at + 16, file.size());
    at += kHeaderSize;
    // Data starts right after the table: one entry with a 5-byte name gives 24 + 24 + 5 = 53.
    uint64_t offset = kHeaderSize + tableSize;
    for (auto const& entry : _entries) {
        WriteU32(at, uint32_t(entry.type));
        WriteU32(at + 4, uint32_t(entry.name.size()));
        WriteU64(at + 8, offset);
        WriteU64(at + 16, entry.data.size());
        if (!entry.name.empty())
            std::memcpy(at + kEntryFixedSize, entry.name.data(), entry.name.size());
        at += kEntryFixedSize + entry.name.size();
        offset += entry.data.size();
    }
    for (auto const& entry : _entries) {
        // An empty vector's data() may be null, which memcpy does not allow even for zero bytes.
        if (!entry.data.empty())
            std::memcpy(at, entry.data.data(), entry.data.size());
        at += entry.data.size();
    }
    // Comes last because it covers the finished table and data.
    WriteU32(file.data() + kChecksumOffset, Checksum(file));
    return file;
}

std::vector<uint8_t> AssetBundleWriter::SpritePayload(float rectX, float rectY, float rectWidth, float rectHeight, float pivotX, float pivotY, std::span<uint8_t const> png)
{
    using namespace BundleFormat;
    std::vector<uint8_t> payload(kSpriteHeaderSize + png.size());
    std::memcpy(payload.data(), kSpriteMagic.data(), kSpriteMagic.size());
    float const fields[] = { rectX, rectY, rectWidth, rectHeight, pivotX, pivotY };
    for (size_t i = 0; i < 6; ++i) {
        // Going through the integer bits stores the float little-endian on any host, as ReadF32
        // expects.
        uint32_t bits;
        std::memcpy(&bits, &fields[i], sizeof bits);
        WriteU32(payload.data() + 4 + 4 * i, bits);
    }
    if (!png.empty())
        std::memcpy(payload.data() + kSpriteHeaderSize, png.data(), png.size());
    return payload;
}

}
