/*
 * Checks the signature blobs that metadata rows point to and returns the first fault as a
 * bad-image error naming the table and row. CheckSignatures first counts generic arities and maps
 * fields and methods to their types, then walks the tables and gives each blob to a fresh
 * SignatureReader. The reader is a recursive descent parser with one cursor: its methods return
 * false on failure and the first message recorded is the one reported. CheckTables must have
 * passed beforehand, because decoded references are dereferenced and rows used as indexes without
 * further tests. What the reader learns about a method, its MethodShape, is then compared with
 * flags, generic parameters, parameter rows, instantiations and attribute constructors.
 */
#include "platform/interp/verify/image_check_internal.h"

#include <charconv>

namespace Interp::Internal::ImageCheck {

namespace {

// Bounds the recursion of Type, whose depth is dictated by the blob: a long run of 0x1D bytes
// would otherwise nest one call per byte and exhaust the stack. Depth 64 itself is still accepted.
constexpr int kMaxDepth = 64;
constexpr uint32_t kMaxParameters = 0xFFFF;
constexpr uint32_t kMaxGenericArguments = 1024;
constexpr uint32_t kMaxRank = 32;
// Stands for a context whose generic parameter count is not established; GenericIndex then falls
// back to kMaxGenericArguments as its limit.
constexpr uint32_t kUnknownArity = UINT32_MAX;

// Element types of signatures.
enum : uint8_t {
    kVoid = 0x01, kBoolean = 0x02, kString = 0x0E, kPtr = 0x0F, kByRef = 0x10, kValueType = 0x11, kClass = 0x12,
    kVar = 0x13, kArray = 0x14, kGenericInst = 0x15, kTypedByRef = 0x16, kI = 0x18, kU = 0x19, kFnPtr = 0x1B,
    kObject = 0x1C, kSzArray = 0x1D, kMVar = 0x1E, kCModReqd = 0x1F, kCModOpt = 0x20, kSentinel = 0x41, kPinned = 0x45,
};

// Generic arities known from the tables: of each TypeDef and MethodDef (GenericParam rows) and of
// each TypeRef (the "`N" suffixes of its name and of the types enclosing it).
struct Arities {
    // Indexed by 1-based row, so each vector has one element more than its table. In types,
    // element 0 stays zero and serves fields and methods that no type owns.
    std::vector<uint32_t> types, methods, references;
};

// The number after the last backtick, or 0 when there is none or the suffix is not wholly a number
// that fits. "Dictionary`2" gives 2, while "Foo", "Foo`" and "Foo`1x" give 0.
uint32_t NameArity(std::string_view name)
{
    auto tick = name.rfind('`');
    if (tick == std::string_view::npos)
        return 0;
    uint32_t arity = 0;
    auto digits = name.substr(tick + 1);
    auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), arity);
    // from_chars stops quietly at the first non-digit, so the end pointer must be compared as well
    // as the error code.
    return error == std::errc {} && end == digits.data() + digits.size() ? arity : 0;
}

Arities CountArities(Metadata const& m)
{
    Arities a { std::vector<uint32_t>(m.rows[kTypeDef] + 1, 0), std::vector<uint32_t>(m.rows[kMethodDef] + 1, 0),
        std::vector<uint32_t>(m.rows[kTypeRef] + 1, 0) };
    // Each GenericParam row describes one parameter, so the arity of a type or method is the
    // number of rows whose owner cell (column 2) names it.
    for (uint32_t row = 1; row <= m.rows[kGenericParam]; row++) {
        auto owner = *m.Decode(Coded::TypeOrMethodDef, m.Cell(kGenericParam, row, 2));
        (owner.table == kTypeDef ? a.types : a.methods)[owner.row]++;
    }
    // Scope chains of type references are free of loops (CheckTables).
    for (uint32_t row = 1; row <= m.rows[kTypeRef]; row++) {
        uint32_t arity = 0;
        // A nested type reference has its enclosing type reference as scope, and its generic
        // arguments include those of the enclosing types. "Enumerator" inside "Dictionary`2"
        // therefore counts 0 + 2 = 2. The walk ends at a scope that is not a TypeRef or is null.
        for (uint32_t at = row; at != 0;) {
            arity += NameArity(m.String(m.Cell(kTypeRef, at, 1)));
            auto scope = *m.Decode(Coded::ResolutionScope, m.Cell(kTypeRef, at, 0));
            at = scope.table == kTypeRef ? scope.row : 0;
        }
        a.references[row] = arity;
    }
    return a;
}

// The facts of a method signature that other rows must agree with. The return value is not counted
// in parameters.
struct MethodShape {
    uint32_t generic = 0;
    bool hasThis = false;
    uint32_t parameters = 0;
};

// Reads one signature blob by the grammar of signatures, with the generic parameter counts of its
// context when known.
class SignatureReader {
public:
    // Keeps references and a span, not copies, so the metadata, arities and blob must outlive the
    // reader. The cursor is never rewound, hence one reader per blob.
    SignatureReader(Metadata const& m, Arities const& arities, std::span<uint8_t const> blob, uint32_t typeArity, uint32_t methodArity)
        : _m(m)
        , _arities(arities)
        , _blob(blob)
        , _typeArity(typeArity)
        , _methodArity(methodArity)
    {
    }

    std::string const& Error() const { return _error; }

    bool Field()
    {
        uint8_t b = 0;
        return Byte(b) && Expect(b == 0x06, "not a field signature") && Modifiers() && Type(0, false);
    }
    // The first byte tells field from method. An empty blob peeks as -1 and goes to Method, which
    // reports the truncation.
    bool MemberRef() { return Peek() == 0x06 ? Field() : Method(true, nullptr, 0, false); }
    // A method signature; `shape`, when given, receives its generic parameter count, this flag and
    // parameter count.
    // Unmanaged calling conventions (C, stdcall, thiscall, fastcall) belong to function pointers
    // and indirect calls only: a method that is defined or referenced has the managed or the
    // vararg convention.
    bool Method(bool allowSentinel, MethodShape* shape = nullptr, int depth = 0, bool allowUnmanaged = true)
    {
        // The first byte holds the calling convention in its low four bits, 0x10 for generic and
        // 0x20 for an instance method. The blob 20 01 01 08 reads as instance, one parameter, void
        // return, then a parameter of the simple type 0x08.
        uint8_t b = 0;
        if (!Byte(b))
            return false;
        uint8_t convention = b & 0x0F;
        // Field (6), local (7) and property (8) signatures share these low bits, so the upper
        // limit of 5 also keeps them from being read as methods.
        if ((b & 0x80) || convention > 5)
            return Fail("not a method signature");
        if (!allowUnmanaged && convention != 0 && convention != 5)
            return Fail("an unmanaged calling convention");
        uint32_t genericCount = 0;
        if (b & 0x10) {
            if (!Compressed(genericCount) || !Expect(genericCount > 0 && genericCount <= kMaxGenericArguments, "bad generic parameter count"))
                return false;
        }
        uint32_t count = 0;
        // A parameter takes at least one byte, so a count above the bytes left cannot be met and
        // is refused before the loop starts.
        if (!Compressed(count) || !Expect(count <= kMaxParameters && count <= Left(), "bad parameter count"))
            return false;
        // Filled before the return and parameter types are read, so the shape is meaningful only
        // when Method returns true.
        if (shape)
            *shape = MethodShape { genericCount, (b & 0x20) != 0, count };
        if (!Modifiers() || !Parameter(depth, true))
            return false;
        bool sentinel = false;
        for (uint32_t i = 0; i < count; i++) {
            // The sentinel separates the fixed from the variable arguments of a vararg call. It is
            // not included in count, so it is stepped over without using up a loop turn, and it
            // may occur once, ahead of a parameter.
            if (Peek() == kSentinel) {
                if (!allowSentinel || convention != 5 || sentinel)
                    return Fail("misplaced sentinel");
                sentinel = true;
                _at++;
            }
            if (!Modifiers() || !Parameter(depth, false))
                return false;
        }
        return true;
    }
    bool Property()
    {
        uint8_t b = 0;
        uint32_t count = 0;
        // Masking out the instance bit lets both 0x08 and 0x28 through. The property's own type is
        // then read as a parameter rather than a return, which rules out void.
        if (!Byte(b) || !Expect((b & ~0x20) == 0x08, "not a property signature") || !Compressed(count)
            || !Expect(count <= kMaxParameters && count <= Left(), "bad parameter count"))
            return false;
        if (!Modifiers() || !Parameter(0, false))
            return false;
        for (uint32_t i = 0; i < count; i++) {
            if (!Modifiers() || !Parameter(0, false))
                return false;
        }
        return true;
    }
    bool Locals()
    {
        uint8_t b = 0;
        uint32_t count = 0;
        if (!Byte(b) || !Expect(b == 0x07, "not a local signature") || !Compressed(count)
            || !Expect(count > 0 && count <= 0xFFFE && count <= Left(), "bad local count"))
            return false;
        for (uint32_t i = 0; i < count; i++) {
            if (!Modifiers())
                return false;
            // Custom modifiers may stand on either side of the pinned mark, so they are read
            // before and after it.
            if (Peek() == kPinned)
                _at++;
            if (!Modifiers() || !Parameter(0, false))
                return false;
        }
        return true;
    }
    bool StandAlone()
    {
        // A stand-alone signature describes either locals or the target of an indirect call, so
        // Method keeps its default of allowing unmanaged conventions here.
        return Peek() == 0x07 ? Locals() : Method(true);
    }
    bool TypeSpec() { return Type(0, false); }
    // Hands the argument count back through count, as the method it must match is known only to
    // the caller.
    bool Instantiation(uint32_t& count)
    {
        uint8_t b = 0;
        if (!Byte(b) || !Expect(b == 0x0A, "not a method instantiation") || !Compressed(count)
            || !Expect(count > 0 && count <= kMaxGenericArguments, "bad generic argument count"))
            return false;
        for (uint32_t i = 0; i < count; i++) {
            if (!Type(0, false))
                return false;
        }
        return true;
    }

private:
    bool Fail(std::string what)
    {
        // Only the first message is kept, so the innermost cause survives while false travels up
        // through the callers.
        if (_error.empty())
            _error = std::move(what);
        return false;
    }
    bool Expect(bool holds, char const* what) { return holds || Fail(what); }
    size_t Left() const { return _blob.size() - _at; }
    // Returns int so that the end, -1, equals no byte value. Callers can compare without a bounds
    // test, and the next real read reports the truncation.
    int Peek() const { return _at < _blob.size() ? _blob[_at] : -1; }
    bool Byte(uint8_t& b)
    {
        if (_at >= _blob.size())
            return Fail("truncated signature");
        b = _blob[_at++];
        return true;
    }
    bool Compressed(uint32_t& value)
    {
        auto read = ReadCompressed(_blob, _at);
        if (!read)
            return Fail("bad compressed integer in a signature");
        value = *read;
        return true;
    }
    // A TypeDefOrRefEncoded: a type definition or reference (never a specification), with its arity.
    bool TypeToken(uint32_t& arity)
    {
        uint32_t value = 0;
        if (!Compressed(value))
            return false;
        // The low two bits select the table and the rest is the row: 0x49 is 73, so tag 1 and row
        // 18, a TypeRef. The row is range-checked before it indexes the arity vectors.
        uint32_t row = value >> 2;
        switch (value & 3) {
        case 0:
            if (row == 0 || row > _m.rows[kTypeDef])
                return Fail("bad TypeDef in a signature");
            arity = _arities.types[row];
            return true;
        case 1:
            if (row == 0 || row > _m.rows[kTypeRef])
                return Fail("bad TypeRef in a signature");
            arity = _arities.references[row];
            return true;
        default:
            return Fail("bad type token in a signature");
        }
    }
    bool Modifiers()
    {
        while (Peek() == kCModReqd || Peek() == kCModOpt) {
            _at++;
            // The arity is dropped because a modifier names a type without giving it arguments.
            uint32_t arity = 0;
            if (!TypeToken(arity))
                return false;
        }
        return true;
    }
    // A return type (void allowed) or parameter: by reference, typed reference or a type.
    bool Parameter(int depth, bool isReturn)
    {
        // By-reference and typed references are accepted here and not in Type. A reference to a
        // reference, an array of references or a reference as generic argument thus ends in Type's
        // unknown element error.
        if (Peek() == kByRef) {
            _at++;
            if (!Modifiers())
                return false;
            return Type(depth + 1, false);
        }
        if (Peek() == kTypedByRef || (isReturn && Peek() == kVoid)) {
            _at++;
            return true;
        }
        return Type(depth + 1, false);
    }
    bool GenericIndex(uint32_t limit)
    {
        uint32_t index = 0;
        if (!Compressed(index))
            return false;
        // Indexes are zero-based: a limit of 2 admits 0 and 1, and a limit of 0 refuses every
        // index.
        if (index >= (limit == kUnknownArity ? kMaxGenericArguments : limit))
            return Fail("generic parameter index out of range");
        return true;
    }
    bool Type(int depth, bool allowVoid)
    {
        if (depth > kMaxDepth)
            return Fail("signature nested too deeply");
        uint8_t b = 0;
        if (!Byte(b))
            return false;
        // The range from kBoolean to kString, with the native integers and object, consists of
        // types complete in a single byte.
        if ((b >= kBoolean && b <= kString) || b == kI || b == kU || b == kObject)
            return true;
        switch (b) {
        case kVoid:
            // Void is a type only directly behind a pointer: 0F 01 reads as a pointer to void,
            // while 1D 01, an array of void, fails.
            return allowVoid || Fail("misplaced void");
        case kPtr:
            return Modifiers() && Type(depth + 1, true);
        case kValueType:
        case kClass: {
            uint32_t arity = 0;
            return TypeToken(arity);
        }
        case kVar:
            return GenericIndex(_typeArity);
        case kMVar:
            return GenericIndex(_methodArity);
        case kArray: {
            uint32_t rank = 0, sizes = 0, bounds = 0, ignored = 0;
            // An array is its element type, rank, sizes and lower bounds, each of the last two led
            // by a count. 14 08 02 00 00 is a two-dimensional array of type 0x08 with neither
            // sizes nor bounds given.
            if (!Type(depth + 1, false) || !Compressed(rank) || !Expect(rank > 0 && rank <= kMaxRank, "bad array rank"))
                return false;
            if (!Compressed(sizes) || !Expect(sizes <= rank, "bad array sizes"))
                return false;
            for (uint32_t i = 0; i < sizes; i++) {
                if (!Compressed(ignored))
                    return false;
            }
            if (!Compressed(bounds) || !Expect(bounds <= rank, "bad array bounds"))
                return false;
            // Bounds are encoded as signed numbers, but the signed form has the same length as the
            // unsigned one, and only stepping over them matters here.
            for (uint32_t i = 0; i < bounds; i++) {
                if (!Compressed(ignored))
                    return false;
            }
            return true;
        }
        case kGenericInst: {
            uint8_t kind = 0;
            uint32_t arity = 0, count = 0;
            if (!Byte(kind) || !Expect(kind == kClass || kind == kValueType, "bad generic instantiation") || !TypeToken(arity))
                return false;
            // A count of at least 1 that must equal the arity also refuses instantiating a type
            // that is not generic. For a TypeRef the arity comes from names alone, so "List`1"
            // needs exactly one argument.
            if (!Compressed(count) || !Expect(count > 0 && count <= kMaxGenericArguments && count == arity, "generic argument count differs from the type's"))
                return false;
            for (uint32_t i = 0; i < count; i++) {
                if (!Type(depth + 1, false))
                    return false;
            }
            return true;
        }
        case kFnPtr:
            // Function pointers may have unmanaged conventions, so the default is kept. The depth
            // is passed on because Method calls back into Type through Parameter, and the
            // recursion bound must hold across that loop.
            return Method(true, nullptr, depth + 1);
        case kSzArray:
            return Modifiers() && Type(depth + 1, false);
        default:
            return Fail("unknown element type in a signature");
        }
    }

    Metadata const& _m;
    Arities const& _arities;
    std::span<uint8_t const> _blob;
    // Must stay within the blob's size, since Left() subtracts it unsigned and would wrap to a
    // huge count.
    size_t _at = 0;
    uint32_t _typeArity;
    uint32_t _methodArity;
    std::string _error;
};

// The TypeDef row owning each row of a list table (fields or methods), from the TypeDef lists.
std::vector<uint32_t> Owners(Metadata const& m, Table table, size_t listColumn)
{
    // A type's list runs from its own start to the start of the next type's, and the last one runs
    // to the end of the table. With four rows and starts 1, 3, 3, type 1 owns rows 1 and 2, type 2
    // owns none and type 3 owns rows 3 and 4.
    std::vector<uint32_t> owners(m.rows[table] + 1, 0);
    for (uint32_t type = 1; type <= m.rows[kTypeDef]; type++) {
        uint32_t first = m.Cell(kTypeDef, type, listColumn);
        uint32_t end = type < m.rows[kTypeDef] ? m.Cell(kTypeDef, type + 1, listColumn) : m.rows[table] + 1;
        for (uint32_t row = first; row < end; row++)
            owners[row] = type;
    }
    return owners;
}

// Fetches the blob named by a cell and runs one reader method, passed as read, over it. An
// unreadable blob index counts the same as an empty blob: an error if required, otherwise
// accepted. The reader's message is completed with table and row here.
Result<void> Signature(Metadata const& m, Table table, uint32_t row, size_t column, bool required,
    Arities const& arities, uint32_t typeArity, uint32_t methodArity, auto read)
{
    uint32_t index = m.Cell(table, row, column);
    auto blob = m.Blob(index);
    if (!blob || blob->empty()) {
        if (required)
            return Bad("no signature in " + TableName(table) + " row " + std::to_string(row));
        return {};
    }
    SignatureReader reader(m, arities, *blob, typeArity, methodArity);
    if (!read(reader))
        return Bad(reader.Error() + " in " + TableName(table) + " row " + std::to_string(row));
    return {};
}

// The shape of a method's signature, when it reads.
std::optional<MethodShape> ShapeOf(Metadata const& m, Arities const& arities, Table table, uint32_t row)
{
    // The signature is in column 4 of MethodDef and column 2 of MemberRef. A MemberRef to a field
    // yields no shape, because Method refuses its first byte 0x06.
    auto blob = m.Blob(m.Cell(table, row, table == kMethodDef ? 4 : 2));
    if (!blob)
        return std::nullopt;
    // Only the counts and the instance flag are wanted, so generic indexes are held to the general
    // limit and not to the owner's arity.
    SignatureReader reader(m, arities, *blob, kUnknownArity, kUnknownArity);
    MethodShape shape;
    if (!reader.Method(table == kMemberRef, &shape))
        return std::nullopt;
    return shape;
}

}

Result<void> CheckSignatures(Metadata const& m)
{
    Arities arities = CountArities(m);
    auto fieldOwners = Owners(m, kField, 4);
    auto methodOwners = Owners(m, kMethodDef, 5);

    for (uint32_t row = 1; row <= m.rows[kField]; row++) {
        uint32_t typeArity = arities.types[fieldOwners[row]];
        // A field has no generic method around it, so a method arity of 0 makes any use of a
        // method's type parameter an error.
        TRY(Signature(m, kField, row, 2, true, arities, typeArity, 0, [](SignatureReader& r) { return r.Field(); }));
    }
    for (uint32_t row = 1; row <= m.rows[kMethodDef]; row++) {
        uint32_t typeArity = arities.types[methodOwners[row]];
        MethodShape shape;
        TRY(Signature(m, kMethodDef, row, 4, true, arities, typeArity, arities.methods[row],
            [&](SignatureReader& r) { return r.Method(false, &shape, 0, false); }));
        // Static and instance must be opposites, so equal values are the contradiction: a static
        // method with the instance bit, or an instance method without it.
        bool isStatic = m.Cell(kMethodDef, row, 2) & 0x0010;
        if (isStatic == shape.hasThis)
            return Bad("static flag of MethodDef row " + std::to_string(row) + " differs from its signature");
        // The signature and the GenericParam rows state the same number independently. Other
        // checks rely on one or the other, so they have to agree.
        if (shape.generic != arities.methods[row])
            return Bad("generic parameter count of MethodDef row " + std::to_string(row) + " differs from its signature");
        // Parameter rows name positions of the signature (0: the return value).
        uint32_t first = m.Cell(kMethodDef, row, 5);
        uint32_t end = row < m.rows[kMethodDef] ? m.Cell(kMethodDef, row + 1, 5) : m.rows[kParam] + 1;
        for (uint32_t param = first; param < end; param++) {
            // With two parameters, positions 0, 1 and 2 are valid and 3 is refused.
            if (m.Cell(kParam, param, 1) > shape.parameters)
                return Bad("parameter beyond the signature in Param row " + std::to_string(param));
        }
    }
    for (uint32_t row = 1; row <= m.rows[kMemberRef]; row++) {
        // The parent is not resolved to an arity here, so generic indexes in the reference get
        // only the general limit.
        TRY(Signature(m, kMemberRef, row, 2, true, arities, kUnknownArity, kUnknownArity,
            [](SignatureReader& r) { return r.MemberRef(); }));
        // A method definition as the parent is a call site of a vararg method: both signatures
        // have the vararg convention.
        auto parent = *m.Decode(Coded::MemberRefParent, m.Cell(kMemberRef, row, 0));
        if (parent.table == kMethodDef) {
            auto site = m.Blob(m.Cell(kMemberRef, row, 2));
            auto method = m.Blob(m.Cell(kMethodDef, parent.row, 4));
            if (!site || !method || site->empty() || method->empty() || ((*site)[0] & 0x0F) != 5 || ((*method)[0] & 0x0F) != 5)
                return Bad("a method reference to a method that is not vararg in MemberRef row " + std::to_string(row));
        }
    }
    // A base type or interface named without instantiation is no generic type definition.
    auto openGeneric = [&](uint32_t coded) {
        // A null reference, as for a type without a base, is not open. Neither is a TypeSpec,
        // which carries its arguments in its own blob and is read by the TypeSpec loop below.
        auto ref = m.Decode(Coded::TypeDefOrRef, coded);
        if (!ref || ref->row == 0)
            return false;
        return (ref->table == kTypeDef && arities.types[ref->row] > 0) || (ref->table == kTypeRef && arities.references[ref->row] > 0);
    };
    for (uint32_t row = 1; row <= m.rows[kTypeDef]; row++) {
        if (openGeneric(m.Cell(kTypeDef, row, 3)))
            return Bad("an open generic base type in TypeDef row " + std::to_string(row));
    }
    for (uint32_t row = 1; row <= m.rows[kInterfaceImpl]; row++) {
        if (openGeneric(m.Cell(kInterfaceImpl, row, 1)))
            return Bad("an open generic interface in InterfaceImpl row " + std::to_string(row));
    }
    for (uint32_t row = 1; row <= m.rows[kStandAloneSig]; row++)
        TRY(Signature(m, kStandAloneSig, row, 0, true, arities, kUnknownArity, kUnknownArity, [](SignatureReader& r) { return r.StandAlone(); }));
    for (uint32_t row = 1; row <= m.rows[kProperty]; row++)
        TRY(Signature(m, kProperty, row, 2, true, arities, kUnknownArity, kUnknownArity, [](SignatureReader& r) { return r.Property(); }));
    for (uint32_t row = 1; row <= m.rows[kTypeSpec]; row++)
        TRY(Signature(m, kTypeSpec, row, 0, true, arities, kUnknownArity, kUnknownArity, [](SignatureReader& r) { return r.TypeSpec(); }));
    for (uint32_t row = 1; row <= m.rows[kMethodSpec]; row++) {
        uint32_t count = 0;
        TRY(Signature(m, kMethodSpec, row, 1, true, arities, kUnknownArity, kUnknownArity, [&](SignatureReader& r) { return r.Instantiation(count); }));
        auto method = *m.Decode(Coded::MethodDefOrRef, m.Cell(kMethodSpec, row, 0));
        // The method's own signature supplies the expected count, so two arguments for a method
        // with one generic parameter fail, as does a method that is not generic, its count being
        // 0.
        auto shape = ShapeOf(m, arities, method.table, method.row);
        if (!shape || shape->generic != count)
            return Bad("generic argument count of MethodSpec row " + std::to_string(row) + " differs from its method's");
    }
    for (uint32_t row = 1; row <= m.rows[kCustomAttribute]; row++) {
        auto value = m.Blob(m.Cell(kCustomAttribute, row, 2));
        // Every value starts with its prolog, which readers assert.
        if (!value || value->size() < 2 || (*value)[0] != 1 || (*value)[1] != 0)
            return Bad("bad custom attribute value in CustomAttribute row " + std::to_string(row));
        auto constructor = *m.Decode(Coded::CustomAttributeType, m.Cell(kCustomAttribute, row, 1));
        auto shape = ShapeOf(m, arities, constructor.table, constructor.row);
        // The name is in column 3 of MethodDef but column 1 of MemberRef. With the instance flag
        // required below, neither a static method nor a type initializer can pass as an attribute
        // constructor.
        std::string_view name = m.String(m.Cell(constructor.table, constructor.row, constructor.table == kMethodDef ? 3 : 1));
        if (!shape || !shape->hasThis || shape->generic != 0 || name != ".ctor")
            return Bad("custom attribute type is no constructor in CustomAttribute row " + std::to_string(row));
    }
    for (uint32_t row = 1; row <= m.rows[kFieldMarshal]; row++) {
        // Only the presence of a descriptor is established; its contents are not parsed here.
        auto native = m.Blob(m.Cell(kFieldMarshal, row, 1));
        if (!native || native->empty())
            return Bad("empty marshalling descriptor in FieldMarshal row " + std::to_string(row));
    }
    return {};
}

}
