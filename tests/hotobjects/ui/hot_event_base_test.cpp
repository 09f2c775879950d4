/*
 * Checks event descriptors as plain data, without loading a scene or raising a UI event. A
 * descriptor names a class and a method, and its list of choices depends on which values the event
 * variant passes. Its configured parameters are then matched, place by place, with the signature
 * of the chosen method. Finally a Parameter turns its stored text or typed field into the value to
 * pass. The tests build descriptors by hand, call one step of this and compare the entries as text
 * through Show.
 */
#include "hotobjects/ui/complex_hot_event.h"
#include "hotobjects/ui/hot_event_base.h"
#include "hotobjects/ui/parameter.h"

#include "tests/hotobjects/hot_fixture.h"

#include "hotobjects/class_bind.h"
#include "platform/engine/objects/scene_object.h"
#include "platform/engine/objects/transform.h"

#include <functional>
#include <memory>

using namespace Velmor::Pro::Runtime::Core;
using namespace HotTest;

namespace {

using Names = std::vector<std::string>;

// Builds an entry whose type is already resolved in the fixture's domain. Tests that need an
// untyped entry fill in a Parameter directly instead.
Parameter Param(std::string_view typeName, std::string value = {}, std::string name = {})
{
    Parameter p;
    p.SetType(FixtureDomain().FindType(typeName));
    p.value = std::move(value);
    p.name = std::move(name);
    return p;
}

// name:Type=value of each entry; "-" for an empty one.
std::string Show(ComplexHotEvent const& e)
{
    std::string text;
    for (auto const& p : e.complexParameters)
        text += (text.empty() ? "" : " ") + (p ? p->name + ":" + p->TypeFullName() + "=" + p->value : std::string("-"));
    return text;
}

class HotEventTest : public HotObjectsTest { };

TEST_F(HotEventTest, ClassesListTheBindingsRecordsInOrder)
{
    auto* object = Engine::SceneObject::Create("Holder");
    auto* bind = object->AddComponent<Velmor::Core::ClassBind>();
    Velmor::Core::ClassData x;
    x.classNamespace = "A";
    x.className = "X";
    Velmor::Core::ClassData y;
    y.classNamespace = "";
    y.className = "Y";
    // The empty record in the middle is skipped without leaving a gap in the list. An empty
    // namespace adds no dot, so the second name is "Y", not ".Y".
    bind->scriptsToBind = { x, std::nullopt, y };
    HotEventBase e;
    EXPECT_EQ(e.Classes(), Names {});
    e.classBind = bind;
    EXPECT_EQ(e.Classes(), (Names { "A.X", "Y" }));
}

// Holds a factory and not an event, because test parameters are copied and a unique_ptr cannot be.
struct MethodsCase {
    char const* name;
    std::function<std::unique_ptr<HotEventBase>()> make;
    std::string className;
    Names methods;
};

// Runs the cases through a base pointer, so each variant answers with its own filter.
class Methods : public HotEventTest, public testing::WithParamInterface<MethodsCase> { };

TEST_P(Methods, ListTheClassesOwnMethodsThatFitTheEvent)
{
    auto e = GetParam().make();
    e->className = GetParam().className;
    EXPECT_EQ(e->Methods(), GetParam().methods);
}

template<typename T>
std::function<std::unique_ptr<HotEventBase>()> Make()
{
    return [] { return std::make_unique<T>(); };
}

// The plain and the complex event list a class's methods without filtering by signature. Overloads
// are repeated, hence three times "Level", and property accessors show up as get_ and set_
// methods. The other variants keep only methods that can take their value: "Level" appears once
// for the slider and once for the dropdown, and a setter counts like any other method. "Inherited"
// shows up under ChoicesBase but not under Choices. An unknown class, an empty name and a library
// class give an empty list.
INSTANTIATE_TEST_SUITE_P(Variants, Methods,
    testing::Values(
        MethodsCase { "any", Make<HotEventBase>(), "HotUpdateScripts.Choices",
            { "Level", "Level", "Level", "Gain", "Hidden", "Count", "Named", "Flag", "Nothing", "get_Property", "set_Property", "Pair", "PairChanged", "PairRenamed", "One", "Triple" } },
        MethodsCase { "complex", Make<ComplexHotEvent>(), "HotUpdateScripts.ChoicesBase", { "Inherited" } },
        MethodsCase { "slider", Make<SliderHotEvent>(), "HotUpdateScripts.Choices", { "Level", "Gain", "Hidden" } },
        MethodsCase { "dropdown", Make<DropdownHotEvent>(), "HotUpdateScripts.Choices", { "Level", "Count", "set_Property", "One" } },
        MethodsCase { "inputField", Make<InputFieldHotEvent>(), "HotUpdateScripts.Choices", { "Named" } },
        MethodsCase { "toggle", Make<ToggleHotEvent>(), "HotUpdateScripts.Choices", { "Flag" } },
        MethodsCase { "unknownClass", Make<HotEventBase>(), "HotUpdateScripts.Nope", {} },
        MethodsCase { "noClass", Make<HotEventBase>(), "", {} },
        MethodsCase { "libraryClass", Make<HotEventBase>(), "System.String", {} }),
    [](testing::TestParamInfo<MethodsCase> const& param) { return std::string(param.param.name); });

TEST_F(HotEventTest, RefreshTakesTheBindingsObjectAndClearsTheChoice)
{
    auto* object = Engine::SceneObject::Create("Holder");
    auto* other = Engine::SceneObject::Create("Other");
    HotEventBase e;
    e.className = "HotUpdateScripts.Choices";
    e.methodName = "Level";
    e.sceneObject = other;
    e.RefreshMethod();
    EXPECT_EQ(e.sceneObject.Get(), other) << "without a binding the object stays";
    EXPECT_EQ(e.methodName, "");
    // From here on the binding decides the object: RefreshMethod replaces `other` with the object
    // that carries the binding.
    e.classBind = object->AddComponent<Velmor::Core::ClassBind>();
    e.methodName = "Level";
    e.RefreshMethod();
    EXPECT_EQ(e.sceneObject.Get(), object);
    // RefreshMethod clears the method only; Refresh below clears the class as well.
    EXPECT_EQ(e.className, "HotUpdateScripts.Choices");
    e.methodName = "Level";
    e.Refresh();
    EXPECT_EQ(e.className, "");
    EXPECT_EQ(e.methodName, "");
}

// `configured` is what the descriptor holds before the check, `shown` the text Show gives
// afterwards.
struct CheckParamCase {
    char const* name;
    std::string method;
    std::vector<std::optional<Parameter>> configured;
    std::string shown;
};

// The cases run against methods of HotUpdateScripts.Choices, each picked by name.
class CheckParam : public HotEventTest, public testing::WithParamInterface<CheckParamCase> { };

TEST_P(CheckParam, KeepsValuesWhoseTypeStaysAtTheirPlace)
{
    ComplexHotEvent e;
    e.className = "HotUpdateScripts.Choices";
    e.methodName = GetParam().method;
    e.complexParameters = GetParam().configured;
    e.CheckParam();
    EXPECT_EQ(Show(e), GetParam().shown);
    // UpdateVal must leave an already matched list alone, otherwise values would be lost on
    // repeated passes.
    e.UpdateVal();
    EXPECT_EQ(Show(e), GetParam().shown) << "a second pass changes nothing";
}

// Matching goes by position and type, not by name. In "renamedKeepsValue" the 4 survives while its
// entry takes the new name "first". In "secondTypeChanged" the 5 is dropped, even though it would
// be valid text for a String. The list ends as long as the signature: extra entries are cut and
// missing ones added with no value. An untyped entry has no type to compare, so its "9" is dropped
// too.
INSTANTIATE_TEST_SUITE_P(Methods, CheckParam,
    testing::Values(
        CheckParamCase { "same", "Pair", { Param("System.Int32", "4", "a"), Param("System.Int32", "5", "b") }, "a:System.Int32=4 b:System.Int32=5" },
        CheckParamCase { "secondTypeChanged", "PairChanged", { Param("System.Int32", "4", "a"), Param("System.Int32", "5", "b") }, "a:System.Int32=4 b:System.String=" },
        CheckParamCase { "renamedKeepsValue", "PairRenamed", { Param("System.Int32", "4", "a"), Param("System.Int32", "5", "b") }, "first:System.Int32=4 b:System.Int32=5" },
        CheckParamCase { "fewerParametersCut", "One", { Param("System.Int32", "4", "a"), Param("System.Int32", "5", "b") }, "a:System.Int32=4" },
        CheckParamCase { "moreParametersAppended", "Triple", { Param("System.Int32", "4", "a") }, "a:System.Int32=4 b:System.Int32= c:System.Boolean=" },
        CheckParamCase { "emptyAndUntypedReplaced", "Pair", { std::nullopt, Parameter { .value = "9" } }, "a:System.Int32= b:System.Int32=" },
        CheckParamCase { "noParameters", "Nothing", { Param("System.Int32", "4", "a") }, "" }),
    [](testing::TestParamInfo<CheckParamCase> const& param) { return std::string(param.param.name); });

TEST_F(HotEventTest, CheckParamWithoutClassOrMethodChangesNothing)
{
    ComplexHotEvent e;
    e.complexParameters = { Param("System.Int32", "4", "a") };
    e.CheckParam();
    // The first check had neither class nor method, this one has a class but still no method.
    // Without both there is no signature to match, so the entry must survive.
    e.className = "HotUpdateScripts.Choices";
    e.CheckParam();
    EXPECT_EQ(Show(e), "a:System.Int32=4");
}

// SetType fills missing types from the signature before matching. That is why "4" and "x" are kept
// here, while CheckParam alone empties an untyped entry. PairChanged has two parameters, so the
// third entry is cut.
TEST_F(HotEventTest, SetTypeTypesOnlyUntypedEntriesThenMatchesTheMethod)
{
    ComplexHotEvent e;
    e.className = "HotUpdateScripts.Choices";
    e.methodName = "PairChanged";
    e.complexParameters = { Parameter { .value = "4" }, Parameter { .value = "x" }, Parameter { .value = "extra" } };
    e.SetType();
    EXPECT_EQ(Show(e), "a:System.Int32=4 b:System.String=x");
}

TEST_F(HotEventTest, CheckValMovesTheOlderTextsIntoTheEntries)
{
    ComplexHotEvent e;
    // Three texts meet two entries. "1" goes into the first; "2" finds an empty entry, which stays
    // empty; "3" has no entry at all. The text list is cleared afterwards whatever could be
    // placed.
    e.parameters = Names { "1", "2", "3" };
    e.complexParameters = { Param("System.Int32", "", "a"), std::nullopt };
    e.CheckVal();
    EXPECT_FALSE(e.parameters);
    EXPECT_EQ(Show(e), "a:System.Int32=1 -");
    e.CheckVal();
    EXPECT_EQ(Show(e), "a:System.Int32=1 -") << "once moved, nothing more to move";
}

TEST_F(HotEventTest, ParameterGroupsAndEnumerationMembers)
{
    struct Row {
        std::string_view type;
        bool system, builtIn, engine;
    };
    // The groups are no partition: LayerMask is both built-in and engine, while Char and an
    // interpreted class belong to none.
    for (Row row : { Row { "System.Decimal", true, false, false }, Row { "System.Boolean", true, false, false }, Row { "System.String", true, false, false },
             Row { "System.Char", false, false, false }, Row { "Engine.LayerMask", false, true, true }, Row { "Engine.Transform", false, false, true },
             Row { "HotUpdateScripts.UiTarget", false, false, false } }) {
        Parameter p = Param(row.type);
        // The type must be known, or the false answers below would prove nothing.
        ASSERT_TRUE(p.Type) << row.type;
        EXPECT_EQ(p.IsSystemType(), row.system) << row.type;
        EXPECT_EQ(p.IsBuiltInType(), row.builtIn) << row.type;
        EXPECT_EQ(p.IsEngineType(), row.engine) << row.type;
    }
    Parameter mood = Param("HotUpdateScripts.Loudness");
    EXPECT_EQ(mood.EnumVal(), (Names { "Quiet", "Loud" }));
    mood.enumVal = "Loud";
    mood.SetEnumVal();
    // The member's number is stored, not its place in the list: "Loud" is second but counts 7.
    EXPECT_EQ(mood.enumActualVal, 7);
    mood.enumVal = "Sleepy";
    mood.SetEnumVal();
    // A name that is no member resets the number to 0 and does not keep the 7 from before.
    EXPECT_EQ(mood.enumActualVal, 0);
    // For a type that is no enumeration there is no list, which differs from an empty one.
    EXPECT_FALSE(Param("System.Int32").EnumVal());
}

TEST_F(HotEventTest, GetValGivesTheValueOfEachKind)
{
    auto* holder = Engine::SceneObject::Create("Holder");
    struct Row {
        char const* name;
        Parameter parameter;
        Interp::Value expected;
    };
    // The text says false and the field b says true, so the expected true proves that a Boolean is
    // read from b.
    Parameter flag = Param("System.Boolean", "false");
    flag.b = true;
    Parameter mood = Param("HotUpdateScripts.Loudness");
    mood.enumActualVal = 7;
    Parameter v2 = Param("Engine.Vector2");
    v2.v2 = { 1.5f, -2 };
    Parameter mask = Param("Engine.LayerMask");
    mask.lm = 5;
    // `obj` holds the scene object, but the parameter asks for a Transform, so the id of the
    // object's transform is expected.
    Parameter transform = Param("Engine.Transform");
    transform.obj = holder;
    Parameter noObject = Param("Engine.Transform");
    // Only the stored type name is set; GetVal has to resolve the type from it.
    Parameter fromStoredName;
    fromStoredName.TypeName = "System.Int64";
    fromStoredName.value = "-3";
    // Three rows give None without an error: a transform with no object, an interpreted class,
    // whose text is ignored, and an entry without a type. An empty String stays an empty string
    // and does not turn into None.
    for (Row const& row : std::vector<Row> {
             { "int", Param("System.Int32", "7"), Interp::Value(int32_t(7)) },
             { "float", Param("System.Single", "0.25"), Interp::Value(0.25f) },
             { "string", Param("System.String", "hi"), Interp::Value("hi") },
             { "emptyString", Param("System.String", ""), Interp::Value("") },
             { "boolFromB", flag, Interp::Value(true) },
             { "enumNumber", mood, Interp::Value(int32_t(7)) },
             { "vector2", v2, Interp::Value::FromStruct(Engine::Vector2 { 1.5f, -2 }) },
             { "layerMask", mask, Interp::Value::FromStruct(Engine::LayerMask { 5 }) },
             { "transform", transform, Interp::Value(holder->transform()->GetId()) },
             { "noObject", noObject, Interp::Value() },
             { "hotClass", Param("HotUpdateScripts.UiTarget", "x"), Interp::Value() },
             { "noType", Parameter { .value = "7" }, Interp::Value() },
             { "storedTypeName", fromStoredName, Interp::Value(int64_t(-3)) },
         }) {
        Parameter p = row.parameter;
        auto got = p.GetVal();
        ASSERT_TRUE(got) << row.name << ": " << got.GetError().FullText();
        EXPECT_EQ(got.Value(), row.expected) << row.name << ": " << got.Value().Describe();
    }
    Parameter bad = Param("System.Int32", "abc");
    auto failed = bad.GetVal();
    // Unreadable text is an error, unlike the rows above that simply have nothing to give.
    ASSERT_FALSE(failed);
    EXPECT_EQ(failed.GetError().typeName, "System.FormatException");
}

}
