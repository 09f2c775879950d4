/*
 * Damages copies of the fixture assembly a few bytes at a time and asserts at which stage each is
 * refused and with what error. Located finds the metadata of an image and turns a table, row and
 * column into a file offset to overwrite. The changed bytes go first to CheckImage, which sees one
 * image alone, and then to Domain::LoadAssembly. Structural damage already fails in CheckImage,
 * while a bad base type from another assembly or type-unsafe code passes it and fails only on
 * loading. A digest accepted by Domain is held outside the single domain, so later domains see it
 * too.
 */
#include "platform/interp/verify/image_check.h"
#include "platform/interp/verify/image_check_internal.h"

#include "interp_test_support.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>

namespace {

using namespace InterpTest;
using Interp::Domain;
using Interp::MemoryStream;
namespace Check = Interp::Internal::ImageCheck;

// Assemblies that compilers wrote: the framework's, the binding assemblies and the fixtures.
std::vector<std::filesystem::path> RealAssemblies()
{
    std::vector<std::filesystem::path> paths;
    // This iterator throws when the directory does not exist, so a machine without these
    // assemblies fails the test instead of skipping it.
    for (auto const& entry : std::filesystem::directory_iterator("/usr/lib/mono/4.5")) {
        if (entry.path().extension() == ".dll")
            paths.push_back(entry.path());
    }
    for (auto const& name : Interp::Runtime::BindingAssemblies())
        paths.push_back(Interp::Runtime::BindingDirectory() / name);
    paths.push_back(FixturePath("Fixture.dll"));
    paths.push_back(FixturePath("v2/Fixture.dll"));
    return paths;
}

TEST(InterpImageCheck, AssemblyImagesCompilersWritePass)
{
    ASSERT_TRUE(Interp::Runtime::Start());
    // EXPECT keeps the loop going, so one run names each assembly that is wrongly refused. The
    // streamed error is evaluated only on a failure, when there is an error to read.
    for (auto const& path : RealAssemblies()) {
        auto checked = Interp::Internal::CheckImage(ReadBytes(path));
        EXPECT_TRUE(checked) << path << ": " << checked.GetError().message;
    }
}


// The metadata of an image as the check locates it, for writing damage into chosen cells.
struct Located {
    // The metadata is located in this buffer and the blobs it hands out point into it. The damage
    // functions rely on that when they subtract bytes.data() from a blob's address to get a file
    // offset.
    std::vector<std::byte> bytes;
    Check::Metadata m;

    explicit Located(std::vector<std::byte> image)
        : bytes(std::move(image))
    {
        // ASSERT_TRUE returns from its function and cannot be used in a constructor, so a failure
        // here is recorded and construction goes on.
        EXPECT_TRUE(Check::LocateMetadata(bytes, m));
    }
    // Rows count from 1, as in metadata tokens. With rows of 14 bytes, a column at offset 4 in row
    // 3 lies 2 * 14 + 4 = 32 bytes after the start of the table.
    uint64_t CellOffset(Check::Table t, uint32_t row, size_t column) const
    {
        return m.tableOffset[t] + uint64_t(row - 1) * m.rowSize[t] + m.cells[t][column].first;
    }
    void SetCell(Check::Table t, uint32_t row, size_t column, uint32_t value)
    {
        // Copies only as many bytes as the column is wide, which depends on the image's heap and
        // table sizes. A two-byte column takes the low half of the value on a little-endian
        // machine.
        std::memcpy(bytes.data() + CellOffset(t, row, column), &value, m.cells[t][column].second);
    }
    // Returns the first row whose name matches, without looking at namespace or owning type. A
    // miss fails the test but still returns row 1, so that the caller's offset arithmetic has a
    // row to work with.
    uint32_t Row(Check::Table t, size_t nameColumn, std::string_view name) const
    {
        for (uint32_t row = 1; row <= m.rows[t]; row++) {
            if (m.String(m.Cell(t, row, nameColumn)) == name)
                return row;
        }
        ADD_FAILURE() << "no row named " << name;
        return 1;
    }
    // The file offset of a method's code.
    uint64_t Code(uint32_t method) const
    {
        uint64_t body = *m.FileOffset(m.Cell(Check::kMethodDef, method, 0), 1);
        // The low two bits of the first body byte give the header form: 3 means a fat header of 12
        // bytes, otherwise the header is the single byte itself. A first byte of 0x13 skips 12
        // bytes, 0x1E skips one.
        return body + ((uint8_t(bytes[body]) & 3) == 3 ? 12 : 1);
    }
};

TEST(InterpImageCheck, DamageMonoWouldAbortOrCrashOnIsRefusedBeforeItLoads)
{
    using namespace Check;
    // Read once and copied into a new Located for each case, so damage from one case never reaches
    // the next.
    std::vector<std::byte> good = ReadBytes(FixturePath("Fixture.dll"));
    struct Case {
        char const* what;
        std::function<void(Located&)> damage;
        // Matched as a part of the reported message, so a case need not spell out row numbers or
        // offsets.
        char const* message;
    };
    // Column 3 of TypeDef, the base type, is a coded index: the low two bits choose TypeDef (0),
    // TypeRef (1) or TypeSpec (2) and the rest is the row. The value 2 is therefore TypeSpec row
    // 0, and row 5 shifted left by two, 20, is TypeDef row 5.
    Case cases[] = {
        { "a base type with a tag but no row", [](Located& l) { l.SetCell(kTypeDef, l.Row(kTypeDef, 1, "Program"), 3, 2); }, "bad TypeSpec reference" },
        { "an interface as the base type",
            [](Located& l) { l.SetCell(kTypeDef, l.Row(kTypeDef, 1, "Program"), 3, l.Row(kTypeDef, 1, "IShape") << 2); }, "bad base type" },
        { "a platform invoke flag without its import",
            [](Located& l) { l.SetCell(kMethodDef, l.Row(kMethodDef, 3, "Version"), 2, l.m.Cell(kMethodDef, l.Row(kMethodDef, 3, "Version"), 2) | 0x2000); },
            "platform invoke without its import" },
        { "a field data flag without data",
            [](Located& l) { l.SetCell(kField, l.Row(kField, 1, "runs"), 0, l.m.Cell(kField, l.Row(kField, 1, "runs"), 0) | 0x0100); },
            "flags disagree with FieldRVA" },
        { "a string index past the heap", [](Located& l) { l.SetCell(kTypeDef, 2, 1, l.m.strings.size + 5); }, "string index outside the heap" },
        { "a method list running backwards", [](Located& l) { l.SetCell(kTypeDef, l.m.rows[kTypeDef], 5, 1); }, "decreasing MethodDef list" },
        { "a relocation directory past the end",
            [](Located& l) {
                // The four bytes at 0x3C hold the offset of the PE signature.
                uint32_t pe = *l.m.Read<uint32_t>(0x3C);
                uint32_t huge = 0x7FFFFFFF;
                // Skips the signature and file header (24), the optional header fields before the
                // directories (96) and five directories of 8 bytes, then 4 more to reach the size
                // field. With pe at 128 the write lands at 292.
                std::memcpy(l.bytes.data() + pe + 24 + 96 + 5 * 8 + 4, &huge, 4);
            },
            "PE data directory 5 outside the image" },
        { "a base type instantiating a type past the table",
            [](Located& l) {
                for (uint32_t row = 1; row <= l.m.rows[kTypeSpec]; row++) {
                    auto blob = *l.m.Blob(l.m.Cell(kTypeSpec, row, 0));
                    // Byte 0 marks a generic instantiation and byte 2 starts the compressed index
                    // of the generic type. Below 0x80 that index is a single byte, and zero low
                    // bits mean it names a TypeDef.
                    if (blob.size() >= 3 && blob[0] == 0x15 && blob[2] < 0x80 && (blob[2] & 3) == 0) {
                        auto at = size_t(blob.data() + 2 - reinterpret_cast<uint8_t const*>(l.bytes.data()));
                        // The new index, 31 * 4 = 124, is still below 0x80, so it stays one byte
                        // long and the rest of the signature keeps its place.
                        l.bytes[at] = std::byte(0x7C); // TypeDef row 31
                        // Makes the altered signature the base type of Program, tag 2 being
                        // TypeSpec.
                        l.SetCell(kTypeDef, l.Row(kTypeDef, 1, "Program"), 3, (row << 2) | 2);
                        return;
                    }
                }
                // Reached only when the fixture holds no suitable row. Without it the image would
                // go on undamaged and the later assertion would not say why.
                ADD_FAILURE() << "no generic instantiation of a type defined here";
            },
            "bad TypeDef in a signature" },
        { "a method with two roles", [](Located& l) { l.SetCell(kMethodSemantics, 1, 0, 0x03); }, "bad method role" },
        { "a vararg call site of a method that is not vararg", [](Located& l) { l.SetCell(kMemberRef, 1, 0, (1u << 3) | 3); },
            "a method reference to a method that is not vararg" },
        { "an open generic base type", [](Located& l) { l.SetCell(kTypeDef, l.Row(kTypeDef, 1, "Program"), 3, (l.Row(kTypeRef, 1, "List`1") << 2) | 1); },
            "an open generic base type" },
        { "a method with an unmanaged calling convention",
            [](Located& l) {
                // Column 4 of MethodDef is the signature, and its first byte carries the calling
                // convention.
                auto blob = *l.m.Blob(l.m.Cell(kMethodDef, l.Row(kMethodDef, 3, "Version"), 4));
                l.bytes[size_t(blob.data() - reinterpret_cast<uint8_t const*>(l.bytes.data()))] = std::byte(0x01); // C
            },
            "an unmanaged calling convention in MethodDef row" },
        { "a custom attribute without a value", [](Located& l) { l.SetCell(kCustomAttribute, 1, 2, 0); }, "bad custom attribute value" },
        { "a custom attribute constructor of a type specification", [](Located& l) {
                auto constructor = *l.m.Decode(Coded::CustomAttributeType, l.m.Cell(kCustomAttribute, 1, 1));
                // Inside a lambda this leaves only the lambda. The case then runs on with an
                // undamaged image, and the assertions after it fail as well.
                ASSERT_EQ(constructor.table, kMemberRef);
                // The parent column has three tag bits, so (1 << 3) | 4 = 12 names TypeSpec row 1.
                // With tag 3 the same column names a MethodDef, as in the vararg case.
                l.SetCell(kMemberRef, constructor.row, 0, (1u << 3) | 4);
            },
            "custom attribute constructor of no plain type" },
        { "a named argument of no known kind", [](Located& l) {
                // The first value with a named argument after a constructor without parameters.
                for (uint32_t row = 1; row <= l.m.rows[kCustomAttribute]; row++) {
                    auto constructor = *l.m.Decode(Coded::CustomAttributeType, l.m.Cell(kCustomAttribute, row, 1));
                    auto signature = *l.m.Blob(l.m.Cell(constructor.table, constructor.row, constructor.table == kMethodDef ? 4 : 2));
                    auto value = *l.m.Blob(l.m.Cell(kCustomAttribute, row, 2));
                    // Byte 1 of the signature is the parameter count. With no parameters the value
                    // is a two-byte prolog, a two-byte count of named arguments and then the first
                    // one's kind at offset 4, where only 0x53 (field) and 0x54 (property) are
                    // defined.
                    if (signature[1] == 0 && value.size() > 4 && value[2] != 0) {
                        l.bytes[size_t(value.data() - reinterpret_cast<uint8_t const*>(l.bytes.data())) + 4] = std::byte(0x52);
                        return;
                    }
                }
                ADD_FAILURE() << "no named argument";
            },
            "custom attribute value the constructor does not match" },
        { "a base type given as a generic parameter", [](Located& l) {
                for (uint32_t row = 1; row <= l.m.rows[kTypeSpec]; row++) {
                    auto blob = *l.m.Blob(l.m.Cell(kTypeSpec, row, 0));
                    if (!blob.empty() && blob[0] == 0x15) {
                        // Only the leading byte changes, so the TypeSpec keeps its row and length
                        // but now claims to be a generic parameter.
                        l.bytes[size_t(blob.data() - reinterpret_cast<uint8_t const*>(l.bytes.data()))] = std::byte(0x13); // VAR
                        l.SetCell(kTypeDef, l.Row(kTypeDef, 1, "Program"), 3, (row << 2) | 2);
                        return;
                    }
                }
                ADD_FAILURE() << "no generic instantiation";
            },
            "a base type that is no generic instantiation" },
        { "an abstract value type", [](Located& l) { l.SetCell(kTypeDef, l.Row(kTypeDef, 1, "Vec3"), 0, l.m.Cell(kTypeDef, l.Row(kTypeDef, 1, "Vec3"), 0) | 0x80); },
            "an abstract or unsealed value type" },
        { "a call of a field", [](Located& l) {
                // ldstr "v1" becomes call of the first field reference.
                uint64_t code = l.Code(l.Row(kMethodDef, 3, "Version"));
                // Steps over leading nops to reach ldstr. That instruction and call are both one
                // opcode byte and a four-byte token, so the code after them does not move.
                while (l.bytes[code] == std::byte(0x00))
                    code++;
                for (uint32_t row = 1; row <= l.m.rows[kMemberRef]; row++) {
                    auto blob = *l.m.Blob(l.m.Cell(kMemberRef, row, 2));
                    if (blob[0] == 0x06) {
                        // A token is the table number in the top byte and the row below it: row 3
                        // of MemberRef, table 0x0A, is 0x0A000003.
                        uint32_t token = (uint32_t(kMemberRef) << 24) | row;
                        l.bytes[code] = std::byte(0x28);
                        std::memcpy(l.bytes.data() + code + 1, &token, 4);
                        return;
                    }
                }
                ADD_FAILURE() << "no field reference";
            },
            "bad token at IL offset" },
        { "an opcode that does not exist", [](Located& l) { l.bytes[l.Code(l.Row(kMethodDef, 3, "Version"))] = std::byte(0x24); }, "unknown opcode" },
    };
    // One domain serves all cases, so each refusal must leave it able to take the next image.
    Domain& domain = NewDomain();
    for (auto const& c : cases) {
        SCOPED_TRACE(c.what);
        Located located(good);
        c.damage(located);
        auto checked = Interp::Internal::CheckImage(located.bytes);
        // Guards the GetError call below, which needs a failed result. A failure here ends the
        // whole test, and the cases after it do not run.
        ASSERT_FALSE(checked);
        EXPECT_NE(checked.GetError().message.find(c.message), std::string::npos) << checked.GetError().message;
        MemoryStream code(located.bytes);
        auto loaded = domain.LoadAssembly(code);
        ASSERT_FALSE(loaded);
        EXPECT_EQ(loaded.GetError().typeName, "System.BadImageFormatException");
    }
    // The undamaged bytes must still load in the same domain, which shows that the refusals came
    // from the damage and not from the fixture or the domain.
    MemoryStream intact(good);
    EXPECT_TRUE(domain.LoadAssembly(intact));
}

TEST(InterpImageCheck, BaseTypesOfOtherAssembliesAreCheckedWhenItLoads)
{
    // Only mscorlib knows that IDisposable is an interface and String sealed.
    for (auto name : { "IDisposable", "String" }) {
        SCOPED_TRACE(name);
        Located located(ReadBytes(FixturePath("Fixture.dll")));
        // Tag 1 makes this a TypeRef, which holds only a name and a scope, so the image alone
        // cannot tell what kind of type it is.
        located.SetCell(Check::kTypeDef, located.Row(Check::kTypeDef, 1, "Program"), 3, (located.Row(Check::kTypeRef, 1, name) << 2) | 1);
        ASSERT_TRUE(Interp::Internal::CheckImage(located.bytes));
        Domain& domain = NewDomain();
        MemoryStream stream(located.bytes);
        auto loaded = domain.LoadAssembly(stream);
        ASSERT_FALSE(loaded);
        EXPECT_EQ(loaded.GetError().message, "invalid assembly image: type " + std::to_string(located.Row(Check::kTypeDef, 1, "Program"))
                + " derives from an interface or a sealed type");
    }
}

TEST(InterpImageCheck, TypeUnsafeCodeIsRefusedWhenItLoads)
{
    // Version returns a string; an int in its place passes every structural check and would be
    // used as a pointer.
    Located located(ReadBytes(FixturePath("Fixture.dll")));
    uint64_t code = located.Code(located.Row(Check::kMethodDef, 3, "Version"));
    while (located.bytes[code] == std::byte(0x00)) // nop
        code++;
    ASSERT_EQ(located.bytes[code], std::byte(0x72)); // ldstr
    // Both instructions are an opcode and four bytes, so the string token simply becomes the
    // integer constant and the following code stays aligned.
    located.bytes[code] = std::byte(0x20);           // ldc.i4
    ASSERT_TRUE(Interp::Internal::CheckImage(located.bytes));
    Domain& domain = NewDomain();
    MemoryStream stream(located.bytes);
    auto loaded = domain.LoadAssembly(stream);
    ASSERT_FALSE(loaded);
    // A different exception from the BadImageFormatException of structural damage: this one is
    // about the method body.
    EXPECT_EQ(loaded.GetError().typeName, "System.InvalidProgramException") << loaded.GetError().FullText();
    EXPECT_NE(loaded.GetError().message.find("Version"), std::string::npos);
}

TEST(InterpImageCheck, AVouchedDigestSparesTheVerifierForExactlyThoseBytes)
{
    // Type-unsafe code the verifier refuses; a signed statement of the content tool stands for the
    // verifier only on the bytes it names, not on a copy that differs by one trailing byte.
    Located located(ReadBytes(FixturePath("Fixture.dll")));
    uint64_t code = located.Code(located.Row(Check::kMethodDef, 3, "Version"));
    while (located.bytes[code] == std::byte(0x00))
        code++;
    located.bytes[code] = std::byte(0x20);
    // One byte past the image marks this copy as unseen by the other tests.
    located.bytes.push_back(std::byte(0x5a));
    auto vouched = located.bytes;
    auto other = located.bytes;
    // The extra byte lies past the image, so both copies hold the same code and only their digests
    // differ.
    other.push_back(std::byte(0x00));
    auto digest = Crypto::Sha256Of(std::span(reinterpret_cast<uint8_t const*>(vouched.data()), vouched.size()));
    // The digest must be unknown beforehand, or the load at the end would prove nothing about
    // accepting it.
    EXPECT_FALSE(Domain::IsVerifiedImage(digest));
    Domain::AcceptVerifiedImage(digest);

    MemoryStream unvouched(other);
    auto refused = NewDomain().LoadAssembly(unvouched);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.GetError().typeName, "System.InvalidProgramException");
    MemoryStream stream(vouched);
    // A domain made after the digest was accepted honours it, though the code is the same that was
    // just refused.
    EXPECT_TRUE(NewDomain().LoadAssembly(stream));
}

TEST(InterpImageCheck, MonoCrashHandlerStartsNoDebugger)
{
    // The variables are read only after the start, since the test is about the environment as it
    // stands once the runtime is up.
    ASSERT_TRUE(Interp::Runtime::Start());
    char const* debug = std::getenv("MONO_DEBUG");
    // Building a std::string from a null pointer is undefined, so a missing variable has to end
    // the test here.
    ASSERT_NE(debug, nullptr);
    EXPECT_NE(std::string(debug).find("no-gdb-backtrace"), std::string::npos);
    EXPECT_STREQ(std::getenv("MONO_CRASH_NOFILE"), "1");
}

}
