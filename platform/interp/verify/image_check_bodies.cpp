/*
 * Checks the IL of an assembly's methods for form: known opcodes, operands that fit, tokens that
 * name existing rows, and branches and exception ranges that fall on instructions. CheckBodies
 * goes through the MethodDef rows and passes those with an address to CheckBody, which reads the
 * header, has CheckCode walk the instructions and then hands each exception clause to CheckClause.
 * CheckCode's map of instruction starts is what CheckClause measures ranges against, so the code
 * must be walked first. What the instructions do to the stack is not looked at.
 */
#include "platform/interp/verify/image_check_internal.h"

namespace Interp::Internal::ImageCheck {

namespace {

// The order carries meaning: CheckCode takes each kind from Method on as a 4-byte token to look
// up. A new token kind belongs after Method, any other kind before it.
enum class Operand : uint8_t {
    Invalid, None, Byte, Short, Int, Long, Branch1, Branch4, Switch, Method, Field, Type, Token, Signature, String,
};

// Operands of the one-byte opcodes; 0xFE starts a two-byte opcode.
constexpr std::array<Operand, 256> OneByteOperands()
{
    using enum Operand;
    std::array<Operand, 256> o {};
    // Opcodes not set below, such as 0x24, stay invalid and are refused.
    for (auto& op : o)
        op = Invalid;
    for (int i = 0x00; i <= 0x0D; i++) o[size_t(i)] = None;
    for (int i = 0x0E; i <= 0x13; i++) o[size_t(i)] = Byte;
    for (int i = 0x14; i <= 0x1E; i++) o[size_t(i)] = None;
    o[0x1F] = Byte;
    o[0x20] = Int;
    o[0x21] = Long;
    // 0x22 and 0x23 load floating-point constants. Only the operand's size counts here, so they
    // share the integer kinds of 4 and 8 bytes.
    o[0x22] = Int;
    o[0x23] = Long;
    o[0x25] = None;
    o[0x26] = None;
    o[0x27] = Method;
    o[0x28] = Method;
    o[0x29] = Signature;
    o[0x2A] = None;
    // The 13 short branches come first, then the same 13 with 4-byte offsets.
    for (int i = 0x2B; i <= 0x37; i++) o[size_t(i)] = Branch1;
    for (int i = 0x38; i <= 0x44; i++) o[size_t(i)] = Branch4;
    o[0x45] = Switch;
    for (int i = 0x46; i <= 0x6E; i++) o[size_t(i)] = None;
    o[0x6F] = Method;
    o[0x70] = Type;
    o[0x71] = Type;
    o[0x72] = String;
    o[0x73] = Method;
    o[0x74] = Type;
    o[0x75] = Type;
    o[0x76] = None;
    o[0x79] = Type;
    o[0x7A] = None;
    for (int i = 0x7B; i <= 0x80; i++) o[size_t(i)] = Field;
    o[0x81] = Type;
    for (int i = 0x82; i <= 0x8B; i++) o[size_t(i)] = None;
    o[0x8C] = Type;
    o[0x8D] = Type;
    o[0x8E] = None;
    o[0x8F] = Type;
    for (int i = 0x90; i <= 0xA2; i++) o[size_t(i)] = None;
    o[0xA3] = Type;
    o[0xA4] = Type;
    o[0xA5] = Type;
    for (int i = 0xB3; i <= 0xBA; i++) o[size_t(i)] = None;
    o[0xC2] = Type;
    o[0xC3] = None;
    o[0xC6] = Type;
    o[0xD0] = Token;
    for (int i = 0xD1; i <= 0xDC; i++) o[size_t(i)] = None;
    // For this pair the long form comes first, the reverse of the branches above.
    o[0xDD] = Branch4;
    o[0xDE] = Branch1;
    o[0xDF] = None;
    o[0xE0] = None;
    return o;
}

// Indexed by the byte after 0xFE. Entries start as None, not Invalid as in the one-byte table, so
// undefined opcodes must be marked one by one. Bytes from 0x1F up fail the size test in CheckCode.
constexpr std::array<Operand, 0x1F> TwoByteOperands()
{
    using enum Operand;
    std::array<Operand, 0x1F> o {};
    for (auto& op : o)
        op = None;
    o[0x06] = Method;
    o[0x07] = Method;
    o[0x08] = Invalid;
    for (int i = 0x09; i <= 0x0E; i++) o[size_t(i)] = Short;
    o[0x10] = Invalid;
    o[0x12] = Byte;
    o[0x15] = Type;
    o[0x16] = Type;
    o[0x19] = Byte;
    o[0x1B] = Invalid;
    o[0x1C] = Type;
    return o;
}

constexpr auto kOneByte = OneByteOperands();
constexpr auto kTwoByte = TwoByteOperands();

// The top byte of a token is its table and the low 24 bits its row: 0x06000003 is row 3 of table
// 6. Row 0 fails, so a null token is refused.
bool RowIn(Metadata const& m, uint32_t token, std::initializer_list<Table> tables)
{
    uint32_t table = token >> 24;
    uint32_t row = token & 0xFFFFFF;
    for (Table t : tables) {
        if (table == t)
            return row >= 1 && row <= m.rows[t];
    }
    return false;
}

// A member reference names a field when its signature is a field signature, else a method.
bool IsFieldReference(Metadata const& m, uint32_t token)
{
    // Cell does not test the row, so the token must have passed RowIn. A reference whose blob is
    // missing or empty counts as a method.
    auto blob = m.Blob(m.Cell(kMemberRef, token & 0xFFFFFF, 2));
    return blob && !blob->empty() && (*blob)[0] == 0x06;
}

bool TokenFits(Metadata const& m, Operand operand, uint32_t token)
{
    // True only for a row that exists, which lets the cases below call IsFieldReference.
    bool memberRef = (token >> 24) == kMemberRef && RowIn(m, token, { kMemberRef });
    switch (operand) {
    // A MemberRef can stand for a method or a field, so the table alone does not settle the kind
    // and the signature decides.
    case Operand::Method: return RowIn(m, token, { kMethodDef, kMemberRef, kMethodSpec }) && !(memberRef && IsFieldReference(m, token));
    case Operand::Field: return RowIn(m, token, { kField, kMemberRef }) && !(memberRef && !IsFieldReference(m, token));
    case Operand::Type: return RowIn(m, token, { kTypeDef, kTypeRef, kTypeSpec });
    case Operand::Token: return RowIn(m, token, { kTypeDef, kTypeRef, kTypeSpec, kMethodDef, kField, kMemberRef, kMethodSpec });
    case Operand::Signature: return RowIn(m, token, { kStandAloneSig });
    case Operand::String: {
        if ((token >> 24) != 0x70 || !m.userStrings.present)
            return false;
        uint32_t offset = token & 0xFFFFFF;
        // Offset 0 is the empty entry at the start of the heap and is not accepted as an operand.
        if (offset == 0 || offset >= m.userStrings.size)
            return false;
        std::span<uint8_t const> heap(reinterpret_cast<uint8_t const*>(m.image.data() + m.userStrings.offset), m.userStrings.size);
        size_t at = offset;
        auto length = ReadCompressed(heap, at);
        return length && *length <= heap.size() - at;
    }
    default: return true;
    }
}

// Built byte by byte, so neither alignment nor the host's byte order matters. The caller must have
// shown that 4 bytes exist at `at`.
uint32_t Le32(std::span<uint8_t const> code, size_t at)
{
    return uint32_t(code[at]) | (uint32_t(code[at + 1]) << 8) | (uint32_t(code[at + 2]) << 16) | (uint32_t(code[at + 3]) << 24);
}

// The IL of one body: opcodes defined, operands inside the code, tokens naming rows of the right
// tables, branch targets on instruction starts. Returns the instruction starts (plus the end).
Result<std::vector<bool>> CheckCode(Metadata const& m, std::span<uint8_t const> code, std::string const& where)
{
    // One entry more than there are bytes, because an exception range may stop at the very end of
    // the code.
    std::vector<bool> starts(code.size() + 1, false);
    // Tested only after the walk, since a forward branch aims at code whose instruction starts are
    // not yet known.
    std::vector<std::pair<size_t, int64_t>> targets; // instruction, target
    size_t at = 0;
    while (at < code.size()) {
        starts[at] = true;
        size_t instruction = at;
        Operand operand;
        uint8_t op = code[at++];
        if (op == 0xFE) {
            // This also catches code that ends right after 0xFE.
            if (at >= code.size() || code[at] >= kTwoByte.size())
                return Bad("unknown opcode in " + where);
            operand = kTwoByte[code[at++]];
        } else {
            operand = kOneByte[op];
        }
        size_t size = 0;
        switch (operand) {
        case Operand::Invalid: return Bad("unknown opcode in " + where);
        case Operand::None: size = 0; break;
        case Operand::Byte:
        case Operand::Branch1: size = 1; break;
        case Operand::Short: size = 2; break;
        case Operand::Long: size = 8; break;
        case Operand::Switch: {
            if (code.size() - at < 4)
                return Bad("truncated switch in " + where);
            uint64_t count = Le32(code, at);
            // Divides the room left instead of multiplying the count. With 10 bytes left, (10 - 4)
            // / 4 allows one target.
            if (count > (code.size() - at - 4) / 4)
                return Bad("truncated switch in " + where);
            size = 4 + size_t(count) * 4;
            break;
        }
        // Int, Branch4 and the token kinds all take 4 bytes.
        default: size = 4; break;
        }
        if (code.size() - at < size)
            return Bad("truncated operand in " + where);
        // Offsets count from the next instruction: a short branch at 0x10 with operand 0xFE, which
        // is -2, has next at 0x12 and aims at 0x10, itself.
        int64_t next = int64_t(at + size);
        if (operand == Operand::Branch1)
            targets.emplace_back(instruction, next + int8_t(code[at]));
        else if (operand == Operand::Branch4)
            targets.emplace_back(instruction, next + int32_t(Le32(code, at)));
        else if (operand == Operand::Switch) {
            // Switch targets count from the end of the whole table, not from their own entry. The
            // count was bounded above, so these reads stay in the code.
            uint32_t count = Le32(code, at);
            for (uint32_t i = 0; i < count; i++)
                targets.emplace_back(instruction, next + int32_t(Le32(code, at + 4 + size_t(i) * 4)));
        } else if (operand >= Operand::Method && !TokenFits(m, operand, Le32(code, at)))
            return Bad("bad token at IL offset " + std::to_string(instruction) + " in " + where);
        at += size;
    }
    starts[code.size()] = true;
    for (auto [instruction, target] : targets) {
        // Targets are signed, so a branch to before the code shows as negative. The end of the
        // code is refused even though `starts` marks it, as no instruction begins there.
        if (target < 0 || target >= int64_t(code.size()) || !starts[size_t(target)])
            return Bad("bad branch target at IL offset " + std::to_string(instruction) + " in " + where);
    }
    return starts;
}

// Exception clauses: ranges on instruction boundaries inside the code, known kinds, a catch type or
// filter that exists.
Result<void> CheckClause(Metadata const& m, std::vector<bool> const& starts, uint32_t flags, uint64_t tryOffset, uint64_t tryLength,
    uint64_t handlerOffset, uint64_t handlerLength, uint32_t extra, std::string const& where)
{
    // Leaves out the extra end entry to get back the code size.
    uint64_t size = starts.size() - 1;
    auto range = [&](uint64_t offset, uint64_t length) {
        // Testing offset < size first keeps size - offset from wrapping. A range may end at the
        // code's end: with 20 bytes of code, offset 12 and length 8 pass if an instruction starts
        // at 12.
        return length > 0 && offset < size && length <= size - offset && starts[size_t(offset)] && starts[size_t(offset + length)];
    };
    if (!range(tryOffset, tryLength) || !range(handlerOffset, handlerLength))
        return Bad("bad exception clause range in " + where);
    switch (flags) {
    case 0:
        if (!TokenFits(m, Operand::Type, extra))
            return Bad("bad catch type in " + where);
        break;
    case 1:
        // The handler's offset is already known to lie in the code, so a smaller `extra` is a
        // valid index into `starts`.
        if (extra >= handlerOffset || !starts[extra])
            return Bad("bad filter in " + where);
        break;
    // Finally and fault clauses use neither a type nor a filter, so `extra` is ignored.
    case 2:
    case 4:
        break;
    default:
        return Bad("unknown exception clause kind in " + where);
    }
    return {};
}

Result<void> CheckBody(Metadata const& m, uint32_t row, uint32_t rva)
{
    std::string where = "the body of MethodDef row " + std::to_string(row);
    auto tail = m.SectionTail(rva);
    if (!tail)
        return Bad(where + " lies outside the image");
    std::span<uint8_t const> bytes(reinterpret_cast<uint8_t const*>(tail->data()), tail->size());
    // SectionTail never returns an empty span, so this byte exists.
    uint8_t first = bytes[0];
    size_t headerSize = 0;
    uint64_t codeSize = 0;
    uint32_t flags = 0;
    // The low two bits choose the header form. The one-byte form keeps the code size in the upper
    // six bits: 0x2A means 10 bytes of code, and 63 is the most it can hold. Its flags stay 0, so
    // it has no exception sections.
    if ((first & 3) == 2) {
        headerSize = 1;
        codeSize = first >> 2;
    } else if ((first & 3) == 3) {
        if (bytes.size() < 12)
            return Bad("truncated header of " + where);
        uint16_t word = uint16_t(bytes[0] | (bytes[1] << 8));
        flags = word & 0x0FFF;
        // The top four bits give the header's length in 4-byte words, so 3 stands for the 12 bytes
        // read here.
        if ((word >> 12) != 3 || (flags & ~uint32_t(0x1B)) != 0)
            return Bad("bad header of " + where);
        headerSize = 12;
        codeSize = Le32(bytes, 4);
        uint32_t locals = Le32(bytes, 8);
        if (locals != 0) {
            // RowIn must come before the Cell call below, which does not test its row.
            if (!RowIn(m, locals, { kStandAloneSig }))
                return Bad("bad local signature of " + where);
            auto signature = m.Blob(m.Cell(kStandAloneSig, locals & 0xFFFFFF, 0));
            if (!signature || signature->empty() || (*signature)[0] != 0x07)
                return Bad("bad local signature of " + where);
        }
    } else {
        return Bad("bad header of " + where);
    }
    // At least headerSize bytes are known to exist in both forms, so the subtraction cannot wrap.
    if (codeSize == 0 || codeSize > bytes.size() - headerSize)
        return Bad("code of " + where + " outside the image");
    auto starts = TRY(CheckCode(m, bytes.subspan(headerSize, size_t(codeSize)), where));

    bool more = flags & 0x08;
    uint64_t at = headerSize + codeSize;
    while (more) {
        // After a 12-byte header and 10 bytes of code, `at` goes from 22 to 24.
        at = (at + 3) & ~uint64_t(3); // sections are aligned to 4 bytes from the body's start
        if (at + 4 > bytes.size())
            return Bad("truncated exception section of " + where);
        uint8_t kind = bytes[size_t(at)];
        if ((kind & 0x3F) != 0x01)
            return Bad("unknown method data section of " + where);
        bool fat = kind & 0x40;
        more = kind & 0x80;
        // The fat form keeps its size in the three bytes after the kind, the small form in one.
        uint64_t size = fat ? (Le32(bytes, size_t(at)) >> 8) : bytes[size_t(at) + 1];
        uint64_t clauseSize = fat ? 24 : 12;
        // The size includes the section's own 4 bytes, so a small section with two clauses has 4 +
        // 24 = 28. The lower bound of 4 also makes the outer loop move forward.
        if (size < 4 || (size - 4) % clauseSize != 0 || size > bytes.size() - at)
            return Bad("bad exception section of " + where);
        for (uint64_t c = at + 4; c < at + size; c += clauseSize) {
            auto u16 = [&](uint64_t o) { return uint32_t(bytes[size_t(o)] | (bytes[size_t(o) + 1] << 8)); };
            auto clause = size_t(c);
            // Both forms carry the same six values. The fat one gives each 4 bytes; the small one
            // uses 2 for the flags and offsets, 1 for the lengths and 4 for the last value, 12 in
            // all.
            if (fat)
                TRY(CheckClause(m, starts, Le32(bytes, clause), Le32(bytes, clause + 4), Le32(bytes, clause + 8),
                    Le32(bytes, clause + 12), Le32(bytes, clause + 16), Le32(bytes, clause + 20), where));
            else
                TRY(CheckClause(m, starts, u16(clause), u16(clause + 2), bytes[clause + 4], u16(clause + 5),
                    bytes[clause + 7], Le32(bytes, clause + 8), where));
        }
        at += size;
    }
    return {};
}

}

Result<void> CheckBodies(Metadata const& m)
{
    for (uint32_t row = 1; row <= m.rows[kMethodDef]; row++) {
        uint32_t rva = m.Cell(kMethodDef, row, 0);
        uint32_t implementation = m.Cell(kMethodDef, row, 1);
        uint32_t flags = m.Cell(kMethodDef, row, 2);
        bool bodiless = (flags & 0x0400) /* abstract */ || (flags & 0x2000) /* pinvoke */
            || (implementation & 0x1000) /* internal call */ || (implementation & 0x0003) == 0x0003 /* runtime */;
        bool native = (implementation & 0x0003) == 0x0001;
        // Refused whether or not the row has an address.
        if (native)
            return Bad("native code in MethodDef row " + std::to_string(row));
        // Only a method whose flags say that its code comes from elsewhere, or that it has none,
        // may lack an address. One that has an address is checked as IL whatever those flags say.
        if (rva == 0) {
            if (!bodiless)
                return Bad("no body for MethodDef row " + std::to_string(row));
            continue;
        }
        TRY(CheckBody(m, row, rva));
    }
    for (uint32_t row = 1; row <= m.rows[kFieldRva]; row++) {
        uint32_t rva = m.Cell(kFieldRva, row, 0);
        // A FieldRVA row gives an address but no length, so this asks whether the address falls on
        // bytes held in the file.
        if (!m.FileOffset(rva, 1))
            return Bad("field data outside the image in FieldRVA row " + std::to_string(row));
    }
    return {};
}

}
