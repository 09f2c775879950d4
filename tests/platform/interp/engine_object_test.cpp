/*
 * Tests the border between managed code and engine objects. C++ calls static methods of the
 * managed fixture and passes engine objects as ids and vectors or rotations as structs; the
 * managed side works with proxies, and the tests check the returned text or the engine's own
 * state. The first two tests use bare engine objects, while the others need a scene, a log or a
 * running clock and share a fixture that resets the process state around each test.
 */
#include "interp_test_support.h"

#include "platform/core/process_state.h"
#include "platform/engine/log/log_capture.h"
#include "platform/engine/objects/object.h"
#include "platform/engine/runtime.h"
#include "platform/engine/objects/scene_object.h"
#include "platform/engine/objects/script_component.h"
#include "platform/interp/internal_calls.h"
#include "platform/physics/rigidbody_2d.h"

#include <memory>

using namespace Interp;
using namespace InterpTest;

TEST(InterpEngineObject, ProxiesHoldHandlesAndReadAsMissingOnceTheObjectIsDestroyed)
{
    Domain& domain = FixtureDomain();
    // Held by pointer so that the test itself can choose the moment of destruction.
    auto object = std::make_unique<Engine::Object>();
    object->name = "box";
    Engine::ObjectId id = object->GetId();

    EXPECT_EQ(*domain.InvokeStatic("Fixture.Engines", "Describe", std::vector<Value> { id })->AsString(), "alive,true,unequal");
    EXPECT_EQ(*domain.InvokeStatic("Fixture.Engines", "Name", std::vector<Value> { id })->AsString(), "box");
    // The proxy goes out and comes back as the same id.
    EXPECT_EQ(domain.InvokeStatic("Fixture.Engines", "Same", std::vector<Value> { id })->AsEngineObject(), id);
    // The managed side keeps this proxy between calls, which is why NameOfHeld and DescribeHeld
    // take no argument.
    ASSERT_TRUE(domain.InvokeStatic("Fixture.Engines", "Hold", std::vector<Value> { id }));
    EXPECT_EQ(*domain.InvokeStatic("Fixture.Engines", "NameOfHeld")->AsString(), "box");

    object.reset();
    // The managed code still holds its proxy: it now equals null and reads as false.
    EXPECT_EQ(*domain.InvokeStatic("Fixture.Engines", "DescribeHeld")->AsString(), "equals null,false,equal");
    // Comparing and testing a proxy still work after the object is gone, but reading a property
    // raises an error.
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
    // Until it is bound, the instance has no engine id, and managed code sees it as null although
    // the managed object itself exists.
    EXPECT_FALSE(domain.EngineIdOf(carried));
    EXPECT_EQ(*domain.InvokeStatic("Fixture.Engines", "Describe", std::vector<Value> { Value(carried) })->AsString(), "equals null,false,equal");

    ASSERT_TRUE(domain.BindEngineObject(carrier.GetId(), carried));
    EXPECT_EQ(domain.EngineIdOf(carried), carrier.GetId());
    // Passing the id now hands managed code the bound instance, so the very same object comes back
    // and not a new proxy.
    auto same = domain.InvokeStatic("Fixture.Engines", "Same", std::vector<Value> { carrier.GetId() });
    ASSERT_TRUE(same);
    ASSERT_TRUE(same->AsInstance());
    EXPECT_EQ(*same->AsInstance(), carried);
    EXPECT_EQ(*domain.InvokeStatic("Fixture.Engines", "Describe", std::vector<Value> { Value(carried) })->AsString(), "alive,true,unequal");

    Instance notEngine = MustOk(domain.CreateInstance(MustFind(domain, "Fixture.Widget")));
    EXPECT_FALSE(domain.BindEngineObject(carrier.GetId(), notEngine));
}

namespace {

// Script component recording the notifications it gets.
class Recorder final : public Engine::ScriptComponent {
public:
    std::vector<std::string> got;
    // Records only an integer in the first place: "Ping" with 7 becomes "Ping 7". With no
    // argument, or one of another type, the name stands alone.
    void OnNotification(std::string_view notification, Engine::NotificationArgs const& args) override
    {
        std::string entry(notification);
        if (!args.empty()) {
            if (auto const* n = std::get_if<int64_t>(&args[0]))
                entry += " " + std::to_string(*n);
        }
        got.push_back(entry);
    }
};

// Resets on both sides of a test, so scene objects and clock steps from earlier tests do not count
// here and those made here do not stay.
class InterpEngine : public testing::Test {
protected:
    void SetUp() override { Velmor::ProcessState::ResetAll(); }
    void TearDown() override { Velmor::ProcessState::ResetAll(); }
};

// Turns any result into one string for comparison. A failed call becomes "error: " and its full
// text, so a mismatch prints the managed error and no value is read from a failed result.
std::string Text(Interp::Result<Value> result)
{
    if (!result)
        return "error: " + result.GetError().FullText();
    return result->AsString() ? *result->AsString() : result->Describe();
}

}

TEST_F(InterpEngine, ManagedCodeBuildsAndMovesSceneObjects)
{
    Domain& domain = FixtureDomain();
    EXPECT_EQ(Text(domain.InvokeStatic("Fixture.EngineUse", "Build")), "(11.0, 2.0, 3.0) 1 True False False");
    // Inactive objects must be included, since the managed code leaves the child inactive and a
    // plain search could pass it over. at(0) throws if nothing was found.
    Engine::SceneObject* child = Engine::SceneObject::FindAll("child", Engine::Object::FindInactive::Include).at(0);
    EXPECT_FALSE(child->activeSelf());
    EXPECT_EQ(child->transform()->localPosition, (Engine::Vector3 { 1, 2, 3 }));
    EXPECT_EQ(child->transform()->parent()->gameObject()->name, "parent");
}

TEST_F(InterpEngine, ProxiesHaveTheClassOfTheirEngineKind)
{
    Domain& domain = FixtureDomain();
    // A rect transform, so that the proxy has to take the derived class RectTransform.
    Engine::SceneObject* object = Engine::SceneObject::Create("kinds", nullptr, Engine::TransformKind::Rect);
    // Recorder exists only in C++, so its proxy has the class it derives from, ScriptComponent.
    object->AddComponent<Recorder>();
    EXPECT_EQ(Text(domain.InvokeStatic("Fixture.EngineUse", "Kinds", std::vector<Value> { Value(object->GetId()) })),
        "SceneObject RectTransform RectTransform ScriptComponent True True");
}

TEST_F(InterpEngine, ValueTypesCrossAsTheirCppStructs)
{
    Domain& domain = FixtureDomain();
    // Worked out in C++ as the value that the managed result has to match.
    Engine::Quaternion q = Engine::Quaternion::Euler(10, 20, 30);
    auto managed = domain.InvokeStatic("Fixture.EngineUse", "Euler", std::vector<Value> { 10.0f, 20.0f, 30.0f });
    ASSERT_TRUE(managed) << managed.GetError().FullText();
    auto mq = managed->AsStruct<Engine::Quaternion>();
    // Checked before the fields are read, because the conversion gives nothing if the value is
    // another struct.
    ASSERT_TRUE(mq);
    EXPECT_NEAR(mq->x, q.x, 1e-6);
    EXPECT_NEAR(mq->y, q.y, 1e-6);
    EXPECT_NEAR(mq->z, q.z, 1e-6);
    EXPECT_NEAR(mq->w, q.w, 1e-6);

    Engine::Vector3 v { 1, 2, 3 };
    auto rotated = domain.InvokeStatic("Fixture.EngineUse", "Rotate", std::vector<Value> { Value::FromStruct(q), Value::FromStruct(v) });
    ASSERT_TRUE(rotated) << rotated.GetError().FullText();
    // The same product in C++. Results are compared within a small range, since rounding may
    // differ slightly between the two sides.
    Engine::Vector3 expected = q * v;
    EXPECT_NEAR(rotated->AsStruct<Engine::Vector3>()->x, expected.x, 1e-5);
    EXPECT_NEAR(rotated->AsStruct<Engine::Vector3>()->z, expected.z, 1e-5);

    auto angles = domain.InvokeStatic("Fixture.EngineUse", "EulerAngles", std::vector<Value> { Value::FromStruct(q) });
    ASSERT_TRUE(angles);
    // The angles have gone into a quaternion and back, which loses more precision, so the range is
    // wider than for the quaternion's own parts.
    EXPECT_NEAR(angles->AsStruct<Engine::Vector3>()->x, 10, 1e-3);
    EXPECT_NEAR(angles->AsStruct<Engine::Vector3>()->y, 20, 1e-3);
    EXPECT_NEAR(angles->AsStruct<Engine::Vector3>()->z, 30, 1e-3);
}

TEST_F(InterpEngine, ManagedLogCallsReachTheEngineLog)
{
    Domain& domain = FixtureDomain();
    // Stands before the call so that it is there to catch what the call logs.
    Engine::LogCapture capture;
    ASSERT_TRUE(domain.InvokeStatic("Fixture.EngineUse", "Logs"));
    // Whole lists are compared, so an extra line of this type fails as well. A logged null reads
    // "Null".
    EXPECT_EQ(capture.Lines(Engine::LogType::Log), (std::vector<std::string> { "3.5", "Null" }));
    EXPECT_EQ(capture.Lines(Engine::LogType::Warning), (std::vector<std::string> { "careful" }));
    auto const& entries = capture.Entries();
    // The entries hold all log types in one list, so the exception has to be searched for.
    auto exception = std::find_if(entries.begin(), entries.end(), [](auto const& e) { return e.type == Engine::LogType::Exception; });
    ASSERT_NE(exception, entries.end());
    EXPECT_EQ(exception->exception->typeName, "System.InvalidOperationException");
    EXPECT_EQ(exception->exception->message, "logged");
    EXPECT_NE(exception->exception->stackTrace.find("EngineUse.cs:"), std::string::npos) << exception->exception->stackTrace;
    EXPECT_TRUE(exception->exception->data.contains("StackTrace"));
}

TEST_F(InterpEngine, ClocksMessagesDelayedCallsAndDestruction)
{
    Domain& domain = FixtureDomain();
    // Steps once before the clocks are read, so the managed side sees 0.10 seconds and not a clock
    // that still stands at zero.
    Engine::Runtime::Step(0.1f);
    EXPECT_EQ(Text(domain.InvokeStatic("Fixture.EngineUse", "Clocks")), "0.10 1 1");

    Engine::SceneObject* object = Engine::SceneObject::Create("receiver");
    Recorder* recorder = object->AddComponent<Recorder>();
    ASSERT_TRUE(domain.InvokeStatic("Fixture.EngineUse", "Message", std::vector<Value> { Value(object->GetId()) }));
    // Both messages reached the component as notifications, though the managed code was given only
    // the id of its object.
    EXPECT_EQ(recorder->got, (std::vector<std::string> { "Ping 7", "Pong" }));

    // This call takes the component's id, not the object's.
    ASSERT_TRUE(domain.InvokeStatic("Fixture.EngineUse", "Later", std::vector<Value> { Value(recorder->GetId()) }));
    // The component is already disabled here, and the delayed call still reaches it in the step
    // below.
    EXPECT_FALSE(recorder->enabled());
    Engine::Runtime::Step(0.1f);
    EXPECT_EQ(recorder->got.back(), "Later");

    // Kept because `object` may not be used once it is destroyed, while an id can still be looked
    // up.
    Engine::ObjectId id = object->GetId();
    // With false the object lives until the next step: it is still found right after the call and
    // is gone after the step.
    ASSERT_TRUE(domain.InvokeStatic("Fixture.EngineUse", "Remove", std::vector<Value> { Value(id), false }));
    EXPECT_TRUE(Engine::Object::Find(id));
    Engine::Runtime::Step(0.1f);
    EXPECT_FALSE(Engine::Object::Find(id));

    Engine::SceneObject* other = Engine::SceneObject::Create("other");
    id = other->GetId();
    // With true the object is gone by the time the call returns, with no step between.
    ASSERT_TRUE(domain.InvokeStatic("Fixture.EngineUse", "Remove", std::vector<Value> { Value(id), true }));
    EXPECT_FALSE(Engine::Object::Find(id));
}

TEST_F(InterpEngine, ANativeErrorInsideAnEngineCallArrivesAsItsManagedExceptionEveryTime)
{
    Domain& domain = FixtureDomain();
    auto* body = Engine::SceneObject::Create("body")->AddComponent<Physics::Rigidbody2D>();
    Value bodyId(body->GetId());
    // More refusals than calls may nest: each one must leave the call's depth as it found it.
    int const times = InternalCalls::kMaxDepth + 20;
    // The managed code catches these errors itself and returns their text, so the call succeeds
    // and Text adds no "error: " in front.
    EXPECT_EQ(Text(domain.InvokeStatic("Fixture.EngineUse", "RefusedBodyType", std::vector<Value> { bodyId, Value(times) })),
        "System.Exception: bodyType must be Dynamic, Kinematic or Static | Kinematic");

    // Here nothing catches the error in managed code. It returns to C++ with the same type and
    // message, and its stack names the managed source file.
    auto uncaught = domain.InvokeStatic("Fixture.EngineUse", "RefusedBodyTypeUncaught", std::vector<Value> { bodyId });
    ASSERT_FALSE(uncaught);
    EXPECT_EQ(uncaught.GetError().typeName, "System.Exception");
    EXPECT_EQ(uncaught.GetError().message, "bodyType must be Dynamic, Kinematic or Static");
    EXPECT_NE(uncaught.GetError().stackTrace.find("EngineUse.cs:"), std::string::npos) << uncaught.GetError().stackTrace;
}
