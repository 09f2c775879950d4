#include "interp_test_support.h"

#include "platform/interp/internal_calls.h"

#include <stdexcept>

using namespace Interp;
using namespace InterpTest;

namespace {

std::string Echo(std::string text, bool twice)
{
    return twice ? text + text : text;
}

Result<int32_t> Fail(int32_t how)
{
    switch (how) {
    case 0:
        return 7;
    case 1:
        return Error::Managed("System.InvalidOperationException", "not now");
    case 2:
        return Error::Bridge("no managed type");
    case 3:
        throw std::runtime_error("thrown in C++");
    default:
        throw 42;
    }
}

std::optional<std::string> Maybe(bool some)
{
    return some ? std::optional<std::string>("x") : std::nullopt;
}

int32_t Answer()
{
    return 42;
}

std::string Text(Result<Value> result)
{
    return result && result.Value().AsString() ? *result.Value().AsString() : "(failed)";
}

}

TEST(InterpInternalCalls, ABodyAddedToTheTableIsWhatTheExternCalls)
{
    // Domains share one image per build; the one without symbols is one whose callers of these
    // externs no other test compiled before their bodies were added.
    Domain& domain = FixtureDomain(Symbols::Without);
    Assembly fixture = domain.HotAssemblies().back();
    std::vector<std::string> before = InternalCalls::Unregistered(fixture);
    EXPECT_EQ(before, (std::vector<std::string> { "Fixture.NativeCalls::Echo", "Fixture.NativeCalls::Fail", "Fixture.NativeCalls::Maybe", "Fixture.NativeCalls/Nested::Answer" }));

    InternalCalls::Add<&Echo>("Fixture.NativeCalls::Echo");
    InternalCalls::Add<&Fail>("Fixture.NativeCalls::Fail");
    InternalCalls::Add<&Maybe>("Fixture.NativeCalls::Maybe");
    // The nested type's name is the one Mono looks up: the call below finds its body.
    InternalCalls::Add<&Answer>(InternalCalls::NameOf(*MustFind(domain, "Fixture.NativeCalls+Nested").FindMethod("Answer")));
    EXPECT_TRUE(InternalCalls::Unregistered(fixture).empty());
    EXPECT_TRUE(InternalCalls::Contains("Fixture.NativeCalls/Nested::Answer"));
    EXPECT_EQ(domain.InvokeStatic("Fixture.NativeCalls", "CallNested")->AsNumber<int>(), 42);

    // Strings cross as UTF-8 both ways, bools as bools.
    struct EchoCase {
        std::string text;
        bool twice;
        std::string expected;
    };
    for (EchoCase const& row : std::vector<EchoCase> {
             { "plain", false, "plain" },
             { "版本", true, "版本版本" },
             { "", true, "" },
         }) {
        std::vector<Value> arguments { Value(row.text), Value(row.twice) };
        EXPECT_EQ(Text(domain.InvokeStatic("Fixture.NativeCalls", "CallEcho", arguments)), row.expected) << row.text;
    }
    EXPECT_EQ(domain.InvokeStatic("Fixture.NativeCalls", "MaybeIsNull", std::vector<Value> { Value(false) })->AsBool(), true);
    EXPECT_EQ(domain.InvokeStatic("Fixture.NativeCalls", "MaybeIsNull", std::vector<Value> { Value(true) })->AsBool(), false);

    // Failures become managed exceptions in the caller, never an unwind through its frames.
    struct FailCase {
        int how;
        std::string expected;
    };
    for (FailCase const& row : std::vector<FailCase> {
             { 0, "returned 7" },
             { 1, "System.InvalidOperationException: not now" },
             { 2, "System.Exception: no managed type" },
             { 3, "System.Exception: thrown in C++" },
             { 4, "System.Exception: an internal call failed" },
         }) {
        std::vector<Value> arguments { Value(row.how) };
        EXPECT_EQ(Text(domain.InvokeStatic("Fixture.NativeCalls", "CallFail", arguments)), row.expected) << row.how;
    }
}
