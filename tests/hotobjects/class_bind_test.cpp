/*
 * Checks how ClassBind records become interpreted objects on scene objects. A test describes
 * classes and field values through Record and MakeBind or in scene text, and ClassBindMgr then
 * creates the carriers, assigns the converted fields and activates the instances. The outcome is
 * read in three ways: Show asks an instance for the text of a member, Errors joins the captured
 * error lines, and TakeTrace returns the lifecycle calls made since it was last taken. Several
 * tests step frames by hand, because part of the lifecycle runs only in later frames.
 */
#include "hotobjects/class_bind.h"
#include "tests/support/manual_clock.h"

#include "tests/hotobjects/hot_fixture.h"
#include "tests/content/support/content_fixture.h"
#include "tests/support/test_media.h"

#include "hotobjects/class_bind_mgr.h"
#include "hotobjects/class_bind_non_component_adapter.h"
#include "hotobjects/hot_carrier.h"
#include "hotobjects/tools.h"
#include "content/runtime/asset_component_config.h"
#include "platform/engine/assets/asset_bundle.h"
#include "platform/engine/fields/component_registry.h"
#include "platform/tasks/block_on.h"
#include "platform/engine/log/log_capture.h"
#include "platform/interp/cross_binding_adaptor.h"
#include "platform/engine/runtime.h"
#include "platform/engine/scenes/scene_manager.h"
#include "platform/engine/objects/scene_object.h"

#include <chrono>
#include <functional>
#include <thread>

using namespace Velmor::Core;
using namespace HotTest;

namespace {

// Adds the registration of the ClassBind component type to the shared fixture. The scene texts
// name that type as "Velmor.Core.ClassBind".
class ClassBindTest : public HotObjectsTest {
protected:
    void SetUp() override
    {
        HotObjectsTest::SetUp();
        ClassBind::RegisterComponentType();
    }
    void TearDown() override
    {
        HotObjectsTest::TearDown();
    }
};

// Sets only the class name and fields; the rest keeps its defaults. The expected messages show the
// default namespace, HotUpdateScripts, and the records made here are activated unless a test
// changes that.
ClassData Record(std::string className, std::vector<ClassField> fields = {})
{
    ClassData data;
    data.className = std::move(className);
    data.fields = std::move(fields);
    return data;
}

// Puts the records on a new ClassBind in the given order, which later serves as the index into
// scriptsToBind. Nothing is bound until a test calls DoBind. The scene object owns the component,
// so the pointer must not be used once the object is destroyed.
ClassBind* MakeBind(Engine::SceneObject& object, std::vector<ClassData> records)
{
    auto* bind = object.AddComponent<ClassBind>();
    for (auto& record : records)
        bind->scriptsToBind.emplace_back(std::move(record));
    return bind;
}

// Goes from the record's carrier component to the interpreted instance behind it. A missing
// carrier, or one that is no IHotCarrier, gives an empty instance, since dynamic_cast returns null
// for both. The index is not checked.
Interp::Instance InstanceOf(ClassBind& bind, size_t index)
{
    auto* carrier = dynamic_cast<IHotCarrier*>(bind.scriptsToBind[index]->ClrInstance.Get());
    return carrier ? carrier->HotInstance() : Interp::Instance();
}

// Calls the interpreted method Show with the member's name. A failed call comes back as its error
// text in angle brackets, so a comparison fails with a readable reason instead of ending the test
// run.
std::string Show(Interp::Instance const& instance, std::string_view member)
{
    auto shown = FixtureDomain().Invoke(Interp::Value(instance), "Show", std::vector<Interp::Value> { Interp::Value(member) });
    if (!shown)
        return "<" + shown.GetError().FullText() + ">";
    return shown.Value().AsString() ? *shown.Value().AsString() : "<not text>";
}

// Joins the error lines with "|", so that one comparison covers their number, order and text.
// Exceptions are logged under another type and do not appear here.
std::string Errors(Engine::LogCapture const& log)
{
    std::string text;
    for (auto const& line : log.Lines(Engine::LogType::Error))
        text += (text.empty() ? "" : "|") + line;
    return text;
}

constexpr std::string_view kErrorPrefix = "<color=#db4259>[Velmor Error]</color> ";

// Runs one record with one field per row, so that neither a value nor a message can come from
// another field.
TEST_F(ClassBindTest, EveryFieldTypeConvertsOrReportsItsFailure)
{
    auto* other = Engine::SceneObject::Create("other");
    auto* withTarget = Engine::SceneObject::Create("withTarget");
    AddHot(*withTarget, "Target");
    auto* plain = Engine::SceneObject::Create("plain");
    std::string const p = std::string(kErrorPrefix) + "自动绑定host出错：HotUpdateScripts.Holder.";
    // One field to bind and what is expected of it. set fills in the field's type and value, and
    // an empty shown is needed for members the class does not have, since those cannot be read
    // back.
    struct Row {
        std::string member;
        std::function<void(ClassField&)> set;
        std::string shown;   // Show(member) after binding; empty: not checked
        std::string message; // the error line, empty for none
    };
    // The value is optional because a missing text differs from a wrong one: a Bool field with
    // "yes" becomes False without a message, while one without a value is reported as null.
    auto text = [](FieldType type, std::optional<std::string> value) {
        return [type, value](ClassField& f) { f.fieldType = type; f.value = value; };
    };
    // The member's own type decides how a Number text is converted: "abc" is fine for the string
    // label, "TRUE" sets the flag, but "1.5" fails for the integer count, which stays 0. A failed
    // conversion leaves the member at its default. The enum value 1099511627776 is 2 to the power
    // of 40, so it would be lost if the value went through 32 bits. The last row uses a type
    // number outside the enum to reach the message for unknown types.
    std::vector<Row> rows {
        { "count", text(FieldType::Number, "12"), "12", "" },
        { "count", text(FieldType::Number, "1.5"), "0", p + "count获取值1.5出错：Input string was not in a correct format.,，已跳过" },
        { "speed", text(FieldType::Number, "2.5"), "2.5", "" },
        { "big", text(FieldType::Number, "-3"), "-3", "" },
        { "label", text(FieldType::Number, "abc"), "'abc'", "" },
        { "flag", text(FieldType::Number, "TRUE"), "True", "" },
        { "target", text(FieldType::Number, "1"), "null", p + "target获取值1出错：Specified cast is not valid.,，已跳过" },
        // A name the class does not have says so, for every kind of field.
        { "nope", text(FieldType::Number, "1"), "", p + "nope赋值出错：HotUpdateScripts.Holder没有名为nope的字段或属性，已跳过" },
        { "nope", text(FieldType::String, "hi"), "", p + "nope赋值出错：HotUpdateScripts.Holder没有名为nope的字段或属性，已跳过" },
        { "nope", text(FieldType::Bool, "true"), "", p + "nope赋值出错：HotUpdateScripts.Holder没有名为nope的字段或属性，已跳过" },
        { "label", text(FieldType::String, "hi"), "'hi'", "" },
        { "flag", text(FieldType::Bool, "TRUE"), "True", "" },
        { "flag", text(FieldType::Bool, "yes"), "False", "" },
        { "flag", text(FieldType::Bool, std::nullopt), "False", p + "flag获取值出错：Value cannot be null.,，已跳过" },
        { "go", [&](ClassField& f) { f.fieldType = FieldType::SceneObject; f.sceneObject = other; }, "other", "" },
        { "go", [&](ClassField& f) { f.fieldType = FieldType::SceneObject; f.sceneObject = other->transform(); }, "null", p + "go获取值出错：Specified cast is not valid.,，已跳过" },
        { "target", [&](ClassField& f) { f.fieldType = FieldType::SceneComponent; f.sceneObject = withTarget; }, "Target t", "" },
        { "target", [&](ClassField& f) { f.fieldType = FieldType::SceneComponent; f.sceneObject = plain; }, "null", "" },
        { "nope", [&](ClassField& f) { f.fieldType = FieldType::SceneComponent; f.sceneObject = plain; }, "", p + "nope赋值出错：HotUpdateScripts.Holder没有名为nope的字段或属性，已跳过" },
        { "label", [](ClassField& f) { f.fieldType = FieldType::NotSupported; f.value = "x"; }, "null", "" },
        { "numbers", [](ClassField& f) { f.fieldType = FieldType::PrimitiveTypeList; f.primitiveTypeList = { "1", "2" }; }, "[1,2]", "" },
        { "words", [](ClassField& f) { f.fieldType = FieldType::PrimitiveTypeList; f.primitiveTypeList = { "a", "b" }; }, "['a','b']", "" },
        { "count", [](ClassField& f) { f.fieldType = FieldType::PrimitiveTypeList; f.primitiveTypeList = { "1" }; }, "0", p + "count赋值出错：count不是List或Array，已跳过" },
        // One element that does not parse fails the value, naming that element.
        { "numbers", [](ClassField& f) { f.fieldType = FieldType::PrimitiveTypeList; f.primitiveTypeList = { "1", "x" }; }, "null", p + "numbers获取值x出错：Input string was not in a correct format.,，已跳过" },
        // A decimal keeps its digits (not rounded through a double).
        { "price", text(FieldType::Number, "12.50"), "12.50", "" },
        { "price", text(FieldType::Number, "0.1000000000000000055511151231"), "0.1000000000000000055511151231", "" },
        { "price", text(FieldType::Number, "cheap"), "0", p + "price获取值cheap出错：Input string was not in a correct format.,，已跳过" },
        { "targets", [&](ClassField& f) { f.fieldType = FieldType::SceneObjectTypeList; f.sceneObjectTypeList = { withTarget, plain }; }, "[Target t,null]", "" },
        { "color", [](ClassField& f) { f.fieldType = FieldType::Color; f.color = { 1, 0.5f, 0, 1 }; }, "(1,0.5,0,1)", "" },
        { "v2", [](ClassField& f) { f.fieldType = FieldType::Vector2; f.v2 = { 1, 2 }; }, "(1,2)", "" },
        { "v3", [](ClassField& f) { f.fieldType = FieldType::Vector3; f.v3 = { 1, 2, 3 }; }, "(1,2,3)", "" },
        { "v4", [](ClassField& f) { f.fieldType = FieldType::Vector4; f.v4 = { 1, 2, 3, 4 }; }, "(1,2,3,4)", "" },
        { "q", [](ClassField& f) { f.fieldType = FieldType::Quaternion; f.q = { 0, 0, 0, 1 }; }, "(0,0,0,1)", "" },
        { "m4", [](ClassField& f) { f.fieldType = FieldType::Matrix4x4; f.m4 = Engine::Matrix4x4::Identity(); }, "(1,0,0,0,0,1,0,0,0,0,1,0,0,0,0,1)", "" },
        { "r", [](ClassField& f) { f.fieldType = FieldType::Rect; f.r = { 1, 2, 3, 4 }; }, "(1,2,3,4)", "" },
        { "lm", [](ClassField& f) { f.fieldType = FieldType::LayerMask; f.lm = 5; }, "(5)", "" },
        { "mood", [](ClassField& f) { f.fieldType = FieldType::Enum; f.enumActualVal = 5; }, "Angry", "" },
        { "size", [](ClassField& f) { f.fieldType = FieldType::Enum; f.enumActualVal = 1099511627776; }, "Huge", "" },
        { "Prop", text(FieldType::Number, "7"), "7", "" },
        { "baseField", text(FieldType::Number, "3"), "3", "" },
        { "BaseProp", text(FieldType::String, "x"), "'x'", "" },
        { "count", [](ClassField& f) { f.fieldType = FieldType(99); }, "0", p + "count获取值出错：unknown field type 99,，已跳过" },
    };
    for (auto const& row : rows) {
        auto* host = Engine::SceneObject::Create("host");
        ClassField field;
        field.fieldName = row.member;
        row.set(field);
        // The pointers in field.sceneObject refer to objects created before the loop, which
        // outlive the host of each row.
        auto* bind = MakeBind(*host, { Record("Holder", { field }) });
        // Capturing starts just before the bind, so the lines belong to this row alone.
        Engine::LogCapture log;
        ClassBindMgr::DoBind(std::vector<ClassBind*> { bind });
        std::string errors = Errors(log);
        // A record whose only field failed is still activated, after the warning.
        std::string const warning = std::string(kErrorPrefix) + "自动绑定host出错：HotUpdateScripts.Holder没有成功绑定数据，自动激活成功，但可能会抛出空异常！";
        // Cuts the warning and the "|" before it, leaving the field's own message. If the warning
        // is the only line there is no "|", and min keeps the subtraction from going below zero:
        // the result is then empty.
        if (errors.ends_with(warning))
            errors.resize(errors.size() - std::min(errors.size(), warning.size() + 1));
        EXPECT_EQ(errors, row.message) << row.member;
        if (!row.shown.empty()) {
            EXPECT_EQ(Show(InstanceOf(*bind, 0), row.member), row.shown) << row.member;
        }
        // Holds for the failing rows too: a field that cannot be set does not keep its record from
        // being activated.
        EXPECT_TRUE(bind->scriptsToBind[0]->Activated);
        // Removed at once rather than at a later frame, so the next row's object, also named
        // "host", starts alone.
        Engine::Object::DestroyImmediate(host);
    }
}

// Binds several fields in one record to tell a partial failure from a complete one. Here the
// warning is part of the expected text, whereas the table test above cuts it off.
TEST_F(ClassBindTest, FailedFieldsAreReportedEachAndOnlyAllFailedWarns)
{
    auto field = [](std::string name, FieldType type, std::string value) {
        ClassField f;
        f.fieldName = std::move(name);
        f.fieldType = type;
        f.value = std::move(value);
        return f;
    };
    std::string const p = std::string(kErrorPrefix) + "自动绑定host出错：HotUpdateScripts.Holder.";
    std::string const warning = std::string(kErrorPrefix) + "自动绑定host出错：HotUpdateScripts.Holder没有成功绑定数据，自动激活成功，但可能会抛出空异常！";
    struct Case {
        std::vector<ClassField> fields;
        std::string errors;
    };
    // The first case sets two of three fields, which is enough to leave out the warning. In the
    // second none of the two succeeds, so the warning follows as the third line.
    Case const cases[] = {
        // One failure among good fields: its message only; the others are assigned.
        { { field("count", FieldType::Number, "7"), field("speed", FieldType::Number, "fast"), field("label", FieldType::String, "ok") },
            p + "speed获取值fast出错：Input string was not in a correct format.,，已跳过" },
        // Every field failed: each message, then the warning; the record is still activated.
        { { field("count", FieldType::Number, "x"), field("nope", FieldType::Number, "1") },
            p + "count获取值x出错：Input string was not in a correct format.,，已跳过|" + p
                + "nope赋值出错：HotUpdateScripts.Holder没有名为nope的字段或属性，已跳过|" + warning },
    };
    for (auto const& c : cases) {
        auto* host = Engine::SceneObject::Create("host");
        auto* bind = MakeBind(*host, { Record("Holder", c.fields) });
        Engine::LogCapture log;
        ClassBindMgr::DoBind(std::vector<ClassBind*> { bind });
        EXPECT_EQ(Errors(log), c.errors);
        EXPECT_TRUE(bind->scriptsToBind[0]->Activated);
        // Only the first case has three fields. Its bad field stands in the middle, so reading
        // count and label shows that binding went on after the failure.
        if (c.fields.size() == 3) {
            Interp::Instance instance = InstanceOf(*bind, 0);
            EXPECT_EQ(Show(instance, "count"), "7");
            EXPECT_EQ(Show(instance, "label"), "'ok'");
        }
        Engine::Object::DestroyImmediate(host);
    }
}

// Binds two records with an empty namespace: one names a class that exists without a namespace,
// the other a class that exists only inside HotUpdateScripts.
TEST_F(ClassBindTest, EmptyNamespaceFindsTheClassByItsName)
{
    StepFrame();
    auto* host = Engine::SceneObject::Create("host");
    ClassField count;
    count.fieldName = "count";
    count.fieldType = FieldType::Number;
    count.value = "4";
    ClassData root = Record("RootHolder", { count });
    root.classNamespace = "";
    ClassData missing = Record("Holder");
    missing.classNamespace = "";
    auto* bind = MakeBind(*host, { root, missing });
    Engine::LogCapture log;
    ClassBindMgr::DoBind(std::vector<ClassBind*> { bind });
    StepFrame();
    // The 4 in the trace comes from the count field, so the value was in place before Awake ran.
    // The missing class beside it did not stop this record.
    EXPECT_EQ(TakeTrace(), "root.Awake 4");
    // Without a namespace "Holder" is no class of the root namespace.
    EXPECT_EQ(Errors(log), std::string(kErrorPrefix) + "自动绑定host出错：Holder不存在，已跳过");
}

namespace {

// A carrier that is a plain script component and not an IHotCarrier, so InstanceOf cannot read it.
// Its type name has to match the adaptor's AdaptorTypeName and the name used for registration
// below.
class SpecialCarrier final : public Engine::ScriptComponent {
public:
    std::string_view TypeName() const override { return "Test.SpecialCarrier"; }
};

// Links a host base class to its carrier by name only. Knowing the names is not enough to bind:
// the carrier class must also be in the component registry, which the test shows by binding before
// and after that step.
struct SpecialAdaptor final : Interp::CrossBindingAdaptor {
    std::string BaseTypeName() const override { return "Velmor.Core.DO_NOT_USE.ClassBindNonComponent"; }
    std::string AdaptorTypeName() const override { return "Test.SpecialCarrier"; }
};

}

TEST_F(ClassBindTest, ClassOfAHostBaseWithACarrierClassBindsThroughIt)
{
    // A function-local static registers the adaptor once per process, so repeating the test in the
    // same process reuses the first result instead of registering again.
    static bool const registered = FixtureDomain().RegisterCrossBindingAdaptor(std::make_shared<SpecialAdaptor>()).IsOk();
    ASSERT_TRUE(registered);
    StepFrame();
    ClassField level;
    level.fieldName = "level";
    level.fieldType = FieldType::Number;
    level.value = "3";

    // Without the carrier class in the engine: the message, no carrier.
    auto* before = Engine::SceneObject::Create("before");
    // This bind has to come before the registration further down, as it covers the case where the
    // adaptor names a carrier class that the engine cannot create.
    auto* unbound = MakeBind(*before, { Record("Special", { level }) });
    Engine::LogCapture log;
    ClassBindMgr::DoBind(std::vector<ClassBind*> { unbound });
    EXPECT_EQ(Errors(log), std::string(kErrorPrefix) + "HotUpdateScripts.Special, need to generate adapter");
    EXPECT_FALSE(unbound->scriptsToBind[0]->ClrInstance);

    // From here on the engine can create the carrier by name, and the same record that failed
    // above binds without an error.
    Engine::ComponentRegistry::Register<SpecialCarrier>("Test.SpecialCarrier");
    auto* host = Engine::SceneObject::Create("host");
    auto* bind = MakeBind(*host, { Record("Special", { level }) });
    log.Clear();
    ClassBindMgr::DoBind(std::vector<ClassBind*> { bind });
    EXPECT_EQ(Errors(log), "");
    // The level of 3 already shows in Awake, so fields are assigned before activation for this
    // kind of carrier too.
    EXPECT_EQ(TakeTrace(), "special.Awake 3");
    auto* carrier = host->GetComponent<SpecialCarrier>();
    ASSERT_NE(carrier, nullptr);
    EXPECT_TRUE(carrier->enabled());
    EXPECT_EQ(bind->scriptsToBind[0]->ClrInstance.Get(), carrier);
    EXPECT_TRUE(bind->scriptsToBind[0]->Activated);
    // The interpreted instance is looked up by the carrier's object id, since this carrier has no
    // HotInstance to ask.
    auto instance = FixtureDomain().ToInstance(Interp::Value(carrier->GetId()));
    ASSERT_TRUE(instance);
    EXPECT_EQ(instance.Value().GetType().FullName(), "HotUpdateScripts.Special");
}

// Binds a record whose field points to a component that only the next record creates. This works
// only if all carriers of the binding exist before the first field is assigned.
TEST_F(ClassBindTest, ThreePassesResolveAComponentMadeByALaterRecord)
{
    StepFrame();
    auto* object = Engine::SceneObject::Create("host");
    ClassField target;
    target.fieldName = "target";
    target.fieldType = FieldType::SceneComponent;
    // The field refers to the very object that carries the binding, so the Target component is not
    // there yet when DoBind starts.
    target.sceneObject = object;
    ClassField tag;
    tag.fieldName = "tag";
    tag.fieldType = FieldType::String;
    tag.value = "later";
    auto* bind = MakeBind(*object, { Record("Holder", { target }), Record("Target", { tag }) });
    // A Ref turns empty when its object is destroyed, so it can still be tested at the end, when
    // the raw pointer can no longer be used.
    Engine::Ref<ClassBind> bindRef(bind);
    ClassBindMgr::DoBind(std::vector<ClassBind*> { bind });
    // Every value is set before any Awake: the holder already sees the later record's tag.
    // The carrier was disabled while it activated, so enabling it gives the first OnEnable.
    EXPECT_EQ(TakeTrace(), "h.Awake later;later.Awake;later.OnEnable");
    EXPECT_EQ(Show(InstanceOf(*bind, 0), "target"), "Target later");
    // Start does not run within DoBind; it shows up only after frames have passed. By then the
    // ClassBind component itself is gone, as the last check confirms.
    StepFrame();
    StepFrame();
    EXPECT_EQ(TakeTrace(), "later.Start");
    EXPECT_FALSE(bindRef);
}

// Loads the records from scene text and lets the manager find them, instead of passing a binding
// to DoBind.
TEST_F(ClassBindTest, SceneFileRecordsBindThroughTheManager)
{
    // The root's first Holder refers to the child object with id 3, whose Target comes from a
    // second ClassBind, so references must resolve across bindings as well. The list also holds a
    // null entry, a class that does not exist and a record that asks not to be activated.
    std::string scene = R"({"objects": [
      {"id": 1, "name": "root", "components": [{"id": 2, "type": "Velmor.Core.ClassBind", "fields": {"scriptsToBind": [
        {"className": "Holder", "fields": [
          {"fieldName": "target", "fieldType": 4, "sceneObject": {"$ref": 3}},
          {"fieldName": "count", "fieldType": 0, "value": "41"}]},
        null,
        {"className": "Missing"},
        {"classNamespace": "HotUpdateScripts", "className": "Holder", "activeAfter": false}]}}]},
      {"id": 3, "name": "child", "parent": 1, "components": [{"id": 4, "type": "Velmor.Core.ClassBind", "fields": {"scriptsToBind": [
        {"className": "Target"}]}}]}]})";
    ASSERT_TRUE(Engine::SceneManager::LoadSceneFromText(scene, "bound.scene"));
    Engine::LogCapture log;
    ClassBindMgr::Instantiate();
    // The second call must neither create another manager nor bind again: one manager object is
    // found, and the trace below shows each call once.
    ClassBindMgr::Instantiate();
    EXPECT_EQ(Engine::SceneObject::FindAll("ClassBindMgr", Engine::Object::FindInactive::Include).size(), 1u);
    // Only the missing class is reported. The null entry is passed over without a message, and the
    // records after it are still bound.
    EXPECT_EQ(Errors(log), std::string(kErrorPrefix) + "自动绑定root出错：HotUpdateScripts.Missing不存在，已跳过");
    EXPECT_EQ(TakeTrace(), "h.Awake t;t.Awake;t.OnEnable");
    auto* root = Engine::SceneObject::Find("root");
    auto holders = Tools::GetHotComponent(root, "HotUpdateScripts.Holder");
    // Both Holder records have an instance, including the one that is not activated. The component
    // order follows the record order, so index 0 is the one with count 41.
    ASSERT_EQ(holders.size(), 2u);
    EXPECT_EQ(Show(holders[0], "count"), "41");
    // The record without activeAfter stays disabled and unactivated.
    auto carriers = root->GetComponents<ComponentAdapter::Adaptor>();
    ASSERT_EQ(carriers.size(), 2u);
    EXPECT_TRUE(carriers[0]->enabled());
    EXPECT_FALSE(carriers[1]->enabled());
    EXPECT_FALSE(carriers[1]->IsAwaked());
    EXPECT_EQ(ClassBindMgr::Cbs().size(), 2u);
    log.Clear();
    // Binding an entry that has been handled before must not log an error.
    ClassBindMgr::DoBind(ClassBindMgr::Cbs()[0].Get());
    EXPECT_EQ(Errors(log), "");
}

// Follows a Behave record frame by frame next to a Plain one. Awake of both runs inside DoBind,
// OnEnable comes with the first frame, Start with the second, and the third adds nothing.
TEST_F(ClassBindTest, VBehaviourGetsAwakeCheckThenEnableThenStart)
{
    StepFrame();
    auto* object = Engine::SceneObject::Create("host");
    auto* bind = MakeBind(*object, { Record("Behave"), Record("Plain") });
    ClassBindMgr::DoBind(std::vector<ClassBind*> { bind });
    // The carrier is taken from the record right after binding and kept in a Ref, because the
    // frames stepped below may remove the ClassBind and its records.
    Engine::Ref<Engine::Component> behave = bind->scriptsToBind[0]->ClrInstance;
    EXPECT_EQ(TakeTrace(), "v.Awake;Check host;plain.Awake");
    StepFrame();
    EXPECT_EQ(TakeTrace(), "v.OnEnable");
    StepFrame();
    EXPECT_EQ(TakeTrace(), "v.Start");
    StepFrame();
    EXPECT_EQ(TakeTrace(), "");
    auto* carrier = dynamic_cast<ClassBindNonComponentAdapter::Adaptor*>(behave.Get());
    ASSERT_TRUE(carrier);
    EXPECT_EQ(carrier->ToString(), "HotUpdateScripts.Behave");
}

// Binds two records on an inactive object, where activation has to wait. The second class then
// throws a null reference during its activation.
TEST_F(ClassBindTest, NonComponentOnInactiveObjectAwakesOnceActiveAndANullReferenceEndsActivation)
{
    // The test moves time itself, so waiting for activation depends on the Advance calls and not
    // on how fast the machine runs.
    TestSupport::ManualClock clock;
    StepFrame();
    auto* object = Engine::SceneObject::Create("host");
    // Must come before DoBind: on an active object Awake would run during the bind, as in the test
    // above.
    object->SetActive(false);
    auto* bind = MakeBind(*object, { Record("Plain"), Record("Unchecked") });
    Engine::LogCapture log;
    ClassBindMgr::DoBind(std::vector<ClassBind*> { bind });
    Engine::Ref<Engine::Component> uncheckedRef = bind->scriptsToBind[1]->ClrInstance;
    clock.Advance(std::chrono::milliseconds(2));
    StepFrame();
    // Time and a frame have passed, yet nothing ran, since the object is still inactive.
    EXPECT_EQ(TakeTrace(), "");
    object->SetActive(true);
    clock.Advance(std::chrono::milliseconds(2));
    for (int i = 0; i < 3; i++)
        StepFrame();
    // Both Awake calls happen once, although three frames were stepped. The failure in the second
    // record does not undo the first.
    EXPECT_EQ(TakeTrace(), "plain.Awake;u.Awake");
    auto exceptions = log.Lines(Engine::LogType::Exception);
    ASSERT_EQ(exceptions.size(), 1u);
    EXPECT_NE(exceptions[0].find("NullReferenceException"), std::string::npos) << exceptions[0];
    auto* unchecked = dynamic_cast<ClassBindNonComponentAdapter::Adaptor*>(uncheckedRef.Get());
    ASSERT_TRUE(unchecked);
    // The exception cut the activation short between its two flags: isAwaking was set at the
    // start, and awaked, which marks the end, was not reached.
    EXPECT_FALSE(unchecked->awaked);
    EXPECT_TRUE(unchecked->isAwaking);
}

// Unloads a scene while its records are still waiting for their inactive object, then checks that
// the waiting activation ends without running any interpreted code.
TEST_F(ClassBindTest, SceneUnloadedWhileItsBindingsWaitForActivation)
{
    TestSupport::ManualClock clock;
    // The manager must exist before the scene loads, because this test relies on it to pick up the
    // new scene's bindings without a DoBind call.
    ClassBindMgr::Instantiate();
    std::string scene = R"({"objects": [
      {"id": 1, "name": "sleeper", "active": false, "components": [{"id": 2, "type": "Velmor.Core.ClassBind", "fields": {"scriptsToBind": [
        {"className": "Target"}, {"className": "Behave"}]}}]}]})";
    // Additive loading keeps the first scene, hence two loaded scenes here and one after the
    // unload.
    auto loaded = Engine::SceneManager::LoadSceneFromText(scene, "extra.scene", Engine::LoadSceneMode::Additive);
    ASSERT_TRUE(loaded);
    EXPECT_EQ(ClassBindMgr::LoadedScenes().size(), 2u);
    EXPECT_EQ(ClassBindMgr::Cbs().size(), 1u);
    ASSERT_TRUE(Engine::SceneManager::UnloadScene(loaded.Value()));
    EXPECT_EQ(ClassBindMgr::LoadedScenes().size(), 1u);
    for (int i = 0; i < 3; i++) {
        clock.Advance(std::chrono::milliseconds(2));
        StepFrame();
    }
    EXPECT_EQ(TakeTrace(), "");
    // The list keeps its entry after the unload, but the reference in it is empty. Code that walks
    // Cbs therefore has to check each entry before using it.
    EXPECT_FALSE(ClassBindMgr::Cbs()[0]);
    // A later full search passes over the gone binding.
    ClassBindMgr::DoBind();
    EXPECT_EQ(TakeTrace(), "");
}

// Lets interpreted code do the binding: the test makes no DoBind call, so the Awake and OnEnable
// in the trace come from within Rebind.
TEST_F(ClassBindTest, InterpretedCodeAddsAndActivatesARecord)
{
    auto* object = Engine::SceneObject::Create("host");
    auto* bind = MakeBind(*object, { Record("Nothing") });
    // Adds a blank record next to the one named Nothing. The interpreted side receives only the
    // object id of the binding and has to reach the records through it.
    bind->scriptsToBind.emplace_back();
    auto result = FixtureDomain().InvokeStatic("HotUpdateScripts.HostCalls", "Rebind", std::vector<Interp::Value> { Interp::Value(bind->GetId()) });
    ASSERT_TRUE(result) << result.GetError().FullText();
    EXPECT_EQ(result.Value(), Interp::Value("2 HotUpdateScripts.Nothing True Target"));
    EXPECT_EQ(TakeTrace(), "t.Awake;t.OnEnable");
}

// Binds fields of the type HotUpdateResource, which load an asset from a local package, and checks
// which object the member receives and how long it lives.
TEST_F(ClassBindTest, HotUpdateResourceOfATextureBecomesOneSpriteOfTheWholeTexture)
{
    // The default package "Main": a 6x4 texture and a sprite of its own rectangle.
    ContentTest::PackageFixture package;
    // Four bytes per pixel: 6 * 4 * 4 = 96 bytes for the texture. Width and height differ, so a
    // swap of the two would show in the sprite's rectangle.
    auto png = TestMedia::EncodePng(6, 4, std::vector<uint8_t>(6 * 4 * 4, 0x80));
    auto spritePng = TestMedia::EncodePng(4, 4, std::vector<uint8_t>(4 * 4 * 4, 0x40));
    // The rectangle (1,1,2,2) and the pivot (0,1) differ from what a sprite of the whole 4x4 image
    // would have, so the case below can tell that the stored values were kept.
    auto sprite = Engine::AssetBundleWriter::SpritePayload(1, 1, 2, 2, 0, 1, spritePng);
    package.WriteBundle("Main", "tile", { { "Assets/Art/tile.png", std::string(png.begin(), png.end()), Engine::AssetType::Texture2D } });
    package.WriteBundle("Main", "icon", { { "Assets/Art/icon.png", std::string(sprite.begin(), sprite.end()), Engine::AssetType::Sprite } });
    package.WriteManifests("Main", "<Assets/Art/tile.png|tile>\n<Assets/Art/icon.png|icon>\n");
    // The mode, paths and package name are set before Initialize, and the bundles and manifests
    // are already written at this point.
    Tolva::AssetComponentConfig::AssetLoadMode = Tolva::AssetLoadMode::Local;
    Tolva::AssetComponentConfig::LocalBundlePath = package.Root().string();
    Tolva::AssetComponentConfig::HotfixPath = (package.Root() / "hotfix-unused").string();
    Tolva::AssetComponentConfig::DefaultBundlePackageName = "Main";
    ASSERT_TRUE(Tasks::BlockOn(Tolva::AssetComponent::Initialize("Main")));

    // path and value are both optional, so a case can leave the path out and name the asset
    // through the value.
    auto resource = [](std::string member, std::optional<std::string> path, std::optional<std::string> value = std::nullopt) {
        ClassField f;
        f.fieldName = std::move(member);
        f.fieldType = FieldType::HotUpdateResource;
        f.path = std::move(path);
        f.value = std::move(value);
        return f;
    };
    struct Case {
        ClassField field;
        std::string shown;
    };
    // The member's type decides what is assigned: icon takes a sprite, resource takes the texture.
    // An asset that does not exist leaves the member null.
    Case const cases[] = {
        // A texture for a sprite member: a sprite of the whole texture, pivot in the middle.
        { resource("icon", "Assets/Art/tile.png"), "sprite tile (0,0,6,4) (0.5,0.5)" },
        // Without a path the value names the asset.
        { resource("icon", std::nullopt, "Assets/Art/tile.png"), "sprite tile (0,0,6,4) (0.5,0.5)" },
        // A sprite stays the sprite it is.
        { resource("icon", "Assets/Art/icon.png"), "sprite icon (1,1,2,2) (0,1)" },
        // Any other member gets the texture itself.
        { resource("resource", "Assets/Art/tile.png"), "tile" },
        { resource("icon", "Assets/Art/none.png"), "null" },
    };
    for (auto const& c : cases) {
        auto* host = Engine::SceneObject::Create("host");
        auto* bind = MakeBind(*host, { Record("Holder", { c.field }) });
        ClassBindMgr::DoBind(std::vector<ClassBind*> { bind });
        EXPECT_EQ(Show(InstanceOf(*bind, 0), c.field.fieldName), c.shown) << c.field.path.value_or("(value)");
        Engine::Object::DestroyImmediate(host);
    }

    // Every binding of one texture shares one sprite: bound copies do not each copy its pixels.
    std::vector<Engine::ObjectId> sprites;
    for (int i = 0; i < 3; i++) {
        auto* host = Engine::SceneObject::Create("host");
        auto* bind = MakeBind(*host, { Record("Holder", { resource("icon", "Assets/Art/tile.png") }) });
        ClassBindMgr::DoBind(std::vector<ClassBind*> { bind });
        // Reads the object itself rather than its text, since two separate sprites of the same
        // texture would look alike through Show.
        auto icon = FixtureDomain().GetMember(Interp::Value(InstanceOf(*bind, 0)), "icon");
        ASSERT_TRUE(icon && icon.Value().AsEngineObject());
        sprites.push_back(*icon.Value().AsEngineObject());
    }
    EXPECT_EQ(sprites[1], sprites[0]);
    EXPECT_EQ(sprites[2], sprites[0]);
    // The sprite goes with its texture's bundle, as a sprite loaded from it does.
    Tolva::AssetComponent::UnInitializeAll();
    // Passing true unloads the assets along with their bundles. The sprite made from the texture
    // has to go with them, although it was not stored in a bundle itself.
    Engine::AssetBundle::UnloadAllAssetBundles(true);
    auto* host = Engine::SceneObject::Create("host");
    auto* bind = MakeBind(*host, { Record("Holder", { resource("icon", "Assets/Art/tile.png") }) });
    ClassBindMgr::DoBind(std::vector<ClassBind*> { bind });
    // The lookup comes after one more bind of the same field, made when the package is no longer
    // initialized. The old id must find nothing, so that bind did not keep or revive the earlier
    // sprite.
    EXPECT_EQ(Engine::Object::Find(sprites[0]), nullptr);
}


}
