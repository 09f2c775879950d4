/*
 * Exercises the calls C++ makes into managed objects: creating and cloning instances, reading and
 * writing members, invoking methods, binding calls and building arrays and lists. Each test loads
 * the fixture into a domain of its own, so static fields start fresh. Arguments and results travel
 * as Value, where an empty Value stands for null or for the missing target of a static member.
 * Structs cross as C++ types only after a binder for their managed type is registered.
 */
#include "interp_test_support.h"

#include "platform/interp/bound_call.h"

using namespace Interp;
using namespace InterpTest;

namespace {

// Must match the field layout of Fixture.Vec3, for which it is registered as the binder.
struct V3 {
    float x, y, z;
};

// A failed read is recorded and gives an empty Value, so the comparison in the caller fails as
// well.
Value Read(Domain& domain, Value const& target, std::string_view name)
{
    auto value = domain.GetMember(target, name);
    EXPECT_TRUE(value) << name << ": " << value.GetError().FullText();
    return value ? value.Value() : Value();
}

}

TEST(InterpInvoke, CreatesInstancesWithOrWithoutTheirConstructor)
{
    Domain& domain = FixtureDomain();
    Type widget = MustFind(domain, "Fixture.Widget");
    Field created = *widget.FindField("created");

    Instance constructed = MustOk(domain.CreateInstance(widget));
    EXPECT_EQ(constructed.GetType(), widget);
    EXPECT_EQ(Read(domain, Value(constructed), "count").AsNumber<int>(), 7);
    EXPECT_EQ(*Read(domain, Value(constructed), "_label").AsString(), "init");
    // The static counter is read with an empty target and shows that the constructor without
    // parameters ran once.
    EXPECT_EQ(domain.GetField(created, Value())->AsNumber<int>(), 1);

    Instance withArgument = MustOk(domain.CreateInstance(widget, std::vector<Value> { 5 }));
    EXPECT_EQ(Read(domain, Value(withArgument), "count").AsNumber<int>(), 5);

    // No constructor or field initializer runs, so count is 0 instead of 7 and the label is null.
    Instance bare = MustOk(domain.CreateUninitialized(widget));
    EXPECT_EQ(Read(domain, Value(bare), "count").AsNumber<int>(), 0);
    EXPECT_TRUE(Read(domain, Value(bare), "_label").IsNone());
    // Still 1: neither the constructor taking a number nor the uninitialized creation raises it.
    EXPECT_EQ(domain.GetField(created, Value())->AsNumber<int>(), 1);

    // A value type is created as an object too, and its method can be invoked on it: 1 + 2 + 3 =
    // 6.
    Instance vec = MustOk(domain.CreateInstance(MustFind(domain, "Fixture.Vec3"), std::vector<Value> { 1.0f, 2.0f, 3.0f }));
    auto sum = domain.Invoke(Value(vec), "Sum");
    ASSERT_TRUE(sum) << sum.GetError().FullText();
    EXPECT_EQ(sum->AsNumber<float>(), 6.0f);

    // Both types are found, so the failure comes from creating them and not from the lookup.
    for (char const* name : { "Fixture.Base", "Fixture.IShape" })
        EXPECT_FALSE(domain.CreateInstance(MustFind(domain, name))) << name;
    // The class has no constructor taking two numbers.
    EXPECT_FALSE(domain.CreateInstance(widget, std::vector<Value> { 1, 2 }));
}

TEST(InterpInvoke, GetsAndSetsFieldsAndProperties)
{
    Domain& domain = FixtureDomain();
    Type widget = MustFind(domain, "Fixture.Widget");
    Value target(MustOk(domain.CreateInstance(widget)));

    struct Row {
        char const* member;
        Value value;
    };
    // The rows cover a public and a private field, a property, an enum-like byte value and members
    // inherited from the base class. The private label is written before the property, which is
    // read once more after the loop.
    std::vector<Row> rows {
        { "count", Value(11) },
        { "_label", Value("private") },
        { "Label", Value("through the property") },
        { "baseField", Value(-4) },
        { "color", Value(uint8_t(4)) },
        { "BaseProperty", Value(9) },
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(row.member);
        ASSERT_TRUE(domain.SetMember(target, row.member, row.value));
        EXPECT_EQ(Read(domain, target, row.member), row.value);
    }
    EXPECT_EQ(*Read(domain, target, "Label").AsString(), "through the property");

    // A number of another kind converts to the member's type.
    ASSERT_TRUE(domain.SetMember(target, "count", Value(int64_t(12))));
    // Comparing with an int Value also checks the kind: the 64-bit 12 was stored as the field's
    // own 32-bit type.
    EXPECT_EQ(Read(domain, target, "count"), Value(12));

    // Static members take an empty Value as their target.
    Field shared = *widget.FindField("shared");
    ASSERT_TRUE(domain.SetField(shared, Value(), Value("changed")));
    EXPECT_EQ(*domain.GetField(shared, Value())->AsString(), "changed");
    Property staticProperty = *widget.FindProperty("StaticProperty");
    ASSERT_TRUE(domain.SetProperty(staticProperty, Value(), Value(3)));
    EXPECT_EQ(domain.GetProperty(staticProperty, Value())->AsNumber<int>(), 3);
    EXPECT_EQ(domain.GetField(*widget.FindField("Answer"), Value())->AsNumber<int>(), 42);

    auto wrongType = domain.SetMember(target, "count", Value("text"));
    ASSERT_FALSE(wrongType);
    EXPECT_EQ(wrongType.GetError().typeName, "System.ArgumentException");
    EXPECT_FALSE(domain.GetMember(target, "missing"));
    // The constant could be read above but refuses to be written.
    EXPECT_FALSE(domain.SetField(*widget.FindField("Answer"), Value(), Value(1)));
    // Without a target there is no object whose class could be searched for the name.
    EXPECT_FALSE(domain.GetMember(Value(), "count"));

    // A failing static constructor is an error of the access, and the process goes on.
    auto broken = domain.GetField(*MustFind(domain, "Fixture.Broken").FindField("value"), Value());
    ASSERT_FALSE(broken);
    EXPECT_EQ(broken.GetError().typeName, "System.TypeInitializationException");
    // The outer error only says that type initialization failed; the exception the static
    // constructor threw is the inner one.
    ASSERT_TRUE(broken.GetError().inner);
    EXPECT_EQ(broken.GetError().inner->message, "static init");
}

// Text that is not UTF-8 crosses into managed strings with U+FFFD for each invalid sequence: no
// byte after a broken one is swallowed and no overlong form becomes another character.
TEST(InterpInvoke, StringsThatAreNotUtf8CrossWithReplacements)
{
    Domain& domain = FixtureDomain();
    Type widget = MustFind(domain, "Fixture.Widget");
    Instance self = MustOk(domain.CreateInstance(widget));
    struct Row {
        char const* sent;
        char const* back;
    };
    // The literal "\xC3" "A" is split because a hex escape would otherwise take the A as another
    // digit. The rows are a lead byte without its continuation, an overlong slash, an encoded
    // surrogate, and a valid four-byte character that must come back unchanged. The bytes EF BF BD
    // are U+FFFD itself.
    Row const rows[] = {
        { "\xC3" "A", "\xEF\xBF\xBD" "A" },
        { "\xC0\xAF", "\xEF\xBF\xBD" },
        { "a\xED\xA0\x80z", "a\xEF\xBF\xBDz" },
        { "\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80" },
    };
    for (Row const& row : rows) {
        // Echo returns its argument, so each text is converted in both directions before the
        // comparison.
        auto result = domain.Invoke(Value(self), "Echo", std::vector<Value> { Value(row.sent) });
        ASSERT_TRUE(result) << result.GetError().FullText();
        EXPECT_EQ(result.Value(), Value(row.back)) << result.Value().Describe();
    }
}

TEST(InterpInvoke, PassesEveryKindOfArgument)
{
    Domain& domain = FixtureDomain();
    // Needed before any V3 crosses: Move and the position field below pass the struct by its C++
    // layout.
    ASSERT_TRUE(domain.RegisterValueTypeBinder<V3>("Fixture.Vec3"));
    Type widget = MustFind(domain, "Fixture.Widget");
    Instance self = MustOk(domain.CreateInstance(widget));
    // A second widget lets Identify tell the target itself from another object of the same class.
    Instance other = MustOk(domain.CreateInstance(widget));
    Value labeled = MustOk(domain.Invoke(Value(self), "MakeLabeled", std::vector<Value> { "x", 3 }));
    // This value comes back as an object handle, which the Text row then passes on as an argument.
    ASSERT_EQ(labeled.Kind(), ValueKind::Instance);

    struct Row {
        char const* method;
        std::vector<Value> arguments;
        Value expected;
    };
    // Numbers convert to the parameter's type, so a 64-bit 2 and a byte 3 still add to 5. Wide
    // doubles 1 << 40, which would be lost if it were cut to 32 bits. The Concat rows show which
    // managed type each C++ value is boxed as when the parameter does not fix one.
    std::vector<Row> rows {
        { "Add", { 2, 3 }, Value(5) },
        { "Add", { int64_t(2), uint8_t(3) }, Value(5) },
        { "Not", { true }, Value(false) },
        { "Scale", { 1.5f, 2.0 }, Value(3.0) },
        { "Wide", { int64_t(1) << 40 }, Value(int64_t(1) << 41) },
        { "Next", { char16_t('a') }, Value(char16_t('b')) },
        { "Paint", { 4 }, Value(uint8_t(4)) },
        { "Concat", { "a", Value() }, Value("anull") },
        { "Concat", { "a", 3 }, Value("aInt32:3") },
        { "Concat", { "a", 2.5f }, Value("aSingle:2.5") },
        { "Concat", { "a", true }, Value("aBoolean:True") },
        { "Concat", { "a", "b" }, Value("aString:b") },
        { "Concat", { Value(), Value(self) }, Value("Widget:Fixture.Widget") },
        { "Text", { labeled }, Value("x=3") },
        { "Identify", { Value(self) }, Value("self") },
        { "Identify", { Value(other) }, Value("other") },
        { "Identify", { Value() }, Value("none") },
        { "Echo", { Value("é中") }, Value("é中") },
        { "Self", {}, Value(self) },
        { "Kind", {}, Value("widget") },
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(std::string(row.method) + " -> " + row.expected.Describe());
        auto result = domain.Invoke(Value(self), row.method, row.arguments);
        ASSERT_TRUE(result) << result.GetError().FullText();
        EXPECT_EQ(result.Value(), row.expected) << result.Value().Describe();
    }

    // The struct goes in and a moved one comes back: x becomes 1 + 0.5 = 1.5 while z stays 3.
    auto moved = domain.Invoke(Value(self), "Move", std::vector<Value> { Value::FromStruct(V3 { 1, 2, 3 }), 0.5f });
    ASSERT_TRUE(moved) << moved.GetError().FullText();
    auto v = moved->AsStruct<V3>();
    ASSERT_TRUE(v);
    EXPECT_EQ(v->x, 1.5f);
    EXPECT_EQ(v->z, 3.0f);
    ASSERT_TRUE(domain.SetMember(Value(self), "position", Value::FromStruct(V3 { 7, 8, 9 })));
    EXPECT_EQ(Read(domain, Value(self), "position").AsStruct<V3>()->y, 8.0f);

    struct Bad {
        char const* method;
        std::vector<Value> arguments;
        char const* error;
    };
    // Conversion has limits: text does not become a number, an int does not become a bool, and
    // neither text nor a number stands in for an object or struct.
    for (Bad const& bad : { Bad { "Add", { "x", 1 }, "System.ArgumentException" }, Bad { "Not", { 1 }, "System.ArgumentException" },
             Bad { "Identify", { "text" }, "System.ArgumentException" }, Bad { "Move", { 1, 2.0f }, "System.ArgumentException" } }) {
        SCOPED_TRACE(bad.method);
        auto result = domain.Invoke(Value(self), bad.method, bad.arguments);
        ASSERT_FALSE(result);
        EXPECT_EQ(result.GetError().typeName, bad.error) << result.GetError().FullText();
    }
    // The method is resolved beforehand, so what fails is the argument count and not a lookup by
    // name.
    auto wrongCount = domain.Invoke(*widget.FindMethod("Add"), Value(self), std::vector<Value> { 1 });
    ASSERT_FALSE(wrongCount);
    EXPECT_EQ(wrongCount.GetError().typeName, "System.Reflection.TargetParameterCountException");
    // An instance method without a target reports the same exception managed code would raise.
    auto noTarget = domain.Invoke(*widget.FindMethod("Add"), Value(), std::vector<Value> { 1, 2 });
    ASSERT_FALSE(noTarget);
    EXPECT_EQ(noTarget.GetError().typeName, "System.NullReferenceException");
}

TEST(InterpInvoke, VirtualMethodsDispatchOnTheTargetsClass)
{
    Domain& domain = FixtureDomain();
    Instance special = MustOk(domain.CreateInstance(MustFind(domain, "Fixture.Special")));
    // The method handles come from the base class and the interface, yet the object's own override
    // must run.
    Method baseKind = *MustFind(domain, "Fixture.Base").FindMethod("Kind");
    Method interfaceKind = *MustFind(domain, "Fixture.IShape").FindMethod("Kind");
    EXPECT_EQ(*domain.Invoke(baseKind, Value(special))->AsString(), "special");
    EXPECT_EQ(*domain.Invoke(interfaceKind, Value(special))->AsString(), "special");
    // A string is not an instance of the class that declares the method, so the call is refused.
    auto wrongTarget = domain.Invoke(baseKind, Value("a string"));
    ASSERT_FALSE(wrongTarget);
}

TEST(InterpInvoke, ClonesCopyFieldValuesIntoANewObject)
{
    Domain& domain = FixtureDomain();
    Instance original = MustOk(domain.CreateInstance(MustFind(domain, "Fixture.Widget"), std::vector<Value> { 3 }));
    Instance copy = MustOk(domain.Clone(original));
    // Equality of instances is identity: the two objects hold the same field values here and still
    // differ.
    EXPECT_FALSE(copy == original);
    EXPECT_EQ(Read(domain, Value(copy), "count"), Value(3));
    // Writing to the copy and then reading the original proves that they do not share storage.
    ASSERT_TRUE(domain.SetMember(Value(copy), "count", Value(4)));
    EXPECT_EQ(Read(domain, Value(original), "count"), Value(3));
}

TEST(InterpInvoke, BoundCallsSurviveCollectionsAndReportErrors)
{
    Domain& domain = FixtureDomain();
    Type widget = MustFind(domain, "Fixture.Widget");
    Instance target = MustOk(domain.CreateInstance(widget));
    BoundCall tick = MustOk(BoundCall::Create(domain, Value(target), *widget.FindMethod("Tick")));
    ASSERT_TRUE(tick.Invoke());
    // A collection may move or free objects, so the next call shows that the bound target is still
    // reached.
    Runtime::CollectGarbage();
    ASSERT_TRUE(tick.Invoke());
    BoundCall moved = std::move(tick);
    ASSERT_TRUE(moved.Invoke());
    // The count starts at 7 and each of the three calls adds one. The collection and the move in
    // between lose none.
    EXPECT_EQ(Read(domain, Value(target), "count"), Value(10));
    // The moved-from call gave up its binding and reports a failure instead of running.
    EXPECT_FALSE(tick.Invoke());

    // Boom is static, so it binds with an empty target. Its exception comes back as an error
    // result.
    BoundCall boom = MustOk(BoundCall::Create(domain, Value(), *widget.FindMethod("Boom")));
    auto failed = boom.Invoke();
    ASSERT_FALSE(failed);
    EXPECT_EQ(failed.GetError().message, "boom");
    // A virtual method binds to the target's override.
    Instance special = MustOk(domain.CreateInstance(MustFind(domain, "Fixture.Special")));
    EXPECT_TRUE(BoundCall::Create(domain, Value(special), *widget.FindMethod("Kind")));

    // Add takes two arguments, which a bound call has no way to pass, and Tick is an instance
    // method that needs a target. Both are refused when binding, before any call.
    EXPECT_FALSE(BoundCall::Create(domain, Value(target), *widget.FindMethod("Add")));
    EXPECT_FALSE(BoundCall::Create(domain, Value(), *widget.FindMethod("Tick")));
}

TEST(InterpInvoke, ArraysAndGenericListsAreMadeAndRead)
{
    Domain& domain = FixtureDomain();
    ASSERT_TRUE(domain.RegisterValueTypeBinder<V3>("Fixture.Vec3"));
    Type widget = MustFind(domain, "Fixture.Widget");
    Type int32 = MustFind(domain, "System.Int32");
    Value self(MustOk(domain.CreateInstance(widget)));

    // An array type made from its element type equals the one the field declares, so arrays made
    // here can be stored there.
    EXPECT_EQ(int32.MakeArrayType(), widget.FindField("values")->FieldType());
    // Elements convert like arguments do, so the 64-bit 3 becomes an Int32 element.
    Instance numbers = MustOk(domain.CreateArray(int32, std::vector<Value> { 1, 2, int64_t(3) }));
    ASSERT_TRUE(domain.SetMember(self, "values", Value(numbers)));
    EXPECT_EQ(MustOk(domain.ArrayElements(Read(domain, self, "values"))), (std::vector<Value> { 1, 2, 3 }));

    // An empty Value becomes a null element and reads back as empty.
    Instance widgets = MustOk(domain.CreateArray(widget, std::vector<Value> { self, Value() }));
    auto read = MustOk(domain.ArrayElements(Value(widgets)));
    ASSERT_EQ(read.size(), 2u);
    EXPECT_EQ(read[0], self);
    EXPECT_TRUE(read[1].IsNone());
    // Struct elements go in and out through the binder registered above.
    Instance vectors = MustOk(domain.CreateArray(MustFind(domain, "Fixture.Vec3"), std::vector<Value> { Value::FromStruct(V3 { 1, 2, 3 }) }));
    EXPECT_EQ(MustOk(domain.ArrayElements(Value(vectors)))[0].AsStruct<V3>()->z, 3.0f);
    EXPECT_FALSE(domain.CreateArray(int32, std::vector<Value> { "text" }));
    // A widget is not an array, so asking for its elements is an error.
    EXPECT_FALSE(domain.ArrayElements(self));

    // The generic definition has to be closed over its one type parameter before a list can be
    // created from it.
    Type list = MustFind(domain, "System.Collections.Generic.List`1").MakeGenericType({ widget });
    ASSERT_TRUE(list);
    EXPECT_TRUE(list.IsGenericList());
    EXPECT_EQ(list.ElementType(), widget);
    Value made(MustOk(domain.CreateInstance(list)));
    ASSERT_TRUE(domain.Invoke(made, "Add", std::vector<Value> { self }));
    EXPECT_EQ(Read(domain, made, "Count"), Value(1));
    // Two type arguments for one parameter give an empty type, which tests as false.
    EXPECT_FALSE(MustFind(domain, "System.Collections.Generic.List`1").MakeGenericType({ widget, widget }));
}
