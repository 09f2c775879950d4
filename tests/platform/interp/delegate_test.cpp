/*
 * Checks the bridge between managed delegates in an interpreted domain and C++ callables. The
 * tests register signatures, converters, adaptors or struct binders on a domain, obtain delegates
 * from factory methods in the fixture assembly, and call them from C++. Registration belongs to
 * one domain and has to come before use, so each test sets up what it needs. The unhandled error
 * handler and the binding initialisers are reached without a domain object, so the tests that set
 * them also remove them.
 */
#include "interp_test_support.h"

#include "platform/interp/binding_initializer.h"

using namespace Interp;
using namespace InterpTest;

namespace {

// A distinct type around a plain callable, standing for a native callback type that the domain can
// produce only through a registered converter.
struct UiCallback {
    std::function<void()> call;
};

struct Predicate {
    std::function<bool(std::string)> test;
};

// Three floats, matching the layout of Fixture.Vec3, which the binder test relies on.
struct V3 {
    float x, y, z;
};

// Supplies only the two names. The registry goes by the base type name, so two adaptors with equal
// bases collide even though they are separate objects.
class TestAdaptor final : public CrossBindingAdaptor {
public:
    explicit TestAdaptor(std::string base)
        : _base(std::move(base))
    {
    }
    std::string BaseTypeName() const override { return _base; }
    std::string AdaptorTypeName() const override { return "TestAdaptor"; }

private:
    std::string _base;
};

// Calls a static factory and returns its delegate. A failure is recorded but does not stop the
// test, since the fatal gtest assertions cannot be used in a function that returns a value; the
// caller then gets an empty Value.
Value Make(Domain& domain, char const* factory)
{
    auto made = domain.InvokeStatic("Fixture.Delegates", factory);
    EXPECT_TRUE(made) << factory;
    return made ? made.Value() : Value();
}

int Calls(Domain& domain)
{
    // An empty Value takes the place of the instance because the field is static. The result is
    // dereferenced unchecked, so the field has to hold a number.
    return *domain.GetField(*MustFind(domain, "Fixture.Delegates").FindField("calls"), Value())->AsNumber<int>();
}

}

TEST(InterpDelegate, ManagedDelegatesBecomeCallablesOfRegisteredShapes)
{
    Domain& domain = FixtureDomain();
    // RegisterMethodDelegate lists the parameters of a void signature, while
    // RegisterFunctionDelegate takes the whole signature with its return type.
    domain.RegisterMethodDelegate<>();
    domain.RegisterMethodDelegate<bool>();
    domain.RegisterFunctionDelegate<bool(std::string)>();
    domain.RegisterFunctionDelegate<int(int, int)>();
    EXPECT_TRUE(domain.HasDelegateShape<void(bool)>());
    EXPECT_FALSE(domain.HasDelegateShape<void(float)>());

    auto action = MustOk(domain.MakeCallable<void()>(Make(domain, "MakeAction")));
    action();
    action();
    EXPECT_EQ(Calls(domain), 2);

    auto flag = MustOk(domain.MakeCallable<void(bool)>(Make(domain, "MakeFlag")));
    flag(true);
    EXPECT_EQ(*domain.GetField(*MustFind(domain, "Fixture.Delegates").FindField("last"), Value())->AsString(), "flag True");

    auto predicate = MustOk(domain.MakeCallable<bool(std::string)>(Make(domain, "MakePredicate")));
    EXPECT_TRUE(predicate("apple"));
    EXPECT_FALSE(predicate("pear"));
    auto sum = MustOk(domain.MakeCallable<int(int, int)>(Make(domain, "MakeSum")));
    EXPECT_EQ(sum(20, 22), 42);

    // A managed method, not a delegate, becomes a callable too.
    auto clicked = MustOk(domain.MakeCallable<void()>(Value(), *MustFind(domain, "Fixture.Delegates").FindMethod("Clicked")));
    // The count goes from 2 to 3: the flag, predicate and sum delegates called in between do not
    // change it.
    clicked();
    EXPECT_EQ(Calls(domain), 3);
}

TEST(InterpDelegate, UnregisteredOrMismatchedShapesAreRefused)
{
    Domain& domain = FixtureDomain();
    // This domain has had no void(bool) registered, even though the test above registered it on
    // its own domain.
    auto unregistered = domain.MakeCallable<void(bool)>(Make(domain, "MakeFlag"));
    ASSERT_FALSE(unregistered);
    EXPECT_NE(unregistered.GetError().message.find("no delegate signature registered"), std::string::npos);

    domain.RegisterMethodDelegate<int>();
    // Here void(int) is registered, so the signature lookup succeeds and the refusal comes from
    // the delegate itself, which takes a bool.
    auto mismatched = domain.MakeCallable<void(int)>(Make(domain, "MakeFlag"));
    ASSERT_FALSE(mismatched);
    EXPECT_EQ(mismatched.GetError().typeName, "System.InvalidCastException");
    EXPECT_FALSE(domain.MakeCallable<void(int)>(Value("not a delegate")));
}

TEST(InterpDelegate, ErrorsInsideACallableGoToTheUnhandledHandler)
{
    Domain& domain = FixtureDomain();
    domain.RegisterMethodDelegate<>();
    std::vector<std::string> unhandled;
    // The handler is static and captures a local by reference, so it has to be cleared before this
    // test returns.
    Domain::SetUnhandledErrorHandler([&](Error const& error) { unhandled.push_back(error.typeName + ": " + error.message); });
    auto throwing = MustOk(domain.MakeCallable<void()>(Make(domain, "MakeThrowing")));
    // The C++ call returns normally although the managed code threw. Each call reports its own
    // error, hence two equal entries.
    throwing();
    throwing();
    Domain::SetUnhandledErrorHandler(nullptr);
    EXPECT_EQ(unhandled, (std::vector<std::string>(2, "System.InvalidOperationException: from delegate")));
}

TEST(InterpDelegate, ConvertersWrapTheGenericCallableIntoATargetCallback)
{
    Domain& domain = FixtureDomain();
    domain.RegisterMethodDelegate<>();
    domain.RegisterFunctionDelegate<bool(std::string)>();
    domain.RegisterDelegateConvertor<UiCallback, void()>([](std::function<void()> act) { return UiCallback { act }; });
    domain.RegisterDelegateConvertor<Predicate, bool(std::string)>([](std::function<bool(std::string)> act) { return Predicate { act }; });
    // A second converter for the same target replaces the first.
    domain.RegisterDelegateConvertor<UiCallback, void()>([](std::function<void()> act) { return UiCallback { [act] { act(); } }; });

    // The delegate first becomes a std::function of the registered signature, which the converter
    // then wraps in the target type.
    UiCallback callback = MustOk(domain.ConvertDelegate<UiCallback>(Make(domain, "MakeAction")));
    callback.call();
    EXPECT_EQ(Calls(domain), 1);
    Predicate predicate = MustOk(domain.ConvertDelegate<Predicate>(Make(domain, "MakePredicate")));
    EXPECT_TRUE(predicate.test("abc"));

    // No converter is registered for int. In the next line the converter exists, but the delegate
    // takes no string and returns no bool.
    EXPECT_FALSE(domain.ConvertDelegate<int>(Make(domain, "MakeAction")));
    EXPECT_FALSE(domain.ConvertDelegate<Predicate>(Make(domain, "MakeAction")));
}

TEST(InterpDelegate, AdaptorRegistryRefusesUnknownAndDuplicateBases)
{
    Domain& domain = FixtureDomain();
    auto adaptor = std::make_shared<TestAdaptor>("Fixture.Base");
    ASSERT_TRUE(domain.RegisterCrossBindingAdaptor(adaptor));
    // A second adaptor for the same base is refused, not swapped in, unlike a second delegate
    // converter.
    EXPECT_FALSE(domain.RegisterCrossBindingAdaptor(std::make_shared<TestAdaptor>("Fixture.Base")));
    EXPECT_FALSE(domain.RegisterCrossBindingAdaptor(std::make_shared<TestAdaptor>("Fixture.Nothing")));
    EXPECT_EQ(domain.CrossBindingAdaptors().size(), 1u);
    // The adaptor was registered for Fixture.Base, so the lookup is not limited to a type's own
    // name.
    EXPECT_EQ(domain.FindCrossBindingAdaptor(MustFind(domain, "Fixture.Special")), adaptor.get());
    EXPECT_EQ(domain.FindCrossBindingAdaptor(MustFind(domain, "Fixture.Program")), nullptr);
}

TEST(InterpDelegate, ValueTypeBindersCheckTheLayout)
{
    Domain& domain = FixtureDomain();
    struct Wrong {
        float x, y;
    };
    // With two floats, Wrong is 8 bytes where V3 is 12. None of these refusals leaves anything
    // behind: binding V3 to the same Fixture.Vec3 succeeds right after.
    EXPECT_FALSE(domain.RegisterValueTypeBinder<Wrong>("Fixture.Vec3"));
    EXPECT_FALSE(domain.RegisterValueTypeBinder<Wrong>("Fixture.Labeled"));
    EXPECT_FALSE(domain.RegisterValueTypeBinder<Wrong>("Fixture.NoSuchStruct"));
    EXPECT_FALSE(domain.RegisterValueTypeBinder<Wrong>("Fixture.Widget"));
    ASSERT_TRUE(domain.RegisterValueTypeBinder<V3>("Fixture.Vec3"));
    EXPECT_EQ(domain.BoundValueType(typeid(V3)), MustFind(domain, "Fixture.Vec3"));

    // A struct from a domain without the binder has no C++ type.
    Domain& other = FixtureDomain();
    Instance widget = MustOk(other.CreateInstance(MustFind(other, "Fixture.Widget")));
    Value position = MustOk(other.GetMember(Value(widget), "position"));
    // The value is still readable as an untyped struct; only the conversion to V3 needs the
    // binder, and so does writing a V3 back.
    ASSERT_TRUE(position.AsStruct());
    EXPECT_FALSE(position.AsStruct<V3>());
    auto unbound = other.SetMember(Value(widget), "position", Value::FromStruct(V3 {}));
    EXPECT_FALSE(unbound);
}

TEST(InterpDelegate, GeneratedBindingInitialisersRunByNameWhenPresent)
{
    Domain& domain = FixtureDomain();
    char const* kName = "Ostrel.Runtime.Generated.CLRBindings";
    EXPECT_FALSE(BindingInitializer::RunIfPresent(kName, domain));
    std::vector<Domain*> ran;
    // The initialiser captures a local by reference, so it must be unregistered before the test
    // ends.
    BindingInitializer::Register(kName, [&](Domain& d) { ran.push_back(&d); });
    EXPECT_TRUE(BindingInitializer::Find(kName));
    EXPECT_TRUE(BindingInitializer::RunIfPresent(kName, domain));
    EXPECT_FALSE(BindingInitializer::RunIfPresent("Other.Name", domain));
    BindingInitializer::Unregister(kName);
    EXPECT_FALSE(BindingInitializer::RunIfPresent(kName, domain));
    // One entry, because the runs before registration, under another name and after removal
    // returned false without calling it.
    EXPECT_EQ(ran, (std::vector<Domain*> { &domain }));
}
