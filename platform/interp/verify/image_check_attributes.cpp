// Custom attribute rows: the constructor they name and their value blobs, read as the runtime
// reads them. The runtime asserts on a constructor whose type is not a plain type and aborts on a
// value of a kind it does not decode, when the attribute is first read (at load for the assembly's
// own attributes).

#include "platform/interp/verify/image_check_internal.h"

namespace Interp::Internal::ImageCheck {

namespace {

constexpr uint8_t kBoolean = 0x02, kR8 = 0x0D, kString = 0x0E, kValueType = 0x11, kClass = 0x12, kObject = 0x1C,
                  kArray = 0x1D, kSystemType = 0x50, kBoxed = 0x51, kNamedField = 0x53, kNamedProperty = 0x54, kEnum = 0x55;

// Sizes of the primitive element types from bool (0x02) to double (0x0D).
constexpr uint8_t kPrimitiveSize[] = { 1, 2, 1, 1, 2, 2, 4, 4, 8, 8, 4, 8 };

// One value blob. `Unknown` ends the reading without a verdict: an enum's size is known only once
// its type loads, so what follows an enum value is left to the runtime's own errors.
class ValueReader {
public:
    enum class Step { Ok, Bad, Unknown };

    explicit ValueReader(std::span<uint8_t const> blob)
        : _blob(blob)
        , _at(2) // past the prolog
    {
    }

    size_t Left() const { return _blob.size() - _at; }

    Step Skip(size_t size)
    {
        if (size > Left())
            return Step::Bad;
        _at += size;
        return Step::Ok;
    }

    bool Byte(uint8_t& b)
    {
        if (Left() < 1)
            return false;
        b = _blob[_at++];
        return true;
    }

    // A length-prefixed UTF-8 string, 0xFF for null.
    Step SerString(bool nullable = true)
    {
        if (Left() >= 1 && _blob[_at] == 0xFF) {
            _at++;
            return nullable ? Step::Ok : Step::Bad;
        }
        auto length = ReadCompressed(_blob, _at);
        return length ? Skip(*length) : Step::Bad;
    }

    // A value of a field or property type code, as the named arguments and boxed values give it.
    Step Tagged(uint8_t type, int depth)
    {
        if (depth > 4)
            return Step::Bad;
        if (type >= kBoolean && type <= kR8)
            return Skip(kPrimitiveSize[type - kBoolean]);
        switch (type) {
        case kString:
        case kSystemType:
            return SerString();
        case kBoxed: {
            uint8_t inner = 0;
            if (!Byte(inner) || inner == kBoxed)
                return Step::Bad;
            return TaggedWithHeader(inner, depth + 1);
        }
        default:
            return Step::Bad;
        }
    }

    // A type code with what follows it (an array's element type, an enum's type name), then the value.
    Step TaggedWithHeader(uint8_t type, int depth)
    {
        if (type == kEnum)
            return SerString(false) == Step::Ok ? Step::Unknown : Step::Bad;
        if (type != kArray)
            return Tagged(type, depth);
        uint8_t element = 0;
        if (!Byte(element) || element == kArray)
            return Step::Bad;
        if (element == kEnum)
            return SerString(false) == Step::Ok ? Step::Unknown : Step::Bad;
        return Elements([&] { return Tagged(element, depth + 1); });
    }

    template<typename Each>
    Step Elements(Each&& each)
    {
        if (Left() < 4)
            return Step::Bad;
        uint32_t count = uint32_t(_blob[_at]) | uint32_t(_blob[_at + 1]) << 8 | uint32_t(_blob[_at + 2]) << 16 | uint32_t(_blob[_at + 3]) << 24;
        _at += 4;
        if (count == 0xFFFFFFFF)
            return Step::Ok;
        if (count > Left())
            return Step::Bad;
        for (uint32_t i = 0; i < count; i++) {
            if (auto step = each(); step != Step::Ok)
                return step;
        }
        return Step::Ok;
    }

    Step Named()
    {
        if (Left() == 0)
            return Step::Ok; // the runtime reads no named arguments when the blob ends here
        if (Left() < 2)
            return Step::Bad;
        uint32_t count = uint32_t(_blob[_at]) | uint32_t(_blob[_at + 1]) << 8;
        _at += 2;
        for (uint32_t i = 0; i < count; i++) {
            uint8_t kind = 0, type = 0;
            if (!Byte(kind) || (kind != kNamedField && kind != kNamedProperty) || !Byte(type))
                return Step::Bad;
            // The type comes before the name, the value after it.
            uint8_t element = 0;
            if (type == kArray && !Byte(element))
                return Step::Bad;
            if (type == kEnum || element == kEnum)
                return SerString(false) == Step::Ok && SerString(false) == Step::Ok ? Step::Unknown : Step::Bad;
            if (SerString(false) != Step::Ok)
                return Step::Bad;
            Step step = type == kArray ? (element == kArray ? Step::Bad : Elements([&] { return Tagged(element, 1); })) : Tagged(type, 0);
            if (step != Step::Ok)
                return step;
        }
        return Step::Ok;
    }

    std::span<uint8_t const> _blob;
    size_t _at;
};

// Whether a TypeDefOrRef names System.Type.
bool IsSystemType(Metadata const& m, uint32_t coded)
{
    auto type = m.Decode(Coded::TypeDefOrRef, coded);
    if (!type || type->row == 0 || type->table == kTypeSpec)
        return false;
    return m.String(m.Cell(type->table, type->row, 1)) == "Type" && m.String(m.Cell(type->table, type->row, 2)) == "System";
}

// A constructor parameter's type, as far as its value's encoding needs it.
struct ParameterType {
    uint8_t type = 0;
    uint8_t element = 0; // of an array
};

std::optional<uint8_t> ElementType(Metadata const& m, std::span<uint8_t const> signature, size_t& at)
{
    if (at >= signature.size())
        return std::nullopt;
    uint8_t type = signature[at++];
    if ((type >= kBoolean && type <= kR8) || type == kString || type == kObject)
        return type;
    if (type == kClass || type == kValueType) {
        auto coded = ReadCompressed(signature, at);
        if (!coded)
            return std::nullopt;
        if (type == kValueType)
            return kEnum; // the only value types an attribute takes
        return IsSystemType(m, *coded) ? std::optional<uint8_t>(kSystemType) : std::nullopt;
    }
    return std::nullopt;
}

ValueReader::Step Value(ValueReader& value, uint8_t type)
{
    using Step = ValueReader::Step;
    if (type == kEnum)
        return Step::Unknown;
    if (type == kObject) {
        uint8_t tag = 0;
        return value.Byte(tag) && tag != kBoxed ? value.TaggedWithHeader(tag, 1) : Step::Bad;
    }
    return value.Tagged(type, 0);
}

// The fixed arguments of the constructor with signature `signature`.
ValueReader::Step FixedArguments(Metadata const& m, std::span<uint8_t const> signature, ValueReader& value)
{
    using Step = ValueReader::Step;
    size_t at = 1; // past the calling convention, checked with the signatures
    auto count = ReadCompressed(signature, at);
    if (!count || at >= signature.size() || signature[at++] != 0x01) // a constructor returns nothing
        return Step::Bad;
    for (uint32_t i = 0; i < *count; i++) {
        if (at < signature.size() && signature[at] == kArray) {
            at++;
            auto element = ElementType(m, signature, at);
            if (!element)
                return Step::Bad;
            if (auto step = value.Elements([&] { return Value(value, *element); }); step != Step::Ok)
                return step;
            continue;
        }
        auto type = ElementType(m, signature, at);
        if (!type)
            return Step::Bad;
        if (auto step = Value(value, *type); step != Step::Ok)
            return step;
    }
    return Step::Ok;
}

}

Result<void> CheckCustomAttributes(Metadata const& m)
{
    using Step = ValueReader::Step;
    for (uint32_t row = 1; row <= m.rows[kCustomAttribute]; row++) {
        auto constructor = *m.Decode(Coded::CustomAttributeType, m.Cell(kCustomAttribute, row, 1));
        if (constructor.table == kMemberRef) {
            auto parent = *m.Decode(Coded::MemberRefParent, m.Cell(kMemberRef, constructor.row, 0));
            // Attribute types are neither generic nor module-level functions.
            if (parent.table != kTypeRef && parent.table != kTypeDef)
                return Bad("custom attribute constructor of no plain type in CustomAttribute row " + std::to_string(row));
        }
        auto signature = m.Blob(m.Cell(constructor.table, constructor.row, constructor.table == kMethodDef ? 4 : 2));
        auto blob = m.Blob(m.Cell(kCustomAttribute, row, 2));
        if (!signature || !blob || blob->size() < 2)
            return Bad("bad custom attribute value in CustomAttribute row " + std::to_string(row));
        ValueReader value(*blob);
        Step step = FixedArguments(m, *signature, value);
        if (step == Step::Ok)
            step = value.Named();
        if (step == Step::Bad)
            return Bad("custom attribute value the constructor does not match in CustomAttribute row " + std::to_string(row));
    }
    return {};
}

}
