/*
 * Describes the columns of the metadata tables as constant data and uses it in two steps.
 * LayOutTables turns the header of the tables stream into row counts, cell offsets and table
 * positions; CheckTables then reads cells through those results and refuses rows that contradict
 * one another. Both work on one shared Metadata, so LayOutTables has to succeed first. Within
 * CheckTables an opening pass bounds the references in the cells, and the later passes on sorting,
 * inheritance, flags and generics use them as indexes. The first contradiction found ends the run
 * with an error.
 */
#include "platform/interp/verify/image_check_internal.h"

#include <algorithm>

namespace Interp::Internal::ImageCheck {

namespace {

constexpr Table kUnused = kTableCount;

// In these lists a table's position is its tag in the low bits of a coded index, so the order is
// part of the format. With 2 tag bits here, the value 0x0D is tag 1 and row 3: TypeRef row 3.
constexpr Table kTypeDefOrRef[] = { kTypeDef, kTypeRef, kTypeSpec };
constexpr Table kHasConstant[] = { kField, kParam, kProperty };
// 22 entries need 5 tag bits, which leaves 11 bits for the row in a 2-byte index.
// GenericParamConstraint precedes MethodSpec here although its table number is higher.
constexpr Table kHasCustomAttribute[] = { kMethodDef, kField, kTypeRef, kTypeDef, kParam, kInterfaceImpl, kMemberRef,
    kModule, kDeclSecurity, kProperty, kEvent, kStandAloneSig, kModuleRef, kTypeSpec, kAssembly, kAssemblyRef, kFile,
    kExportedType, kManifestResource, kGenericParam, kGenericParamConstraint, kMethodSpec };
constexpr Table kHasFieldMarshal[] = { kField, kParam };
constexpr Table kHasDeclSecurity[] = { kTypeDef, kMethodDef, kAssembly };
constexpr Table kMemberRefParent[] = { kTypeDef, kTypeRef, kModuleRef, kMethodDef, kTypeSpec };
constexpr Table kHasSemantics[] = { kEvent, kProperty };
constexpr Table kMethodDefOrRef[] = { kMethodDef, kMemberRef };
constexpr Table kMemberForwarded[] = { kField, kMethodDef };
constexpr Table kImplementation[] = { kFile, kAssemblyRef, kExportedType };
// The unused slots keep MethodDef at tag 2 and MemberRef at tag 3 and bring the count to five, so
// CodedTagBits returns 3. The two real entries alone would give 1 bit and split the values
// wrongly.
constexpr Table kCustomAttributeType[] = { kUnused, kUnused, kMethodDef, kMemberRef, kUnused };
constexpr Table kResolutionScope[] = { kModule, kModuleRef, kAssemblyRef, kTypeRef };
constexpr Table kTypeOrMethodDef[] = { kTypeDef, kMethodDef };

constexpr Column U16 { ColumnKind::U16 };
constexpr Column U32 { ColumnKind::U32 };
constexpr Column Str { ColumnKind::String };
constexpr Column Guid { ColumnKind::Guid };
constexpr Column Blob { ColumnKind::Blob };
constexpr Column Idx(Table t) { return { ColumnKind::Index, t }; }
// Names the first row of a run that ends where the next row's run begins. It is stored as wide as
// an Index but may also be one past the last row, for an empty run.
constexpr Column List(Table t) { return { ColumnKind::List, t }; }
// Here target holds a Coded value instead of a Table, so the kind has to be looked at before
// target is used.
constexpr Column Code(Coded c) { return { ColumnKind::Coded, uint8_t(c) }; }

// Column order as in the tables stream; Constant's type byte and its padding byte read as one U16.
constexpr Column kModuleColumns[] = { U16, Str, Guid, Guid, Guid };
constexpr Column kTypeRefColumns[] = { Code(Coded::ResolutionScope), Str, Str };
// The checks below address cells by position in these arrays: in TypeDef 0 is the flags and 3 the
// base type, in MethodDef 2 is the flags with the platform invoke bit. Moving a column means
// changing those numbers as well.
constexpr Column kTypeDefColumns[] = { U32, Str, Str, Code(Coded::TypeDefOrRef), List(kField), List(kMethodDef) };
constexpr Column kFieldPtrColumns[] = { Idx(kField) };
constexpr Column kFieldColumns[] = { U16, Str, Blob };
constexpr Column kMethodPtrColumns[] = { Idx(kMethodDef) };
constexpr Column kMethodDefColumns[] = { U32, U16, U16, Str, Blob, List(kParam) };
constexpr Column kParamPtrColumns[] = { Idx(kParam) };
constexpr Column kParamColumns[] = { U16, U16, Str };
constexpr Column kInterfaceImplColumns[] = { Idx(kTypeDef), Code(Coded::TypeDefOrRef) };
constexpr Column kMemberRefColumns[] = { Code(Coded::MemberRefParent), Str, Blob };
constexpr Column kConstantColumns[] = { U16, Code(Coded::HasConstant), Blob };
constexpr Column kCustomAttributeColumns[] = { Code(Coded::HasCustomAttribute), Code(Coded::CustomAttributeType), Blob };
constexpr Column kFieldMarshalColumns[] = { Code(Coded::HasFieldMarshal), Blob };
constexpr Column kDeclSecurityColumns[] = { U16, Code(Coded::HasDeclSecurity), Blob };
constexpr Column kClassLayoutColumns[] = { U16, U32, Idx(kTypeDef) };
constexpr Column kFieldLayoutColumns[] = { U32, Idx(kField) };
constexpr Column kStandAloneSigColumns[] = { Blob };
constexpr Column kEventMapColumns[] = { Idx(kTypeDef), List(kEvent) };
constexpr Column kEventPtrColumns[] = { Idx(kEvent) };
constexpr Column kEventColumns[] = { U16, Str, Code(Coded::TypeDefOrRef) };
constexpr Column kPropertyMapColumns[] = { Idx(kTypeDef), List(kProperty) };
constexpr Column kPropertyPtrColumns[] = { Idx(kProperty) };
constexpr Column kPropertyColumns[] = { U16, Str, Blob };
constexpr Column kMethodSemanticsColumns[] = { U16, Idx(kMethodDef), Code(Coded::HasSemantics) };
constexpr Column kMethodImplColumns[] = { Idx(kTypeDef), Code(Coded::MethodDefOrRef), Code(Coded::MethodDefOrRef) };
constexpr Column kModuleRefColumns[] = { Str };
constexpr Column kTypeSpecColumns[] = { Blob };
constexpr Column kImplMapColumns[] = { U16, Code(Coded::MemberForwarded), Str, Idx(kModuleRef) };
constexpr Column kFieldRvaColumns[] = { U32, Idx(kField) };
constexpr Column kEncLogColumns[] = { U32, U32 };
constexpr Column kEncMapColumns[] = { U32 };
constexpr Column kAssemblyColumns[] = { U32, U16, U16, U16, U16, U32, Blob, Str, Str };
constexpr Column kAssemblyProcessorColumns[] = { U32 };
constexpr Column kAssemblyOsColumns[] = { U32, U32, U32 };
constexpr Column kAssemblyRefColumns[] = { U16, U16, U16, U16, U32, Blob, Str, Str, Blob };
constexpr Column kAssemblyRefProcessorColumns[] = { U32, Idx(kAssemblyRef) };
constexpr Column kAssemblyRefOsColumns[] = { U32, U32, U32, Idx(kAssemblyRef) };
constexpr Column kFileColumns[] = { U32, Str, Blob };
constexpr Column kExportedTypeColumns[] = { U32, U32, Str, Str, Code(Coded::Implementation) };
constexpr Column kManifestResourceColumns[] = { U32, U32, Str, Code(Coded::Implementation) };
constexpr Column kNestedClassColumns[] = { Idx(kTypeDef), Idx(kTypeDef) };
constexpr Column kGenericParamColumns[] = { U16, U16, Code(Coded::TypeOrMethodDef), Str };
constexpr Column kMethodSpecColumns[] = { Code(Coded::MethodDefOrRef), Blob };
constexpr Column kGenericParamConstraintColumns[] = { Idx(kGenericParam), Code(Coded::TypeDefOrRef) };

// Indexed by table number, in the same order as the names in TableName. A misplaced entry would
// give its table a wrong row size and shift the tables stored after it.
constexpr std::span<Column const> kSchema[kTableCount] = {
    kModuleColumns, kTypeRefColumns, kTypeDefColumns, kFieldPtrColumns, kFieldColumns, kMethodPtrColumns,
    kMethodDefColumns, kParamPtrColumns, kParamColumns, kInterfaceImplColumns, kMemberRefColumns, kConstantColumns,
    kCustomAttributeColumns, kFieldMarshalColumns, kDeclSecurityColumns, kClassLayoutColumns, kFieldLayoutColumns,
    kStandAloneSigColumns, kEventMapColumns, kEventPtrColumns, kEventColumns, kPropertyMapColumns, kPropertyPtrColumns,
    kPropertyColumns, kMethodSemanticsColumns, kMethodImplColumns, kModuleRefColumns, kTypeSpecColumns, kImplMapColumns,
    kFieldRvaColumns, kEncLogColumns, kEncMapColumns, kAssemblyColumns, kAssemblyProcessorColumns, kAssemblyOsColumns,
    kAssemblyRefColumns, kAssemblyRefProcessorColumns, kAssemblyRefOsColumns, kFileColumns, kExportedTypeColumns,
    kManifestResourceColumns, kNestedClassColumns, kGenericParamColumns, kMethodSpecColumns, kGenericParamConstraintColumns,
};

// Row limits: the table indexes and coded indexes of a row are at most 4 bytes, and a hot assembly
// with more than 2^24 rows in a table does not fit the 24-bit row of a token.
constexpr uint32_t kMaxRows = 0xFFFFFF;

// Width in bytes of a coded index: 2 while the largest table it can name fits in the bits left
// beside the tag, otherwise 4. TypeDefOrRef has 2 tag bits, so 16383 rows give 2 bytes and 16384
// give 4.
uint8_t CodedSize(Metadata const& m, Coded coded, bool skipLate)
{
    uint32_t most = 0;
    for (Table t : CodedTables(coded)) {
        // Some readers leave the two newest tables out of the widest custom attribute parent.
        if (t == kUnused || (skipLate && (t == kGenericParamConstraint || t == kMethodSpec)))
            continue;
        most = std::max(most, m.rows[t]);
    }
    return most < (1u << (16 - CodedTagBits(coded))) ? 2 : 4;
}

std::string Where(Table t, uint32_t row)
{
    return TableName(t) + " row " + std::to_string(row);
}

// Null is allowed in: a type's base type, a resource's implementation (this file), a custom
// attribute is never null; everything else names a row.
bool MayBeNull(Table table, size_t column)
{
    return (table == kTypeDef && column == 3) || (table == kManifestResource && column == 3);
}

// Tables that readers search by binary search on their first (key) column.
struct SortKey {
    Table table;
    // Zero-based position of the key, which need not come first in the row: 2 for ClassLayout, 1
    // for Constant.
    size_t column;
    bool coded;
};
// Later checks lean on this order: equal owners lie side by side, so doubled map rows and the
// numbering of generic parameters are found by looking one row back.
constexpr SortKey kSorted[] = {
    { kInterfaceImpl, 0, false }, { kConstant, 1, true }, { kCustomAttribute, 0, true }, { kFieldMarshal, 0, true },
    { kDeclSecurity, 1, true }, { kClassLayout, 2, false }, { kFieldLayout, 1, false }, { kMethodSemantics, 2, true },
    { kMethodImpl, 0, false }, { kImplMap, 1, true }, { kFieldRva, 1, false }, { kNestedClass, 0, false },
    { kGenericParam, 2, true }, { kGenericParamConstraint, 0, false }, { kEventMap, 0, false }, { kPropertyMap, 0, false },
};

// The key of a sorted table's row: coded indexes compare by their raw value, which orders by row
// and then tag, as the writers sort them.
uint64_t SortValue(Metadata const& m, SortKey key, uint32_t row)
{
    uint32_t value = m.Cell(key.table, row, key.column);
    if (!key.coded)
        return value;
    auto const& column = kSchema[key.table][key.column];
    int bits = CodedTagBits(Coded(column.target));
    // The tag takes the low 8 bits, enough for the 5 bits of the widest list, and the row goes
    // above. A Constant parent of 0x0D is row 3 with tag 1 and gives 0x301; 0x10 is row 4 with tag
    // 0, gives 0x400 and sorts later.
    return (uint64_t(value >> bits) << 8) | (value & ((1u << bits) - 1));
}

// Follows `next` from every row; a chain longer than the table loops.
template<typename Next>
Result<void> CheckNoLoops(Metadata const& m, Table table, std::string const& what, Next next)
{
    // Rows count from 1, hence the extra slot. The result of next indexes this vector unchecked,
    // so it has to be 0 or a row of this table.
    std::vector<uint8_t> state(m.rows[table] + 1, 0); // 0 unseen, 1 on the current chain, 2 done
    for (uint32_t start = 1; start <= m.rows[table]; start++) {
        std::vector<uint32_t> chain;
        uint32_t row = start;
        // The walk ends at 0, at a row finished by an earlier start, or at a row of this very
        // chain. A row is marked only once, so the time stays linear in the table.
        while (row != 0 && state[row] == 0) {
            state[row] = 1;
            chain.push_back(row);
            row = next(row);
        }
        // Only a row still marked 1 closes a loop. With 1 to 2, 2 to 3 and 3 to 2, the walk from
        // row 1 comes back to row 2 and reports it. A row marked 2 is merely shared, as when two
        // types have one base.
        if (row != 0 && state[row] == 1)
            return Bad(what + " loops at " + Where(table, row));
        for (uint32_t done : chain)
            state[done] = 2;
    }
    return {};
}

// The TypeDef row a TypeDefOrRef names, following a generic instantiation to its type; 0 otherwise.
uint32_t LocalType(Metadata const& m, uint32_t codedValue)
{
    auto ref = m.Decode(Coded::TypeDefOrRef, codedValue);
    if (!ref || ref->row == 0)
        return 0;
    if (ref->table == kTypeDef)
        return ref->row;
    if (ref->table != kTypeSpec || ref->row > m.rows[kTypeSpec])
        return 0;
    auto blob = m.Blob(m.Cell(kTypeSpec, ref->row, 0));
    // 0x15 opens a generic instantiation, the byte after it is passed over and the type token
    // starts at offset 2, hence at least 3 bytes.
    if (!blob || blob->size() < 3 || (*blob)[0] != 0x15)
        return 0;
    size_t at = 2;
    auto token = ReadCompressed(*blob, at);
    // The token sits inside a blob, which the pass over the columns does not look into, so its row
    // is bounded here; callers use it as an index. Tag 0 is TypeDef: a token of 0x0C gives row 3,
    // while 0x0D names a TypeRef and gives 0.
    if (!token || (*token & 3) != 0 || (*token >> 2) > m.rows[kTypeDef])
        return 0;
    return *token >> 2;
}

}

std::string TableName(Table t)
{
    // The position is the table number and no range is tested, so t has to be below kTableCount;
    // kUnused has no name here.
    static constexpr char const* kNames[kTableCount] = { "Module", "TypeRef", "TypeDef", "FieldPtr", "Field",
        "MethodPtr", "MethodDef", "ParamPtr", "Param", "InterfaceImpl", "MemberRef", "Constant", "CustomAttribute",
        "FieldMarshal", "DeclSecurity", "ClassLayout", "FieldLayout", "StandAloneSig", "EventMap", "EventPtr", "Event",
        "PropertyMap", "PropertyPtr", "Property", "MethodSemantics", "MethodImpl", "ModuleRef", "TypeSpec", "ImplMap",
        "FieldRVA", "EncLog", "EncMap", "Assembly", "AssemblyProcessor", "AssemblyOS", "AssemblyRef",
        "AssemblyRefProcessor", "AssemblyRefOS", "File", "ExportedType", "ManifestResource", "NestedClass",
        "GenericParam", "MethodSpec", "GenericParamConstraint" };
    return kNames[t];
}

std::span<Table const> CodedTables(Coded coded)
{
    switch (coded) {
    case Coded::TypeDefOrRef: return kTypeDefOrRef;
    case Coded::HasConstant: return kHasConstant;
    case Coded::HasCustomAttribute: return kHasCustomAttribute;
    case Coded::HasFieldMarshal: return kHasFieldMarshal;
    case Coded::HasDeclSecurity: return kHasDeclSecurity;
    case Coded::MemberRefParent: return kMemberRefParent;
    case Coded::HasSemantics: return kHasSemantics;
    case Coded::MethodDefOrRef: return kMethodDefOrRef;
    case Coded::MemberForwarded: return kMemberForwarded;
    case Coded::Implementation: return kImplementation;
    case Coded::CustomAttributeType: return kCustomAttributeType;
    case Coded::ResolutionScope: return kResolutionScope;
    case Coded::TypeOrMethodDef: return kTypeOrMethodDef;
    }
    return {};
}

// The fewest bits that tell the list's entries apart, unused slots included: 2 entries need 1 bit,
// 3 need 2, 5 need 3.
int CodedTagBits(Coded coded)
{
    size_t count = CodedTables(coded).size();
    int bits = 0;
    while ((size_t(1) << bits) < count)
        bits++;
    return bits;
}

std::span<Column const> TableColumns(Table table)
{
    return kSchema[table];
}

// Expects a fresh Metadata: row counts are written only for tables present in the header, so the
// others have to be 0 beforehand, and cells are appended, so a second call would double them. Two
// passes are needed because the width of an index depends on the row count of a table that may
// come later.
Result<void> LayOutTables(Metadata& m)
{
    Heap const& t = m.tables;
    // The fixed part of the header is 24 bytes; the reads at offsets 4, 6 and 8 stay inside it, so
    // this test comes first.
    if (t.size < 24)
        return Bad("truncated tables header");
    uint8_t major = m.Byte(t.offset + 4);
    m.heapSizes = m.Byte(t.offset + 6);
    if (major != 2)
        return Bad("unknown tables version");
    // Bits 0x01, 0x02 and 0x04 make string, GUID and blob indexes 4 bytes wide; the width
    // calculation below knows no other bit.
    if (m.heapSizes & ~uint8_t(0x07))
        return Bad("unknown heap size flags");
    uint64_t valid = *m.Read<uint64_t>(t.offset + 8);
    // The row size of a table beyond the schema is unknown, so nothing stored after it could be
    // located.
    if (valid >> kTableCount)
        return Bad("unknown metadata tables");
    // Edit-and-continue logs and the pointer tables belong to unoptimised metadata ("#-"), which a
    // hot assembly never has; readers treat their presence as a different layout.
    for (Table indirect : { kFieldPtr, kMethodPtr, kParamPtr, kEventPtr, kPropertyPtr, kEncLog, kEncMap }) {
        if (valid & (uint64_t(1) << indirect))
            return Bad("unexpected table " + TableName(indirect));
    }
    uint64_t at = t.offset + 24;
    uint64_t end = t.offset + t.size;
    for (int i = 0; i < kTableCount; i++) {
        if (!(valid & (uint64_t(1) << i)))
            continue;
        // Counts are packed: an absent table has no entry, so position depends on the bits before
        // it.
        if (at + 4 > end)
            return Bad("truncated table row counts");
        m.rows[size_t(i)] = *m.Read<uint32_t>(at);
        at += 4;
        // A table marked present must have rows. The upper limit also keeps the later rows + 1
        // from wrapping in 32 bits.
        if (m.rows[size_t(i)] == 0 || m.rows[size_t(i)] > kMaxRows)
            return Bad("bad row count of " + TableName(Table(i)));
    }
    // All row counts are known from here on. Absent tables pass through too: they get column
    // widths but take up no bytes.
    for (int i = 0; i < kTableCount; i++) {
        auto table = Table(i);
        uint32_t offset = 0;
        for (Column const& column : kSchema[i]) {
            uint8_t size = 0;
            switch (column.kind) {
            case ColumnKind::U16: size = 2; break;
            case ColumnKind::U32: size = 4; break;
            case ColumnKind::String: size = (m.heapSizes & 0x01) ? 4 : 2; break;
            case ColumnKind::Guid: size = (m.heapSizes & 0x02) ? 4 : 2; break;
            case ColumnKind::Blob: size = (m.heapSizes & 0x04) ? 4 : 2; break;
            case ColumnKind::Index:
            case ColumnKind::List: size = m.rows[column.target] < 0x10000 ? 2 : 4; break;
            case ColumnKind::Coded: {
                size = CodedSize(m, Coded(column.target), false);
                // The answers differ only when GenericParamConstraint or MethodSpec alone crosses
                // the limit, say 2048 MethodSpec rows with fewer than 2048 in the other parent
                // tables. Readers would then disagree on the row size.
                if (size != CodedSize(m, Coded(column.target), true))
                    return Bad("ambiguous coded index size in " + TableName(table));
                break;
            }
            }
            // Stored in column order as offset and width. ClassLayout with fewer than 65536
            // TypeDef rows becomes (0, 2), (2, 4), (6, 2) and a row size of 8.
            m.cells[size_t(i)].emplace_back(offset, size);
            offset += size;
        }
        m.rowSize[size_t(i)] = offset;
        m.tableOffset[size_t(i)] = at;
        uint64_t bytes = uint64_t(m.rows[size_t(i)]) * offset;
        // at never passes end, so the subtraction cannot wrap; the 64-bit product cannot either,
        // given the row limit.
        if (bytes > end - at)
            return Bad("table " + TableName(table) + " extends past the tables stream");
        at += bytes;
    }
    return {};
}

// The first loop holds each cell against its column kind. What follows takes those bounds for
// granted when it dereferences Decode or uses a row as an index, so a check that does the same
// belongs after that loop.
Result<void> CheckTables(Metadata const& m)
{
    if (m.rows[kModule] != 1)
        return Bad("not exactly one Module row");
    if (m.rows[kAssembly] > 1)
        return Bad("more than one Assembly row");
    if (m.rows[kTypeDef] == 0)
        return Bad("no TypeDef rows");
    // GUID indexes count 16-byte entries from 1: a heap of 32 bytes allows 0 to 2, and without a
    // heap only 0 remains.
    uint32_t guids = m.guid.present ? m.guid.size / 16 : 0;

    for (int i = 0; i < kTableCount; i++) {
        auto table = Table(i);
        auto columns = kSchema[i];
        for (uint32_t row = 1; row <= m.rows[size_t(i)]; row++) {
            for (size_t c = 0; c < columns.size(); c++) {
                Column const& column = columns[c];
                uint32_t value = m.Cell(table, row, c);
                switch (column.kind) {
                case ColumnKind::U16:
                case ColumnKind::U32:
                    break;
                case ColumnKind::String:
                    if (value != 0 && (!m.strings.present || value >= m.strings.size))
                        return Bad("string index outside the heap in " + Where(table, row));
                    break;
                case ColumnKind::Guid:
                    if (value > guids)
                        return Bad("GUID index outside the heap in " + Where(table, row));
                    break;
                case ColumnKind::Blob:
                    if (value != 0 && !m.Blob(value))
                        return Bad("blob outside the heap in " + Where(table, row));
                    break;
                case ColumnKind::Index:
                    if (value == 0 || value > m.rows[column.target])
                        return Bad("bad " + TableName(Table(column.target)) + " index in " + Where(table, row));
                    break;
                case ColumnKind::List: {
                    // One past the last row is allowed. With 5 fields and lists starting at 1, 4
                    // and 4, the first type owns fields 1 to 3, the second none, the third 4 and
                    // 5; a fourth type without fields would hold 6.
                    if (value == 0 || value > m.rows[column.target] + 1)
                        return Bad("bad " + TableName(Table(column.target)) + " list in " + Where(table, row));
                    // A run's length is the next start minus its own, which a decreasing start
                    // would make negative.
                    if (row > 1 && value < m.Cell(table, row - 1, c))
                        return Bad("decreasing " + TableName(Table(column.target)) + " list in " + Where(table, row));
                    break;
                }
                case ColumnKind::Coded: {
                    // For a base type the value 0 passes, but 1 decodes to tag 1 with row 0 and is
                    // refused, because the value itself is not 0.
                    auto ref = m.Decode(Coded(column.target), value);
                    if (!ref)
                        return Bad("bad coded index tag in " + Where(table, row));
                    // A null reference is the value 0 itself, which readers test before decoding.
                    if (ref->row == 0 ? value != 0 || !MayBeNull(table, c) : ref->row > m.rows[ref->table])
                        return Bad("bad " + TableName(ref->table) + " reference in " + Where(table, row));
                    break;
                }
                }
            }
        }
    }

    // String cells that are read as names are also checked for a terminating NUL inside the heap:
    // the heap ends in a NUL (LocateMetadata), so every index inside it is terminated.
    for (SortKey key : kSorted) {
        // Comparing neighbours settles the whole order. Equal keys pass, since one parent may have
        // several custom attributes.
        for (uint32_t row = 2; row <= m.rows[key.table]; row++) {
            if (SortValue(m, key, row) < SortValue(m, key, row - 1))
                return Bad(TableName(key.table) + " is not sorted");
        }
    }

    // Types and what hangs from them.
    TRY(CheckNoLoops(m, kTypeDef, "the base type chain", [&](uint32_t row) { return LocalType(m, m.Cell(kTypeDef, row, 3)); }));
    // Maps a nested type to the type around it, 0 meaning not nested. The first loop has refused
    // an outer row of 0, so a nonzero slot proves the type was already seen.
    std::vector<uint32_t> enclosing(m.rows[kTypeDef] + 1, 0);
    for (uint32_t row = 1; row <= m.rows[kNestedClass]; row++) {
        uint32_t nested = m.Cell(kNestedClass, row, 0);
        uint32_t outer = m.Cell(kNestedClass, row, 1);
        if (enclosing[nested] != 0)
            return Bad("a type nested twice in " + Where(kNestedClass, row));
        enclosing[nested] = outer;
    }
    TRY(CheckNoLoops(m, kTypeDef, "the nesting of types", [&](uint32_t row) { return enclosing[row]; }));
    TRY(CheckNoLoops(m, kTypeRef, "the scope of type references", [&](uint32_t row) {
        // A reference to a nested type has the reference to its outer type as scope; another kind
        // of scope ends the chain.
        auto scope = m.Decode(Coded::ResolutionScope, m.Cell(kTypeRef, row, 0));
        return scope && scope->table == kTypeRef ? scope->row : 0;
    }));
    for (Table map : { kEventMap, kPropertyMap }) {
        for (uint32_t row = 2; row <= m.rows[map]; row++) {
            if (m.Cell(map, row, 0) == m.Cell(map, row - 1, 0))
                return Bad("a type mapped twice in " + Where(map, row));
        }
    }

    // A base type or implemented interface defined here is a class or an interface respectively;
    // an interface has no base type.
    auto isInterface = [&](uint32_t type) { return (m.Cell(kTypeDef, type, 0) & 0x20) != 0; };
    // LocalType gives 0 both for no base and for one not defined here; CheckTypeKinds judges the
    // latter from loaded classes. For interfaces the raw cell is tested, so a base type from
    // elsewhere counts too.
    for (uint32_t row = 1; row <= m.rows[kTypeDef]; row++) {
        uint32_t extends = m.Cell(kTypeDef, row, 3);
        uint32_t base = LocalType(m, extends);
        if ((isInterface(row) && extends != 0) || (base != 0 && isInterface(base)))
            return Bad("bad base type in " + Where(kTypeDef, row));
    }
    // A base type or interface given by a specification is a generic instantiation; a value type
    // (based on System.ValueType or System.Enum) is sealed and not abstract; an interface is abstract.
    auto instantiation = [&](uint32_t coded) {
        auto ref = m.Decode(Coded::TypeDefOrRef, coded);
        // True means acceptable, not that it is an instantiation: a null reference, a TypeDef or a
        // TypeRef passes, and only a TypeSpec has its first byte examined.
        if (!ref || ref->table != kTypeSpec || ref->row == 0)
            return true;
        auto blob = m.Blob(m.Cell(kTypeSpec, ref->row, 0));
        return blob && !blob->empty() && (*blob)[0] == 0x15;
    };
    auto systemType = [&](uint32_t coded, std::string_view name) {
        auto ref = m.Decode(Coded::TypeDefOrRef, coded);
        return ref && ref->table == kTypeRef && ref->row != 0 && m.String(m.Cell(kTypeRef, ref->row, 1)) == name
            && m.String(m.Cell(kTypeRef, ref->row, 2)) == "System";
    };
    for (uint32_t row = 1; row <= m.rows[kTypeDef]; row++) {
        uint32_t flags = m.Cell(kTypeDef, row, 0);
        uint32_t extends = m.Cell(kTypeDef, row, 3);
        if (!instantiation(extends))
            return Bad("a base type that is no generic instantiation in " + Where(kTypeDef, row));
        bool valueType = systemType(extends, "ValueType") || systemType(extends, "Enum");
        // 0x80 marks abstract and 0x100 sealed, so flags of 0x100 pass, while 0x180 and 0 are
        // refused.
        if (valueType && ((flags & 0x80) || !(flags & 0x100)))
            return Bad("an abstract or unsealed value type in " + Where(kTypeDef, row));
        if (isInterface(row) && !(flags & 0x80))
            return Bad("an interface that is not abstract in " + Where(kTypeDef, row));
    }
    for (uint32_t row = 1; row <= m.rows[kInterfaceImpl]; row++) {
        if (!instantiation(m.Cell(kInterfaceImpl, row, 1)))
            return Bad("an interface that is no generic instantiation in " + Where(kInterfaceImpl, row));
        uint32_t implemented = LocalType(m, m.Cell(kInterfaceImpl, row, 1));
        if (implemented != 0 && !isInterface(implemented))
            return Bad("a class implemented as an interface in " + Where(kInterfaceImpl, row));
    }

    // Flags that say another table has a row for a field, parameter or property.
    auto rowsFor = [&](Table table, size_t column, Coded coded, Table owner) {
        std::vector<bool> has(m.rows[owner] + 1, false);
        for (uint32_t row = 1; row <= m.rows[table]; row++) {
            uint32_t value = m.Cell(table, row, column);
            // Coded(0xFF) marks a plain Index column, as in FieldRVA, whose value already is the
            // owner's row.
            auto ref = coded == Coded(0xFF) ? std::optional<Reference>(Reference { owner, value }) : m.Decode(coded, value);
            // A Constant can belong to a field, a parameter or a property, so rows with another
            // kind of owner are skipped.
            if (ref && ref->table == owner)
                has[ref->row] = true;
        }
        return has;
    };
    // One pairing: flag in column 0 of owner has to be set exactly when a row of table names that
    // owner through column.
    struct FlagRow {
        Table owner;
        uint32_t flag;
        Table table;
        size_t column;
        Coded coded;
    };
    for (FlagRow f : { FlagRow { kField, 0x0100, kFieldRva, 1, Coded(0xFF) }, FlagRow { kField, 0x8000, kConstant, 1, Coded::HasConstant },
             FlagRow { kField, 0x1000, kFieldMarshal, 0, Coded::HasFieldMarshal }, FlagRow { kParam, 0x1000, kConstant, 1, Coded::HasConstant },
             FlagRow { kParam, 0x2000, kFieldMarshal, 0, Coded::HasFieldMarshal }, FlagRow { kProperty, 0x1000, kConstant, 1, Coded::HasConstant } }) {
        auto has = rowsFor(f.table, f.column, f.coded, f.owner);
        for (uint32_t row = 1; row <= m.rows[f.owner]; row++) {
            // Both directions count: a field with 0x8000 but no Constant row is refused, and so is
            // one with a Constant row but no 0x8000.
            if (bool(m.Cell(f.owner, row, 0) & f.flag) != has[row])
                return Bad("flags disagree with " + TableName(f.table) + " in " + Where(f.owner, row));
        }
    }

    // Method semantics: one role each, of a property (setter, getter, other) or an event (add,
    // remove, fire, other).
    for (uint32_t row = 1; row <= m.rows[kMethodSemantics]; row++) {
        uint32_t role = m.Cell(kMethodSemantics, row, 0);
        auto association = *m.Decode(Coded::HasSemantics, m.Cell(kMethodSemantics, row, 2));
        // Compared by equality, so 0x03, setter and getter at once, is refused. 0x04 fits both
        // kinds of owner.
        bool fits = association.table == kProperty ? (role == 0x01 || role == 0x02 || role == 0x04)
                                                   : (role == 0x04 || role == 0x08 || role == 0x10 || role == 0x20);
        if (!fits)
            return Bad("bad method role in " + Where(kMethodSemantics, row));
    }

    // Methods: platform invoke needs its import row; readers take a method marked as such for one.
    std::vector<bool> imported(m.rows[kMethodDef] + 1, false);
    for (uint32_t row = 1; row <= m.rows[kImplMap]; row++) {
        auto member = *m.Decode(Coded::MemberForwarded, m.Cell(kImplMap, row, 1));
        // A field can be forwarded as well, and its row number must not mark the method of the
        // same number.
        if (member.table == kMethodDef)
            imported[member.row] = true;
    }
    for (uint32_t row = 1; row <= m.rows[kMethodDef]; row++) {
        // Refused both ways: an import row for a method without 0x2000 fails too.
        if (bool(m.Cell(kMethodDef, row, 2) & 0x2000) != imported[row])
            return Bad("platform invoke without its import in " + Where(kMethodDef, row));
    }

    // Generic parameters: each owner's parameters are numbered 0, 1, ... in row order.
    for (uint32_t row = 1; row <= m.rows[kGenericParam]; row++) {
        uint32_t number = m.Cell(kGenericParam, row, 0);
        uint32_t owner = m.Cell(kGenericParam, row, 2);
        // Relies on the sort by owner above, which keeps an owner's rows together. Owners A, A, B
        // must carry 0, 1, 0; a gap, a repeat or a start at 1 is refused.
        uint32_t expected = row > 1 && m.Cell(kGenericParam, row - 1, 2) == owner ? m.Cell(kGenericParam, row - 1, 0) + 1 : 0;
        if (number != expected)
            return Bad("generic parameter numbers out of order in " + Where(kGenericParam, row));
    }

    // Constants: the value's size fits its type.
    for (uint32_t row = 1; row <= m.rows[kConstant]; row++) {
        // The cell spans the type byte and its padding, so nonzero padding gives a number above
        // 0xFF and lands in the default case.
        uint32_t type = m.Cell(kConstant, row, 0);
        auto value = m.Blob(m.Cell(kConstant, row, 2));
        // A blob that cannot be read counts as empty, a size only type 0x0E accepts.
        size_t size = value ? value->size() : 0;
        size_t expected = 0;
        switch (type) {
        case 0x02: case 0x04: case 0x05: expected = 1; break;
        case 0x03: case 0x06: case 0x07: expected = 2; break;
        case 0x08: case 0x09: case 0x0C: expected = 4; break;
        case 0x0A: case 0x0B: case 0x0D: expected = 8; break;
        // No fixed size, only an even one: 6 bytes expect 6 and pass, 7 expect 6 and fail.
        case 0x0E: expected = size & ~size_t(1); break;
        case 0x12: expected = 4; break;
        default: return Bad("bad constant type in " + Where(kConstant, row));
        }
        if (size != expected)
            return Bad("bad constant size in " + Where(kConstant, row));
    }
    return {};
}

}
