/*
 * Turns the bytes of a bundle file into plain decoded data, or into one error that names the
 * bundle. DecodeAssetBundle runs its passes in a fixed order: ReadTable checks the header,
 * checksum and entry ranges, CheckImageBudget sums the declared image sizes, then DecodeEntry
 * decodes the entries one by one. The later passes slice the file by offset and size without
 * checking again, so they need a table that ReadTable accepted. A count of image bytes left is
 * carried from entry to entry. The first error ends the run and drops what was decoded so far.
 */
#include "platform/engine/assets/asset_bundle_decoder.h"

#include "platform/engine/assets/asset_bundle_format.h"
#include "platform/core/utf8.h"

#include <nlohmann/json.hpp>
#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <set>

namespace Engine {

// The writer's Build calls this too, so both sides cover the same bytes. The header stays out
// because it holds the checksum itself.
uint32_t BundleFormat::Checksum(std::span<uint8_t const> file)
{
    uLong crc = crc32(0, nullptr, 0);
    // A file shorter than the header starts at its own end, so the loop does not run.
    size_t at = std::min(file.size(), kHeaderSize);
    // zlib takes unsigned int lengths.
    while (at < file.size()) {
        // At most 1 GiB a call, so the cast to uInt cuts nothing: 2.5 GiB takes three calls.
        size_t piece = std::min<size_t>(file.size() - at, 1u << 30);
        crc = crc32(crc, file.data() + at, uInt(piece));
        at += piece;
    }
    return uint32_t(crc);
}

namespace Detail {

namespace {

using namespace BundleFormat;

// Offset and size are raw file values until ReadTable's range check has passed.
struct TableEntry {
    std::string name;
    AssetType type;
    uint64_t offset;
    uint64_t size;
};

// Relies on the enum values running without gaps from TextAsset to Template. Any (0) is refused,
// and a type added after Template needs the upper bound moved.
bool IsKnownType(uint32_t type)
{
    return type >= uint32_t(AssetType::TextAsset) && type <= uint32_t(AssetType::Template);
}

class Failure {
public:
    explicit Failure(std::string_view bundleName)
        : _prefix("asset bundle '" + std::string(bundleName) + "': ")
    {
    }
    Velmor::Error operator()(std::string what) const { return { _prefix + what }; }
    Velmor::Error Entry(TableEntry const& entry, std::string what) const
    {
        return { _prefix + "entry '" + entry.name + "' (" + std::string(AssetTypeName(entry.type)) + "): " + what };
    }

private:
    std::string _prefix;
};

Velmor::Result<std::vector<TableEntry>> ReadTable(std::span<uint8_t const> file, Failure const& fail)
{
    // Comes first because the header reads below reach up to byte 24.
    if (file.size() < kHeaderSize)
        return fail("truncated: " + std::to_string(file.size()) + " bytes, shorter than the " + std::to_string(kHeaderSize) + "-byte header");
    if (!std::equal(kMagic.begin(), kMagic.end(), file.begin()))
        return fail("not an asset bundle (bad magic)");
    uint32_t version = ReadU32(file.data() + 4);
    if (version != kVersion)
        return fail("format version " + std::to_string(version) + " is not supported (expected " + std::to_string(kVersion) + ")");
    uint32_t count = ReadU32(file.data() + 8);
    uint64_t declaredSize = ReadU64(file.data() + 16);
    if (file.size() < declaredSize)
        return fail("truncated: " + std::to_string(file.size()) + " of " + std::to_string(declaredSize) + " bytes");
    if (file.size() > declaredSize)
        return fail(std::to_string(file.size() - declaredSize) + " bytes after the end of the bundle (" + std::to_string(declaredSize) + " bytes)");
    // The checksum does not cover the header, which is why magic, version, count and size have
    // checks of their own.
    if (Checksum(file) != ReadU32(file.data() + kChecksumOffset))
        return fail("checksum mismatch: the file is damaged");
    // Bounds the count before reserve allocates for it. With 100 bytes after the header at most 4
    // entries fit (96 bytes). The 64-bit product cannot overflow.
    if (uint64_t(count) * kEntryFixedSize > file.size() - kHeaderSize)
        return fail("entry count " + std::to_string(count) + " does not fit in the file");

    std::vector<TableEntry> entries;
    entries.reserve(count);
    std::set<std::string_view> names;
    size_t at = kHeaderSize;
    for (uint32_t i = 0; i < count; ++i) {
        // `at` never passes the end of the file, so the subtraction cannot wrap. Names take room
        // the count check did not include, so each record is checked again.
        if (file.size() - at < kEntryFixedSize)
            return fail("entry table ends inside entry " + std::to_string(i));
        uint32_t type = ReadU32(file.data() + at);
        uint32_t nameLength = ReadU32(file.data() + at + 4);
        uint64_t offset = ReadU64(file.data() + at + 8);
        uint64_t size = ReadU64(file.data() + at + 16);
        at += kEntryFixedSize;
        if (nameLength == 0)
            return fail("entry " + std::to_string(i) + " has an empty name");
        if (nameLength > kMaxNameBytes)
            return fail("entry " + std::to_string(i) + " has a name of " + std::to_string(nameLength) + " bytes (at most " + std::to_string(kMaxNameBytes) + ")");
        if (file.size() - at < nameLength)
            return fail("entry table ends inside the name of entry " + std::to_string(i));
        std::string name(reinterpret_cast<char const*>(file.data() + at), nameLength);
        at += nameLength;
        // Errors up to here give the entry's index; the name is quoted only once it is known to be
        // valid text.
        if (name.find('\0') != std::string::npos || !Velmor::IsValidUtf8(name))
            return fail("entry " + std::to_string(i) + " has a name that is not valid UTF-8 text");
        if (!IsKnownType(type))
            return fail("entry '" + name + "' has unknown asset type " + std::to_string(type));
        entries.push_back({ std::move(name), AssetType(type), offset, size });
    }
    // The set holds views into the entries' own strings, so `entries` must not change while it is
    // in use.
    for (auto const& entry : entries)
        if (!names.insert(entry.name).second)
            return fail("entry name '" + entry.name + "' appears more than once");

    size_t tableEnd = at;
    for (auto const& entry : entries) {
        // The offset is compared with the file size before it is subtracted, and offset + size is
        // not formed, as it could overflow. In a 200-byte file, offset 150 with size 60 fails
        // because 60 > 50.
        if (entry.offset < tableEnd || entry.offset > file.size() || entry.size > file.size() - entry.offset)
            return fail.Entry(entry, "data at " + std::to_string(entry.offset) + " of " + std::to_string(entry.size) + " bytes lies outside the data section (" + std::to_string(tableEnd) + ".." + std::to_string(file.size()) + ")");
    }
    // Empty entries take no room and overlap nothing; the others must not share a byte.
    std::vector<TableEntry const*> byOffset;
    for (auto const& entry : entries)
        if (entry.size > 0)
            byOffset.push_back(&entry);
    std::sort(byOffset.begin(), byOffset.end(), [](auto a, auto b) { return a->offset < b->offset; });
    // In order of start, an entry overlaps an earlier one when it starts before the furthest end
    // so far. After data at 100..150, a start at 150 passes and one at 140 fails.
    TableEntry const* reachesFurthest = nullptr;
    for (auto const* entry : byOffset) {
        if (reachesFurthest && entry->offset < reachesFurthest->offset + reachesFurthest->size)
            return fail("data of entries '" + reachesFurthest->name + "' and '" + entry->name + "' overlap");
        if (!reachesFurthest || entry->offset + entry->size > reachesFurthest->offset + reachesFurthest->size)
            reachesFurthest = entry;
    }
    return entries;
}

// What a PNG's pixels take decoded, read from its first chunk (which must be the header); 0 when that
// is missing or outside the side limit, since the decoder then refuses the image by itself.
uint64_t DeclaredImageBytes(std::span<uint8_t const> png)
{
    static constexpr uint8_t kHeaderChunk[] = { 'I', 'H', 'D', 'R' };
    // The 8-byte signature and the 4-byte chunk length come before the chunk type at 12; width and
    // height follow at 16 and 20, hence 24 bytes.
    if (png.size() < 24 || !std::equal(std::begin(kHeaderChunk), std::end(kHeaderChunk), png.begin() + 12))
        return 0;
    // PNG numbers are big-endian, so the bundle's ReadU32 does not fit here.
    auto bigEndian = [](uint8_t const* at) { return uint32_t(at[0]) << 24 | uint32_t(at[1]) << 16 | uint32_t(at[2]) << 8 | uint32_t(at[3]); };
    uint32_t width = bigEndian(png.data() + 16);
    uint32_t height = bigEndian(png.data() + 20);
    if (width > kMaxImageSide || height > kMaxImageSide)
        return 0;
    // Four bytes a pixel, widened before multiplying: 1024 x 512 gives 2,097,152.
    return uint64_t(width) * height * 4;
}

// The images' decoded size is summed from their headers first, so a bundle that asks for too much
// fails before anything is decoded; the decoder still holds every image to what is left.
Velmor::Result<void> CheckImageBudget(std::vector<TableEntry> const& entries, std::span<uint8_t const> file, size_t maxImageBytes, Failure const& fail)
{
    uint64_t total = 0;
    // A sprite too short for its header adds nothing here; DecodeEntry refuses it later.
    for (auto const& entry : entries) {
        auto data = file.subspan(entry.offset, entry.size);
        if (entry.type == AssetType::Texture2D)
            total += DeclaredImageBytes(data);
        else if (entry.type == AssetType::Sprite && data.size() >= kSpriteHeaderSize)
            total += DeclaredImageBytes(data.subspan(kSpriteHeaderSize));
    }
    if (total > maxImageBytes)
        return fail("its images would take " + std::to_string(total) + " bytes decoded, more than the " + std::to_string(maxImageBytes) + " allowed for one bundle");
    return {};
}

// `imageBytesLeft` is what the bundle's images may still take; a decoded image's pixels come off it.
Velmor::Result<DecodedPayload> DecodeEntry(TableEntry const& entry, std::span<uint8_t const> data, Failure const& fail, size_t& imageBytesLeft)
{
    switch (entry.type) {
    case AssetType::TextAsset:
        return DecodedPayload(std::vector<uint8_t>(data.begin(), data.end()));
    case AssetType::Shader:
        return DecodedPayload(std::string(data.begin(), data.end()));
    case AssetType::Scene:
    case AssetType::Template:
        // Only the syntax is checked and no tree is kept; the payload is the text unchanged.
        if (!nlohmann::json::accept(data.begin(), data.end()))
            return fail.Entry(entry, "not valid JSON");
        return DecodedPayload(std::string(data.begin(), data.end()));
    case AssetType::Texture2D: {
        auto image = DecodePng(data, imageBytesLeft);
        if (!image)
            return fail.Entry(entry, image.GetError().message);
        // Relies on DecodePng keeping to the limit it was given; a larger image would make this
        // unsigned count wrap.
        imageBytesLeft -= image->pixels.size();
        return DecodedPayload(std::move(image).Value());
    }
    case AssetType::Sprite: {
        // The size test also covers the six float reads below, which end at byte 28.
        if (data.size() < kSpriteHeaderSize || !std::equal(kSpriteMagic.begin(), kSpriteMagic.end(), data.begin()))
            return fail.Entry(entry, "sprite header missing");
        DecodedSprite sprite;
        // The order is the stored one and must match SpritePayload in the writer.
        float* fields[] = { &sprite.rectX, &sprite.rectY, &sprite.rectWidth, &sprite.rectHeight, &sprite.pivotX, &sprite.pivotY };
        for (size_t i = 0; i < 6; ++i) {
            *fields[i] = ReadF32(data.data() + 4 + 4 * i);
            // NaN makes every comparison false, so it would slip through the rectangle test below.
            if (!std::isfinite(*fields[i]))
                return fail.Entry(entry, "sprite header holds a value that is not a finite number");
        }
        auto image = DecodePng(data.subspan(kSpriteHeaderSize), imageBytesLeft);
        if (!image)
            return fail.Entry(entry, image.GetError().message);
        imageBytesLeft -= image->pixels.size();
        sprite.image = std::move(image).Value();
        // Needs the decoded image's size, so it follows the decoding. In an image 64 wide, x 40
        // with width 24 passes and width 25 fails. An empty rectangle passes, and the pivot has no
        // range check.
        if (sprite.rectX < 0 || sprite.rectY < 0 || sprite.rectWidth < 0 || sprite.rectHeight < 0
            || sprite.rectX + sprite.rectWidth > float(sprite.image.width) || sprite.rectY + sprite.rectHeight > float(sprite.image.height))
            return fail.Entry(entry, "sprite rectangle lies outside its " + std::to_string(sprite.image.width) + "x" + std::to_string(sprite.image.height) + " image");
        return DecodedPayload(std::move(sprite));
    }
    case AssetType::AudioClip: {
        auto audio = DecodeWav(data);
        if (!audio)
            return fail.Entry(entry, audio.GetError().message);
        return DecodedPayload(std::move(audio).Value());
    }
    // ReadTable lets no such entry through; the case leads to the error below.
    case AssetType::Any:
        break;
    }
    return fail.Entry(entry, "cannot be decoded");
}

}

Velmor::Result<DecodedBundle> DecodeAssetBundle(std::span<uint8_t const> file, std::string_view bundleName, std::atomic<float>* progress, size_t maxImageBytes)
{
    Failure fail(bundleName);
    auto table = TRY(ReadTable(file, fail));
    TRY(CheckImageBudget(table, file, maxImageBytes, fail));
    // Checking the table is the small first share of the work; decoding the entries the rest.
    constexpr float kTableShare = 0.05f;
    // Relaxed order is enough because the value is only a number to show and publishes no other
    // data.
    if (progress)
        progress->store(kTableShare, std::memory_order_relaxed);
    DecodedBundle bundle;
    bundle.entries.reserve(table.size());
    size_t done = 0;
    size_t imageBytesLeft = maxImageBytes;
    for (auto& entry : table) {
        auto payload = TRY(DecodeEntry(entry, file.subspan(entry.offset, entry.size), fail, imageBytesLeft));
        // The name moves out only after decoding, since DecodeEntry quotes it in errors.
        bundle.entries.push_back({ std::move(entry.name), entry.type, std::move(payload) });
        ++done;
        // The 0.99 keeps the value below 1 after the last entry: 0.05 + 0.95 * 0.99 = 0.9905. An
        // empty table skips the loop, so nothing divides by zero.
        if (progress)
            progress->store(kTableShare + (1 - kTableShare) * 0.99f * float(done) / float(table.size()), std::memory_order_relaxed);
    }
    return bundle;
}

}

}
