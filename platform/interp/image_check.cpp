/*
 * Checks the layout of an assembly image: file headers, section table, CLI header and metadata
 * streams, in that order. The order matters, since later reads rely on bounds that earlier steps
 * proved. Reader answers a read past the end with no value, FileOffset turns a virtual address
 * into a file offset, and a failed check becomes a BadImageFormatException. The contents of the
 * streams are not looked into.
 */
#include "platform/interp/image_check.h"

#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

namespace Interp::Internal {

namespace {

class Reader {
public:
    explicit Reader(std::span<std::byte const> bytes)
        : _bytes(bytes)
    {
    }
    // Subtracts instead of adding, so that a huge offset cannot wrap around: of 100 bytes, offset
    // 90 with size 10 passes and with size 11 fails.
    bool Has(uint64_t offset, uint64_t size) const { return offset <= _bytes.size() && size <= _bytes.size() - offset; }
    template<typename T>
    std::optional<T> Read(uint64_t offset) const
    {
        if (!Has(offset, sizeof(T)))
            return std::nullopt;
        T value;
        // Copied, as the offset need not be aligned for T.
        std::memcpy(&value, _bytes.data() + offset, sizeof(T));
        return value;
    }
    size_t Size() const { return _bytes.size(); }

private:
    std::span<std::byte const> _bytes;
};

struct Section {
    uint32_t virtualAddress;
    uint32_t virtualSize;
    uint32_t rawSize;
    uint32_t rawOffset;
};

Error Bad(std::string what)
{
    return Error::Managed("System.BadImageFormatException", "invalid assembly image: " + what);
}

// The file offset of `size` bytes at `rva`, when they lie inside one section's raw data.
std::optional<uint64_t> FileOffset(std::vector<Section> const& sections, uint32_t rva, uint32_t size)
{
    for (Section const& s : sections) {
        uint64_t extent = std::max(s.virtualSize, s.rawSize);
        if (rva >= s.virtualAddress && uint64_t(rva) - s.virtualAddress < extent) {
            // A section at 0x2000 with raw data at 0x200 puts address 0x2050 at file offset 0x250.
            uint64_t delta = uint64_t(rva) - s.virtualAddress;
            // The part of a section beyond its raw data has no bytes in the file.
            if (delta + size > s.rawSize)
                return std::nullopt;
            return uint64_t(s.rawOffset) + delta;
        }
    }
    return std::nullopt;
}

}

Result<void> CheckImage(std::span<std::byte const> image)
{
    Reader r(image);
    if (r.Read<uint16_t>(0) != uint16_t(0x5A4D))
        return Bad("no MZ header");
    auto peOffset = r.Read<uint32_t>(0x3C);
    if (!peOffset || r.Read<uint32_t>(*peOffset) != uint32_t(0x00004550))
        return Bad("no PE header");
    uint64_t coff = uint64_t(*peOffset) + 4;
    auto sectionCount = r.Read<uint16_t>(coff + 2);
    auto optionalSize = r.Read<uint16_t>(coff + 16);
    if (!sectionCount || !optionalSize)
        return Bad("truncated COFF header");
    uint64_t optional = coff + 20;
    auto magic = r.Read<uint16_t>(optional);
    if (!magic || (*magic != 0x10b && *magic != 0x20b))
        return Bad("unknown optional header");
    bool pe32plus = *magic == 0x20b;
    // The wider fields of PE32+ move the directories 16 bytes further.
    uint64_t directoryCountAt = optional + (pe32plus ? 108 : 92);
    uint64_t directories = optional + (pe32plus ? 112 : 96);
    auto directoryCount = r.Read<uint32_t>(directoryCountAt);
    // The CLI header is directory 14, so 15 entries of 8 bytes must fit in the optional header.
    if (!directoryCount || *directoryCount < 15 || directories + 15 * 8 > optional + *optionalSize)
        return Bad("no CLI header directory");

    uint64_t sectionTable = optional + *optionalSize;
    if (!r.Has(sectionTable, uint64_t(*sectionCount) * 40))
        return Bad("truncated section table");
    std::vector<Section> sections;
    for (uint16_t i = 0; i < *sectionCount; i++) {
        uint64_t at = sectionTable + uint64_t(i) * 40;
        // The table's bounds were tested as a whole above, so these four reads have a value.
        Section s { *r.Read<uint32_t>(at + 12), *r.Read<uint32_t>(at + 8), *r.Read<uint32_t>(at + 16), *r.Read<uint32_t>(at + 20) };
        if (s.rawSize > 0 && !r.Has(s.rawOffset, s.rawSize))
            return Bad("section " + std::to_string(i) + " extends past the end of the image");
        sections.push_back(s);
    }

    auto cliRva = r.Read<uint32_t>(directories + 14 * 8);
    auto cliSize = r.Read<uint32_t>(directories + 14 * 8 + 4);
    if (!cliRva || !*cliRva || *cliSize < 72)
        return Bad("no CLI header");
    // The full 72 bytes are located at once, so the reads from the CLI header below stay inside
    // the section.
    auto cli = FileOffset(sections, *cliRva, 72);
    if (!cli)
        return Bad("CLI header outside the image");
    auto metadataRva = r.Read<uint32_t>(*cli + 8);
    auto metadataSize = r.Read<uint32_t>(*cli + 12);
    if (!metadataRva || !*metadataSize)
        return Bad("no metadata");
    auto metadata = FileOffset(sections, *metadataRva, *metadataSize);
    if (!metadata)
        return Bad("metadata outside the image");
    for (uint64_t directory : { 16u, 24u }) {
        // Resources and strong name signature.
        uint32_t rva = *r.Read<uint32_t>(*cli + directory);
        uint32_t size = *r.Read<uint32_t>(*cli + directory + 4);
        // A zero address or size means that the entry is absent, which is allowed.
        if (rva && size && !FileOffset(sections, rva, size))
            return Bad("CLI data outside the image");
    }

    uint64_t root = *metadata;
    uint64_t rootEnd = root + *metadataSize;
    if (r.Read<uint32_t>(root) != uint32_t(0x424A5342))
        return Bad("no metadata signature");
    auto versionLength = r.Read<uint32_t>(root + 12);
    if (!versionLength || *versionLength > *metadataSize)
        return Bad("bad metadata version");
    // The version text is padded to four bytes: a length of 10 takes 12, and 12 stays 12.
    uint64_t at = root + 16 + ((uint64_t(*versionLength) + 3) & ~uint64_t(3));
    auto streamCount = r.Read<uint16_t>(at + 2);
    if (!streamCount || at + 4 > rootEnd)
        return Bad("truncated metadata root");
    at += 4;
    for (uint16_t i = 0; i < *streamCount; i++) {
        auto offset = r.Read<uint32_t>(at);
        auto size = r.Read<uint32_t>(at + 4);
        // The end of the entry is tested before `size` is used, and the sum is taken in 64 bits so
        // that it cannot wrap.
        if (!offset || at + 8 > rootEnd || uint64_t(*offset) + *size > *metadataSize)
            return Bad("metadata stream outside the metadata");
        at += 8;
        size_t nameLength = 0;
        while (true) {
            auto c = r.Read<uint8_t>(at + nameLength);
            // Allows 32 characters and the closing zero; the limit also ends the loop on a name
            // without one.
            if (!c || at + nameLength >= rootEnd || nameLength > 32)
                return Bad("bad metadata stream name");
            nameLength++;
            if (*c == 0)
                break;
        }
        // The length counts the zero: "#~" is 3 bytes and takes 4, "#Strings" is 9 and takes 12.
        at += (nameLength + 3) & ~size_t(3);
    }
    return {};
}

}
