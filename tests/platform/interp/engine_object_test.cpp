#include "interp_test_support.h"

#include "platform/engine/object.h"

#include <memory>

using namespace Interp;
using namespace InterpTest;

TEST(InterpEngineObject, ProxiesHoldHandlesAndReadAsMissingOnceTheObjectIsDestroyed)
{
    Domain& domain = FixtureDomain();
    auto object = std::make_unique<Engine::Object>();
    object->name = "box";
    Engine::ObjectId id = object->GetId();

    EXPECT_EQ(*domain.InvokeStatic("Fixture.Engines", "Describe", std::vector<Value> { id })->AsString(), "alive,true,unequal");
    EXPECT_EQ(*domain.InvokeStatic("Fixture.Engines", "Name", std::vector<Value> { id })->AsString(), "box");
    EXPECT_EQ(domain.InvokeStatic("Fixture.Engines", "Same", std::vector<Value> { id })->AsEngineObject(), id);
    ASSERT_TRUE(domain.InvokeStatic("Fixture.Engines", "Hold", std::vector<Value> { id }));
    EXPECT_EQ(*domain.InvokeStatic("Fixture.Engines", "NameOfHeld")->AsString(), "box");

    object.reset();
    // The managed code still holds its proxy: it now equals null and reads as false.
    EXPECT_EQ(*domain.InvokeStatic("Fixture.Engines", "DescribeHeld")->AsString(), "equals null,false,equal");
    auto name = domain.InvokeStatic("Fixture.Engines", "NameOfHeld");
    ASSERT_FALSE(name);
    EXPECT_EQ(name.GetError().typeName, "Engine.MissingReferenceException");
    // A gone object passed from C++ arrives as null.
    EXPECT_EQ(*domain.InvokeStatic("Fixture.Engines", "Describe", std::vector<Value> { id })->AsString(), "null reference");
}

TEST(InterpEngineObject, ABoundManagedObjectStandsForItsEngineObject)
{
    Domain& domain = FixtureDomain();
    Engine::Object carrier;
    Instance carried = MustOk(domain.CreateUninitialized(MustFind(domain, "Fixture.Carried")));
    EXPECT_FALSE(domain.EngineIdOf(carried));
    EXPECT_EQ(*domain.InvokeStatic("Fixture.Engines", "Describe", std::vector<Value> { Value(carried) })->AsString(), "equals null,false,equal");

    ASSERT_TRUE(domain.BindEngineObject(carrier.GetId(), carried));
    EXPECT_EQ(domain.EngineIdOf(carried), carrier.GetId());
    auto same = domain.InvokeStatic("Fixture.Engines", "Same", std::vector<Value> { carrier.GetId() });
    ASSERT_TRUE(same);
    ASSERT_TRUE(same->AsInstance());
    EXPECT_EQ(*same->AsInstance(), carried);
    EXPECT_EQ(*domain.InvokeStatic("Fixture.Engines", "Describe", std::vector<Value> { Value(carried) })->AsString(), "alive,true,unequal");

    Instance notEngine = MustOk(domain.CreateInstance(MustFind(domain, "Fixture.Widget")));
    EXPECT_FALSE(domain.BindEngineObject(carrier.GetId(), notEngine));
}
