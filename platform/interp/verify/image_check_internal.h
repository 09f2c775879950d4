#pragma once

// The parts of the assembly image check: the metadata as located by the PE and stream checks, the
// table schema, and the checks of rows, signatures and method bodies. Bridge internals.

#include "platform/interp/result.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace Interp::Internal::ImageCheck {

enum Table : uint8_t {
    kModule = 0x00, kTypeRef = 0x01, kTypeDef = 0x02, kFieldPtr = 0x03, kField = 0x04, kMethodPtr = 0x05,
    kMethodDef = 0x06, kParamPtr = 0x07, kParam = 0x08, kInterfaceImpl = 0x09, kMemberRef = 0x0A,
    kConstant = 0x0B, kCustomAttribute = 0x0C, kFieldMarshal = 0x0D, kDeclSecurity = 0x0E,
    kClassLayout = 0x0F, kFieldLayout = 0x10, kStandAloneSig = 0x11, kEventMap = 0x12, kEventPtr = 0x13,
    kEvent = 0x14, kPropertyMap = 0x15, kPropertyPtr = 0x16, kProperty = 0x17, kMethodSemantics = 0x18,
    kMethodImpl = 0x19, kModuleRef = 0x1A, kTypeSpec = 0x1B, kImplMap = 0x1C, kFieldRva = 0x1D,
    kEncLog = 0x1E, kEncMap = 0x1F, kAssembly = 0x20, kAssemblyProcessor = 0x21, kAssemblyOs = 0x22,
    kAssemblyRef = 0x23, kAssemblyRefProcessor = 0x24, kAssemblyRefOs = 0x25, kFile = 0x26,
    kExportedType = 0x27, kManifestResource = 0x28, kNestedClass = 0x29, kGenericParam = 0x2A,
    kMethodSpec = 0x2B, kGenericParamConstraint = 0x2C,
    kTableCount = 0x2D,
};

std::string TableName(Table table);

// Coded indexes: a tag in the low bits picks one of several tables.
enum class Coded : uint8_t {
    TypeDefOrRef, HasConstant, HasCustomAttribute, HasFieldMarshal, HasDeclSecurity, MemberRefParent,
    HasSemantics, MethodDefOrRef, MemberForwarded, Implementation, CustomAttributeType, ResolutionScope,
    TypeOrMethodDef,
};
// The tables of a coded index in tag order; kTableCount marks an unused tag.
std::span<Table const> CodedTables(Coded coded);
int CodedTagBits(Coded coded);

enum class ColumnKind : uint8_t { U16, U32, String, Guid, Blob, Index, List, Coded };
struct Column {
    ColumnKind kind;
    uint8_t target = 0; // the Table of Index and List, the Coded of Coded
};
std::span<Column const> TableColumns(Table table);

struct Section {
    uint32_t virtualAddress;
    uint32_t virtualSize;
    uint32_t rawSize;
    uint32_t rawOffset;
};

struct Heap {
    uint64_t offset = 0; // in the image
    uint32_t size = 0;
    bool present = false;
};

// A table cell decoded: a table index or list start, a coded index split in table and row, a heap
// index or a constant.
struct Reference {
    Table table;
    uint32_t row;
};

class Metadata {
public:
    std::span<std::byte const> image;
    std::vector<Section> sections;
    Heap strings, userStrings, blob, guid, tables;
    uint8_t heapSizes = 0;
    std::array<uint32_t, kTableCount> rows {};
    std::array<uint64_t, kTableCount> tableOffset {};
    std::array<uint32_t, kTableCount> rowSize {};
    // Column offsets and sizes within a row, per table.
    std::array<std::vector<std::pair<uint32_t, uint8_t>>, kTableCount> cells;

    template<typename T>
    std::optional<T> Read(uint64_t offset) const
    {
        if (offset > image.size() || sizeof(T) > image.size() - offset)
            return std::nullopt;
        T value;
        std::memcpy(&value, image.data() + offset, sizeof(T));
        return value;
    }
    uint8_t Byte(uint64_t offset) const { return uint8_t(image[offset]); }

    // The file offset of `size` bytes at `rva` when they lie in one section's raw data.
    std::optional<uint64_t> FileOffset(uint32_t rva, uint64_t size) const;
    // The raw bytes of the section holding `rva`, from `rva` to the section's end.
    std::optional<std::span<std::byte const>> SectionTail(uint32_t rva) const;

    // Cell `column` of row `row` (1-based) of a present table; the caller has bounds-checked row.
    uint32_t Cell(Table table, uint32_t row, size_t column) const;
    // A coded index cell split in table and row (row 0: null); none for an unused tag.
    std::optional<Reference> Decode(Coded coded, uint32_t value) const;
    // The bytes of blob `index`, when its length and bytes lie inside the heap.
    std::optional<std::span<uint8_t const>> Blob(uint32_t index) const;
    // The NUL-terminated string at `index` of the string heap (checked to lie inside it).
    std::string_view String(uint32_t index) const;
};

inline Error Bad(std::string what)
{
    return Error::Managed("System.BadImageFormatException", "invalid assembly image: " + what);
}

// The PE headers, sections, CLI header, metadata root, streams and the tables header; fills `metadata`.
Result<void> LocateMetadata(std::span<std::byte const> image, Metadata& metadata);
// The tables stream header: row counts, heap index sizes, cell layout and the tables' extent.
Result<void> LayOutTables(Metadata& metadata);
// Every cell of every row: heap indexes, table indexes, coded indexes, lists, required rows, sort
// orders and the chains that must not loop (base types, nesting, type reference scopes).
Result<void> CheckTables(Metadata const& metadata);
// Every signature blob the tables name, with generic arities checked where both sides are known.
Result<void> CheckSignatures(Metadata const& metadata);
// Every custom attribute's constructor and value blob, read against the constructor's signature.
Result<void> CheckCustomAttributes(Metadata const& metadata);
// Every method body: header, code, tokens and branch targets of the IL, exception clauses.
Result<void> CheckBodies(Metadata const& metadata);

// A compressed unsigned integer of a signature or blob length; none when malformed or truncated.
std::optional<uint32_t> ReadCompressed(std::span<uint8_t const> bytes, size_t& at);

}
