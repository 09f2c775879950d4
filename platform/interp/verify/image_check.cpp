/*
 * Finds the metadata in an assembly's raw bytes and refuses the image when a header, section or
 * stream points outside them. CheckImage drives the work: LocateMetadata fills one Metadata object
 * with sections and heap positions, and the checks of tables, signatures, custom attributes and
 * bodies then read that object in turn. FileOffset and SectionTail turn addresses into places in
 * the file, Cell and Decode read table rows, Blob and String read the heaps. These readers depend
 * on the bounds LocateMetadata sets, so it must succeed first.
 */
#include "platform/interp/verify/image_check.h"

#include "platform/interp/verify/image_check_internal.h"

#include <algorithm>
#include <string_view>

namespace Interp::Internal {

namespace ImageCheck {

// Picks the section by the larger of its two sizes, but the range must fit the raw bytes. With
// virtualSize 0x300 and rawSize 0x200, an address 0x250 into the section belongs to it yet yields
// none, as no file bytes back it.
std::optional<uint64_t> Metadata::FileOffset(uint32_t rva, uint64_t size) const
{
    for (Section const& s : sections) {
        uint64_t extent = std::max(s.virtualSize, s.rawSize);
        if (rva >= s.virtualAddress && uint64_t(rva) - s.virtualAddress < extent) {
            uint64_t delta = uint64_t(rva) - s.virtualAddress;
            if (delta + size > s.rawSize)
                return std::nullopt;
            return uint64_t(s.rawOffset) + delta;
        }
    }
    return std::nullopt;
}

// Returns everything up to the end of the section's raw bytes, for data whose length is known only
// once its header is read, such as a method body.
std::optional<std::span<std::byte const>> Metadata::SectionTail(uint32_t rva) const
{
    for (Section const& s : sections) {
        if (rva >= s.virtualAddress && uint64_t(rva) - s.virtualAddress < s.rawSize) {
            uint64_t delta = uint64_t(rva) - s.virtualAddress;
            return image.subspan(size_t(s.rawOffset + delta), size_t(s.rawSize - delta));
        }
    }
    return std::nullopt;
}

// Rows count from 1 and the reads are dereferenced untested, so the caller must pass a row from 1
// to the table's row count.
uint32_t Metadata::Cell(Table table, uint32_t row, size_t column) const
{
    auto [offset, size] = cells[table][column];
    uint64_t at = tableOffset[table] + uint64_t(row - 1) * rowSize[table] + offset;
    return size == 2 ? *Read<uint16_t>(at) : *Read<uint32_t>(at);
}

// The low bits pick the table and the rest is the row: with 2 tag bits, 0x0D gives tag 1 and row
// 3. The row is not compared with the table here, and row 0 comes back as it is, so callers must
// allow for it.
std::optional<Reference> Metadata::Decode(Coded coded, uint32_t value) const
{
    auto choices = CodedTables(coded);
    int bits = CodedTagBits(coded);
    uint32_t tag = value & ((1u << bits) - 1);
    if (tag >= choices.size() || choices[tag] == kTableCount)
        return std::nullopt;
    return Reference { choices[tag], value >> bits };
}

std::optional<std::span<uint8_t const>> Metadata::Blob(uint32_t index) const
{
    if (!blob.present || index >= blob.size)
        return std::nullopt;
    std::span<uint8_t const> heap(reinterpret_cast<uint8_t const*>(image.data() + blob.offset), blob.size);
    size_t at = index;
    auto length = ReadCompressed(heap, at);
    // ReadCompressed has moved `at` past the prefix but not past the heap, so the subtraction
    // cannot wrap.
    if (!length || *length > heap.size() - at)
        return std::nullopt;
    return heap.subspan(at, *length);
}

// Scans for the closing NUL. LocateMetadata makes sure that a non-empty heap ends in one, which
// stops the scan for an index inside the heap; the index itself is not tested here.
std::string_view Metadata::String(uint32_t index) const
{
    auto const* start = reinterpret_cast<char const*>(image.data() + strings.offset + index);
    return std::string_view(start, std::strlen(start));
}

// The top bits of the first byte choose a length of 1, 2 or 4 bytes, and the value follows with
// its high byte first: 0x81 0x02 gives 258. A first byte of 0xE0 or more fails. `at` moves only on
// success.
std::optional<uint32_t> ReadCompressed(std::span<uint8_t const> bytes, size_t& at)
{
    if (at >= bytes.size())
        return std::nullopt;
    uint8_t first = bytes[at];
    if ((first & 0x80) == 0) {
        at += 1;
        return first;
    }
    if ((first & 0xC0) == 0x80) {
        if (bytes.size() - at < 2)
            return std::nullopt;
        uint32_t value = (uint32_t(first & 0x3F) << 8) | bytes[at + 1];
        at += 2;
        return value;
    }
    if ((first & 0xE0) == 0xC0) {
        if (bytes.size() - at < 4)
            return std::nullopt;
        uint32_t value = (uint32_t(first & 0x1F) << 24) | (uint32_t(bytes[at + 1]) << 16) | (uint32_t(bytes[at + 2]) << 8) | bytes[at + 3];
        at += 4;
        return value;
    }
    return std::nullopt;
}

// Works inwards from the start of the file, as each header gives the place of the next. On failure
// `m` may be left partly filled.
Result<void> LocateMetadata(std::span<std::byte const> image, Metadata& m)
{
    m.image = image;
    // An empty optional never equals a value, so an image too short for the read fails here too.
    if (m.Read<uint16_t>(0) != uint16_t(0x5A4D))
        return Bad("no MZ header");
    auto peOffset = m.Read<uint32_t>(0x3C);
    if (!peOffset || m.Read<uint32_t>(*peOffset) != uint32_t(0x00004550))
        return Bad("no PE header");
    uint64_t coff = uint64_t(*peOffset) + 4;
    auto sectionCount = m.Read<uint16_t>(coff + 2);
    auto optionalSize = m.Read<uint16_t>(coff + 16);
    if (!sectionCount || !optionalSize)
        return Bad("truncated COFF header");
    if (*sectionCount == 0 || *sectionCount > 96)
        return Bad("bad section count");
    uint64_t optional = coff + 20;
    auto magic = m.Read<uint16_t>(optional);
    if (!magic || (*magic != 0x10b && *magic != 0x20b))
        return Bad("unknown optional header");
    // The wider fields of the 64-bit form push both positions back by 16 bytes.
    bool pe32plus = *magic == 0x20b;
    uint64_t directoryCountAt = optional + (pe32plus ? 108 : 92);
    uint64_t directories = optional + (pe32plus ? 112 : 96);
    auto directoryCount = m.Read<uint32_t>(directoryCountAt);
    // The CLI header is entry 14, so 15 entries of 8 bytes must exist. In the 32-bit form the
    // optional header must then hold at least 96 + 120 = 216 bytes.
    if (!directoryCount || *directoryCount < 15 || directories + 15 * 8 > optional + *optionalSize)
        return Bad("no CLI header directory");

    uint64_t sectionTable = optional + *optionalSize;
    // Reading the table's last byte proves that the whole table is in the image. The 15
    // directories lie before it, so the untested dereferences of both below always find a value.
    if (!m.Read<uint8_t>(sectionTable + uint64_t(*sectionCount) * 40 - 1))
        return Bad("truncated section table");
    for (uint16_t i = 0; i < *sectionCount; i++) {
        uint64_t at = sectionTable + uint64_t(i) * 40;
        Section s { *m.Read<uint32_t>(at + 12), *m.Read<uint32_t>(at + 8), *m.Read<uint32_t>(at + 16), *m.Read<uint32_t>(at + 20) };
        // Compares and then subtracts, because a 32-bit sum could wrap: 0xFFFFFF00 + 0x200 would
        // come out as 0x100.
        if (s.rawSize > 0 && (s.rawOffset > image.size() || s.rawSize > image.size() - s.rawOffset))
            return Bad("section " + std::to_string(i) + " extends past the end of the image");
        m.sections.push_back(s);
    }
    // Mono maps sections by their virtual address; overlapping ones would make two views of a byte.
    std::vector<Section> byAddress = m.sections;
    // Once sorted, comparing neighbours finds any overlap. Only the copy is sorted, so m.sections
    // keeps the file's order.
    std::sort(byAddress.begin(), byAddress.end(), [](Section const& a, Section const& b) { return a.virtualAddress < b.virtualAddress; });
    for (size_t i = 1; i < byAddress.size(); i++) {
        Section const& before = byAddress[i - 1];
        // Sections may touch: one that ends at 0x3000 can be followed by one that starts there.
        if (uint64_t(before.virtualAddress) + std::max(before.virtualSize, before.rawSize) > byAddress[i].virtualAddress)
            return Bad("overlapping sections");
    }

    // Directories Mono may follow: exports, imports, resources, exceptions, relocations, debug
    // data, the import address table. The certificate directory holds a file offset.
    for (uint64_t index : { 0u, 1u, 2u, 3u, 5u, 6u, 12u }) {
        uint32_t rva = *m.Read<uint32_t>(directories + index * 8);
        uint32_t size = *m.Read<uint32_t>(directories + index * 8 + 4);
        // Only an entry with both values 0 counts as absent. An address with size 0 must still
        // fall in a section.
        if ((rva || size) && !m.FileOffset(rva, size))
            return Bad("PE data directory " + std::to_string(index) + " outside the image");
    }
    uint32_t certificate = *m.Read<uint32_t>(directories + 4 * 8);
    uint32_t certificateSize = *m.Read<uint32_t>(directories + 4 * 8 + 4);
    if (certificateSize && (certificate > image.size() || certificateSize > image.size() - certificate))
        return Bad("certificate table outside the image");
    // Debug directory entries point at their data by file offset and by address; Mono reads them
    // to find the symbols.
    if (uint32_t debugSize = *m.Read<uint32_t>(directories + 6 * 8 + 4)) {
        // The directory loop has already mapped entry 6 with this size, so the offset exists.
        uint64_t debug = *m.FileOffset(*m.Read<uint32_t>(directories + 6 * 8), debugSize);
        // A remainder shorter than an entry is not read: 60 bytes give two entries and leave 4.
        for (uint64_t entry = debug; entry + 28 <= debug + debugSize; entry += 28) {
            uint32_t dataSize = *m.Read<uint32_t>(entry + 16);
            uint32_t dataRva = *m.Read<uint32_t>(entry + 20);
            uint32_t dataOffset = *m.Read<uint32_t>(entry + 24);
            if (dataSize && (dataOffset > image.size() || dataSize > image.size() - dataOffset))
                return Bad("debug data outside the image");
            if (dataRva && !m.FileOffset(dataRva, dataSize))
                return Bad("debug data outside the image");
        }
    }

    auto cliRva = m.Read<uint32_t>(directories + 14 * 8);
    auto cliSize = m.Read<uint32_t>(directories + 14 * 8 + 4);
    if (!cliRva || !*cliRva || *cliSize < 72)
        return Bad("no CLI header");
    // Mapping all 72 bytes at once covers each read from `cli` below, the last of which ends at 64
    // + 8.
    auto cli = m.FileOffset(*cliRva, 72);
    if (!cli)
        return Bad("CLI header outside the image");
    auto metadataRva = m.Read<uint32_t>(*cli + 8);
    auto metadataSize = m.Read<uint32_t>(*cli + 12);
    if (!metadataRva || !*metadataSize)
        return Bad("no metadata");
    auto metadata = m.FileOffset(*metadataRva, *metadataSize);
    if (!metadata)
        return Bad("metadata outside the image");
    for (uint64_t directory : { 24u, 32u, 40u, 48u, 56u, 64u }) {
        // Resources, strong name signature, code manager table, vtable fixups, export address
        // table jumps and the managed native header.
        uint32_t rva = *m.Read<uint32_t>(*cli + directory);
        uint32_t size = *m.Read<uint32_t>(*cli + directory + 4);
        // Here a zero in either value means absent, unlike in the PE directories above.
        if (rva && size && !m.FileOffset(rva, size))
            return Bad("CLI data outside the image");
    }

    uint64_t root = *metadata;
    uint64_t rootEnd = root + *metadataSize;
    if (m.Read<uint32_t>(root) != uint32_t(0x424A5342))
        return Bad("no metadata signature");
    auto versionLength = m.Read<uint32_t>(root + 12);
    if (!versionLength || *versionLength > 255 || root + 16 + *versionLength > rootEnd)
        return Bad("bad metadata version");
    // The version text is padded to 4 bytes, so a length of 10 moves on by 12.
    uint64_t at = root + 16 + ((uint64_t(*versionLength) + 3) & ~uint64_t(3));
    auto streamCount = m.Read<uint16_t>(at + 2);
    // A read can succeed inside the image and still be past the metadata, so positions are held
    // against rootEnd as well.
    if (!streamCount || at + 4 > rootEnd)
        return Bad("truncated metadata root");
    at += 4;
    for (uint16_t i = 0; i < *streamCount; i++) {
        auto offset = m.Read<uint32_t>(at);
        auto size = m.Read<uint32_t>(at + 4);
        // The test against rootEnd comes before `*size` because it proves that the size was read.
        if (!offset || at + 8 > rootEnd || uint64_t(*offset) + *size > *metadataSize)
            return Bad("metadata stream outside the metadata");
        at += 8;
        std::string name;
        while (true) {
            auto c = m.Read<uint8_t>(at + name.size());
            if (!c || at + name.size() >= rootEnd || name.size() > 32)
                return Bad("bad metadata stream name");
            if (*c == 0)
                break;
            name += char(*c);
        }
        // The name is padded together with its NUL: "#~" takes 4 bytes and "#Strings" takes 12.
        at += (name.size() + 1 + 3) & ~size_t(3);
        Heap* heap = name == "#~" ? &m.tables
            : name == "#Strings"  ? &m.strings
            : name == "#US"       ? &m.userStrings
            : name == "#Blob"     ? &m.blob
            : name == "#GUID"     ? &m.guid
                                  : nullptr;
        // "#-" (uncompressed tables, edit and continue) and "#Pdb" are not written for a hot assembly.
        if (!heap)
            return Bad("unknown metadata stream " + std::string(name));
        if (heap->present)
            return Bad("metadata stream " + name + " given twice");
        *heap = Heap { root + *offset, *size, true };
    }
    if (!m.tables.present)
        return Bad("no metadata tables");
    // The first NUL makes index 0 the empty string, and the last one ends the scan in String.
    if (m.strings.present && m.strings.size > 0
        && (m.Byte(m.strings.offset) != 0 || m.Byte(m.strings.offset + m.strings.size - 1) != 0))
        return Bad("string heap not bounded by NULs");
    if (m.blob.present && m.blob.size > 0 && m.Byte(m.blob.offset) != 0)
        return Bad("blob heap does not start with the empty blob");
    if (m.userStrings.present && m.userStrings.size > 0 && m.Byte(m.userStrings.offset) != 0)
        return Bad("user string heap does not start with the empty string");
    return LayOutTables(m);
}

}

// The order matters. Each check leans on what the earlier ones proved, and TRY stops at the first
// failure; CheckCustomAttributes, for one, dereferences the results of Decode without a test.
Result<void> CheckImage(std::span<std::byte const> image)
{
    ImageCheck::Metadata metadata;
    TRY(ImageCheck::LocateMetadata(image, metadata));
    TRY(ImageCheck::CheckTables(metadata));
    TRY(ImageCheck::CheckSignatures(metadata));
    TRY(ImageCheck::CheckCustomAttributes(metadata));
    return ImageCheck::CheckBodies(metadata);
}

}
