/*
 * Native handlers registered on a Domain under a method key take the place of managed methods, and
 * these tests check what the handlers receive and how their results travel back. The usual path is
 * to take a domain from FixtureDomain, register a handler, then invoke a static fixture method
 * whose own managed body makes the redirected call. Handlers record what they see in locals of the
 * test, which are compared after the invocation. The log test also sets the FrameworkLog handler,
 * which is shared beyond one domain and is cleared at the end.
 */
#include "interp_test_support.h"

#include "platform/interp/framework_log.h"

#include <stdexcept>

using namespace Interp;
using namespace InterpTest;

TEST(InterpRedirection, DispatchesThroughTheCurrentDomainsTable)
{
    // Two domains from the same fixture, so a registration that leaked from one to the other would
    // show up in the results of plain.
    Domain& plain = FixtureDomain();
    Domain& redirected = FixtureDomain();
    std::vector<std::string> seen;
    // Multiplying instead of adding tells handler and managed body apart: for the arguments 2 and
    // 3 the handler gives 6 and the real Add gives 5.
    redirected.RegisterRedirection("Fixture.Calls::Add(System.Int32,System.Int32)", [&](RedirectionCall& call) -> Result<Value> {
        seen.push_back(std::string(call.key) + " " + call.method.Name() + " " + call.arguments[0].Describe() + " " + call.arguments[1].Describe());
        EXPECT_EQ(&call.domain, &redirected);
        return Value(*call.arguments[0].AsNumber<int>() * *call.arguments[1].AsNumber<int>());
    });

    EXPECT_EQ(redirected.InvokeStatic("Fixture.Calls", "UseAdd")->AsNumber<int>(), 6);
    EXPECT_EQ(plain.InvokeStatic("Fixture.Calls", "UseAdd")->AsNumber<int>(), 5);
    // A single entry proves that the call in plain never reached the handler, although both
    // domains ran the same UseAdd.
    EXPECT_EQ(seen, (std::vector<std::string> { "Fixture.Calls::Add(System.Int32,System.Int32) Add Int32 2 Int32 3" }));

    // Registering a method again replaces its handler; the key can come from the method itself.
    Method add = *MustFind(redirected, "Fixture.Calls").FindMethod("Add");
    // This overload takes the Method instead of a key string. The new result -1 can come neither
    // from the managed body (5) nor from the first handler (6).
    redirected.RegisterRedirection(add, [](RedirectionCall&) -> Result<Value> { return Value(-1); });
    EXPECT_EQ(redirected.InvokeStatic("Fixture.Calls", "UseAdd")->AsNumber<int>(), -1);
}

TEST(InterpRedirection, GenericCallsCarryTheirTypeArguments)
{
    Domain& domain = FixtureDomain();
    // Called before the registration to show the managed body's own answer, which the handler must
    // then displace.
    EXPECT_EQ(*domain.InvokeStatic("Fixture.Calls", "UseName")->AsString(), "plain");
    // The key names the generic method by its arity, `1, with no type argument in it, so the type
    // chosen at the call has to arrive through typeArguments.
    domain.RegisterRedirection("Fixture.Calls::Name`1()", [](RedirectionCall& call) -> Result<Value> {
        // The size is tested before indexing, so a wrong number of type arguments ends in a failed
        // comparison with "?" instead of an out of range read.
        return Value(call.typeArguments.size() == 1 ? call.typeArguments[0].FullName() : std::string("?"));
    });
    EXPECT_EQ(*domain.InvokeStatic("Fixture.Calls", "UseName")->AsString(), "System.Collections.Generic.List`1[System.Int32]");
}

TEST(InterpRedirection, HandlerFailuresRaiseManagedExceptionsInTheCaller)
{
    // A row pairs a handler that fails in one way with the start of the text that the managed
    // method Caught must return for it.
    struct Row {
        char const* what;
        RedirectionHandler handler;
        char const* caught;
    };
    // A type name that cannot be resolved falls back to System.Exception and keeps the message,
    // "odd". A C++ exception ends up as the same type with its what() text. The last handler
    // succeeds but returns a string where Add yields an int, which must surface as an
    // InvalidCastException.
    std::vector<Row> rows {
        { "error of a chosen type", [](RedirectionCall&) -> Result<Value> { return Error::Managed("System.NullReferenceException", "no scene object"); },
            "System.NullReferenceException: no scene object" },
        { "key not found", [](RedirectionCall&) -> Result<Value> { return Error::Managed("System.Collections.Generic.KeyNotFoundException", "Fixture.Nope"); },
            "System.Collections.Generic.KeyNotFoundException: Fixture.Nope" },
        { "unknown exception type", [](RedirectionCall&) -> Result<Value> { return Error::Managed("Velmor.NoSuchException", "odd"); },
            "System.Exception: odd" },
        { "C++ exception", [](RedirectionCall&) -> Result<Value> { throw std::runtime_error("native failure"); },
            "System.Exception: native failure" },
        { "result of the wrong type", [](RedirectionCall&) -> Result<Value> { return Value("not an int"); },
            "System.InvalidCastException" },
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(row.what);
        Domain& domain = FixtureDomain();
        domain.RegisterRedirection("Fixture.Calls::Add(System.Int32,System.Int32)", row.handler);
        auto caught = domain.InvokeStatic("Fixture.Calls", "Caught");
        // The invocation itself has to succeed, since the exception is handled in managed code and
        // its text comes back as an ordinary string; the next line dereferences that result.
        ASSERT_TRUE(caught) << caught.GetError().FullText();
        // rfind with position 0 is a prefix test, so the InvalidCastException row can give just
        // the type name and leave the message after it open.
        EXPECT_EQ(caught->AsString()->rfind(row.caught, 0), 0u) << *caught->AsString();

        // Uncaught in managed code, the exception comes back to C++ as an error.
        auto uncaught = domain.InvokeStatic("Fixture.Calls", "UseAdd");
        EXPECT_FALSE(uncaught);
    }
}

TEST(InterpRedirection, HandlersSeeTheManagedCallStack)
{
    Domain& domain = FixtureDomain();
    std::string stack;
    domain.RegisterRedirection("Fixture.Calls::Add(System.Int32,System.Int32)", [&](RedirectionCall& call) -> Result<Value> {
        // The text has to be taken inside the handler, while UseAdd is still waiting for its call
        // to return.
        stack = call.StackText();
        return Value(0);
    });
    ASSERT_TRUE(domain.InvokeStatic("Fixture.Calls", "UseAdd"));
    // The managed caller and its source file must be in the text, but the bridge frames between
    // managed code and the handler must be left out.
    EXPECT_NE(stack.find("Fixture.Calls.UseAdd"), std::string::npos) << stack;
    EXPECT_NE(stack.find("Bridged.cs:"), std::string::npos) << stack;
    EXPECT_EQ(stack.find("Velmor.Interop.Bridge"), std::string::npos) << stack;
}

TEST(InterpRedirection, FrameworkLogCallsReachTheHostOrItsRedirection)
{
    std::vector<std::pair<FrameworkLogLevel, std::string>> written;
    // The handler gets a string_view, so the text is copied into an owned string before it is
    // stored. It also holds a reference to written, which is why it must be removed before this
    // test returns.
    FrameworkLog::SetHandler([&](FrameworkLogLevel level, std::string_view text) { written.emplace_back(level, std::string(text)); });
    Domain& domain = FixtureDomain();
    ASSERT_TRUE(domain.InvokeStatic("Fixture.Engines", "Log", std::vector<Value> { "hi" }));
    // One call of Log writes twice: its argument at Info level, then 12.5 at Error level.
    EXPECT_EQ(written, (std::vector<std::pair<FrameworkLogLevel, std::string>> { { FrameworkLogLevel::Info, "hi" }, { FrameworkLogLevel::Error, "12.5" } }));

    // Every key the binding assemblies declared names one of their methods.
    for (std::string const& key : RedirectionPoints::Keys()) {
        // Keys that belong to fixture types can be in the list too and are not what this loop
        // checks.
        if (key.rfind("Fixture.", 0) == 0)
            continue;
        // The part before "::" is the full type name: "Velmor.Core.Log::Print(System.Object)"
        // gives "Velmor.Core.Log".
        Type type = domain.FindType(key.substr(0, key.find("::")));
        ASSERT_TRUE(type) << key;
        auto methods = type.Methods();
        EXPECT_TRUE(std::any_of(methods.begin(), methods.end(), [&](Method m) { return m.Key() == key; })) << key;
    }

    std::vector<Value> redirected;
    domain.RegisterRedirection("Velmor.Core.Log::Print(System.Object)", [&](RedirectionCall& call) -> Result<Value> {
        redirected.push_back(call.arguments.at(0));
        return Value();
    });
    // Drops the two entries of the first call, so the size check below counts the second call
    // alone.
    written.clear();
    ASSERT_TRUE(domain.InvokeStatic("Fixture.Engines", "Log", std::vector<Value> { "again" }));
    EXPECT_EQ(redirected, (std::vector<Value> { Value("again") }));
    // The redirected Print no longer reaches the host handler, while the Error message, which goes
    // through another method, still does: one entry is left instead of two.
    ASSERT_EQ(written.size(), 1u);
    EXPECT_EQ(written[0].first, FrameworkLogLevel::Error);
    FrameworkLog::SetHandler(nullptr);
}
