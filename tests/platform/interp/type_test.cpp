/*
 * Looks up types of the fixture assembly by full name and compares what reflection reports about
 * them with fixed expectations: names, kinds, bases, fields, properties, methods and enumeration
 * values. Nothing is invoked, so the tests depend on the definitions of the fixture types and not
 * on their behaviour. A renamed, reordered or added fixture member may therefore need a matching
 * change here. Where many members are checked alike, a table of rows drives the loop and
 * SCOPED_TRACE names the failing row.
 */
#include "interp_test_support.h"

#include <algorithm>

using namespace Interp;
using namespace InterpTest;

TEST(InterpType, NamesBasesAndKinds)
{
    Domain& domain = FixtureDomain();
    Type widget = MustFind(domain, "Fixture.Widget");
    EXPECT_EQ(widget.Namespace(), "Fixture");
    EXPECT_EQ(widget.Name(), "Widget");
    EXPECT_EQ(widget.FullName(), "Fixture.Widget");
    EXPECT_EQ(widget.BaseType().FullName(), "Fixture.Base");
    // The chain is followed to its root: Fixture.Widget, then Fixture.Base, then System.Object.
    EXPECT_EQ(widget.BaseType().BaseType().FullName(), "System.Object");
    EXPECT_TRUE(widget.IsHot());
    // A framework type and an engine type serve as counterexamples, so IsHot cannot pass by
    // answering true for whatever exists.
    EXPECT_FALSE(domain.FindType("System.String").IsHot());
    EXPECT_FALSE(domain.FindType("Engine.Object").IsHot());

    struct Row {
        char const* name;
        bool isClass, isValueType, isEnum, isInterface, isAbstract;
    };
    // The kinds overlap in two places: an enumeration is also a value type, and an interface is
    // also abstract. An interface does not count as a class, and neither does a value type.
    for (Row row : { Row { "Fixture.Widget", true, false, false, false, false }, Row { "Fixture.Base", true, false, false, false, true },
             Row { "Fixture.Vec3", false, true, false, false, false }, Row { "Fixture.Color8", false, true, true, false, false },
             Row { "Fixture.IShape", false, false, false, true, true }, Row { "System.String", true, false, false, false, false } }) {
        SCOPED_TRACE(row.name);
        Type type = MustFind(domain, row.name);
        EXPECT_EQ(type.IsClass(), row.isClass);
        EXPECT_EQ(type.IsValueType(), row.isValueType);
        EXPECT_EQ(type.IsEnum(), row.isEnum);
        EXPECT_EQ(type.IsInterface(), row.isInterface);
        EXPECT_EQ(type.IsAbstract(), row.isAbstract);
    }
    EXPECT_TRUE(MustFind(domain, "Fixture.Vec3").IsBlittable());
    EXPECT_FALSE(MustFind(domain, "Fixture.Labeled").IsBlittable());

    // IsSubclassOf accepts an interface as well as a base class.
    EXPECT_TRUE(widget.IsSubclassOf(MustFind(domain, "Fixture.IShape")));
    // The receiver is the target of the assignment: a Base variable can take a Special, but a
    // Special variable cannot take just any Widget.
    EXPECT_TRUE(MustFind(domain, "Fixture.Base").IsAssignableFrom(MustFind(domain, "Fixture.Special")));
    EXPECT_FALSE(MustFind(domain, "Fixture.Special").IsAssignableFrom(widget));
}

TEST(InterpType, ArraysListsGenericsAndCompilerGeneratedTypes)
{
    Domain& domain = FixtureDomain();
    Type widget = MustFind(domain, "Fixture.Widget");
    Type values = widget.FindField("values")->FieldType();
    EXPECT_TRUE(values.IsArray());
    EXPECT_EQ(values.FullName(), "System.Int32[]");
    EXPECT_EQ(values.ElementType().FullName(), "System.Int32");

    Type numbers = widget.FindField("numbers")->FieldType();
    // Arrays and generic lists exclude each other in these queries, yet ElementType answers for
    // both.
    EXPECT_TRUE(numbers.IsGenericList());
    EXPECT_FALSE(numbers.IsArray());
    // A constructed generic is written with its arity after the backtick and its arguments in
    // brackets.
    EXPECT_EQ(numbers.FullName(), "System.Collections.Generic.List`1[System.Int32]");
    EXPECT_EQ(numbers.ElementType().FullName(), "System.Int32");
    EXPECT_FALSE(values.IsGenericList());

    // The open generic definition is found by its arity name alone, without brackets.
    EXPECT_TRUE(MustFind(domain, "Fixture.Generic`1"));

    // The iterator method's state machine: nested, compiler generated, with a "<" in its name.
    auto const& types = domain.HotTypes();
    // Searched by a fragment, because the rest of the name is chosen by the C# compiler and may
    // differ between compilers.
    auto routine = std::find_if(types.begin(), types.end(), [](Type t) { return t.FullName().find("<Routine>") != std::string::npos; });
    ASSERT_NE(routine, types.end());
    EXPECT_TRUE(routine->IsCompilerGenerated());
    EXPECT_EQ(routine->DeclaringType(), widget);
    // A nested type's full name is the declaring type's full name, a "+", then its own name.
    EXPECT_EQ(routine->FullName().rfind("Fixture.Widget+<Routine>", 0), 0u) << routine->FullName();
    // Round trip: the reported name, with its "+" and angle brackets, must lead FindType back to
    // the same type.
    EXPECT_EQ(domain.FindType(routine->FullName()), *routine);
    EXPECT_FALSE(widget.IsCompilerGenerated());

    // Definition order.
    EXPECT_EQ(types.front().FullName(), "Fixture.Color8");
}

TEST(InterpType, FieldsAndPropertiesWithTypeVisibilityAndStaticFlag)
{
    Domain& domain = FixtureDomain();
    Type widget = MustFind(domain, "Fixture.Widget");
    struct Row {
        char const* name;
        char const* type;
        Visibility visibility;
        bool isStatic;
    };
    // The rows cover three visibilities and one static field. The last one, baseField, is declared
    // on the base class and is found because the default scope includes inherited members.
    for (Row row : { Row { "count", "System.Int32", Visibility::Public, false }, Row { "_label", "System.String", Visibility::Private, false },
             Row { "color", "Fixture.Color8", Visibility::Assembly, false }, Row { "created", "System.Int32", Visibility::Public, true },
             Row { "position", "Fixture.Vec3", Visibility::Public, false }, Row { "baseField", "System.Int32", Visibility::Public, false } }) {
        SCOPED_TRACE(row.name);
        auto field = widget.FindField(row.name);
        ASSERT_TRUE(field);
        EXPECT_EQ(field->FieldType().FullName(), row.type);
        EXPECT_EQ(field->GetVisibility(), row.visibility);
        EXPECT_EQ(field->IsStatic(), row.isStatic);
    }
    // The same name that was found above must be missing once the search is limited to members
    // Widget declares itself.
    EXPECT_FALSE(widget.FindField("baseField", MemberScope::Declared));
    // A literal is a C# const, whose value is stored in the metadata.
    EXPECT_TRUE(widget.FindField("Answer")->IsLiteral());

    struct PropertyRow {
        char const* name;
        char const* type;
        Visibility visibility;
        bool isStatic;
    };
    // BaseProperty is inherited too, and Family is the metadata name for protected.
    for (PropertyRow row : { PropertyRow { "Label", "System.String", Visibility::Public, false },
             PropertyRow { "StaticProperty", "System.Int32", Visibility::Public, true },
             PropertyRow { "BaseProperty", "System.Int32", Visibility::Family, false } }) {
        SCOPED_TRACE(row.name);
        auto property = widget.FindProperty(row.name);
        ASSERT_TRUE(property);
        EXPECT_EQ(property->PropertyType().FullName(), row.type);
        EXPECT_EQ(property->GetVisibility(), row.visibility);
        EXPECT_EQ(property->IsStatic(), row.isStatic);
    }
    // The auto property's backing field is compiler generated.
    std::vector<Field> baseFields = MustFind(domain, "Fixture.Base").Fields();
    // The C# compiler builds the backing field's name around the property's name, so a substring
    // search finds it without spelling out the whole name.
    auto found = std::find_if(baseFields.begin(), baseFields.end(), [](Field f) { return f.Name().find("BaseProperty") != std::string::npos; });
    ASSERT_NE(found, baseFields.end());
    EXPECT_TRUE(found->IsCompilerGenerated());
    // An ordinary field of the source is the counterexample.
    EXPECT_FALSE(widget.FindField("count")->IsCompilerGenerated());
}

TEST(InterpType, MethodsByNameAndParameterCountAndConstructors)
{
    Domain& domain = FixtureDomain();
    Type widget = MustFind(domain, "Fixture.Widget");
    // The second argument is the parameter count. It takes part in the match, which is why the
    // search for Add with three parameters further down comes back empty.
    auto add = widget.FindMethod("Add", 2);
    ASSERT_TRUE(add);
    EXPECT_EQ(add->ParameterCount(), 2);
    EXPECT_EQ(add->ParameterTypes()[0].FullName(), "System.Int32");
    EXPECT_EQ(add->ParameterNames(), (std::vector<std::string> { "a", "b" }));
    EXPECT_EQ(add->ReturnType().FullName(), "System.Int32");
    EXPECT_FALSE(add->IsStatic());
    EXPECT_EQ(add->GetVisibility(), Visibility::Public);
    EXPECT_FALSE(widget.FindMethod("Add", 3));
    EXPECT_TRUE(widget.FindMethod("Tick", 0)->ReturnsVoid());
    EXPECT_TRUE(widget.FindMethod("Hello")->IsStatic());
    EXPECT_TRUE(widget.FindMethod("Kind", 0)->IsVirtual());
    // Full parameter type names can be given in place of a count, which distinguishes overloads
    // that have equally many parameters.
    EXPECT_EQ(widget.FindMethod("Concat", std::vector<std::string> { "System.String", "System.Object" })->Name(), "Concat");

    auto constructors = widget.Constructors();
    // The count is exact, and the lookups below show that one constructor takes no parameter and
    // the other takes one.
    ASSERT_EQ(constructors.size(), 2u);
    EXPECT_TRUE(widget.FindConstructor(0));
    EXPECT_TRUE(widget.FindConstructor(1));
    EXPECT_FALSE(widget.FindConstructor(2));
    auto methods = widget.Methods();
    // Constructors are reached through Constructors and FindConstructor, and must not appear again
    // among the methods.
    EXPECT_TRUE(std::none_of(methods.begin(), methods.end(), [](Method m) { return m.IsConstructor(); }));

    Type calls = MustFind(domain, "Fixture.Calls");
    EXPECT_EQ(calls.FindMethod("Name")->GenericArity(), 1);
    // These keys have the form that RegisterRedirection accepts. A generic method carries its
    // arity before the parentheses, and the parentheses stay even when there are no parameters.
    EXPECT_EQ(calls.FindMethod("Name")->Key(), "Fixture.Calls::Name`1()");
    EXPECT_EQ(calls.FindMethod("Add")->Key(), "Fixture.Calls::Add(System.Int32,System.Int32)");
}

TEST(InterpType, EnumerationNamesValuesAndUnderlyingType)
{
    Domain& domain = FixtureDomain();
    Type color = MustFind(domain, "Fixture.Color8");
    EXPECT_EQ(color.EnumUnderlyingType().FullName(), "System.Byte");
    EXPECT_EQ(color.EnumNames(), (std::vector<std::string> { "Red", "Green", "Blue" }));
    // Values come back as int64_t whatever the underlying type, here a byte, and in the same order
    // as the names: Red is 1, Green 2, Blue 4.
    EXPECT_EQ(color.EnumValues(), (std::vector<int64_t> { 1, 2, 4 }));
    Type big = MustFind(domain, "Fixture.Big");
    EXPECT_EQ(big.EnumUnderlyingType().FullName(), "System.Int64");
    // A negative value must keep its sign. It is also a real result, so a missing name has to be
    // reported by an empty result and not by a special number.
    EXPECT_EQ(big.EnumValue("Small"), -1);
    // The value 1099511627776 does not fit in 32 bits, so a narrowing anywhere on the way would
    // show. The 1 is widened before the shift because shifting an int by 40 is undefined.
    EXPECT_EQ(big.EnumValue("Huge"), int64_t(1) << 40);
    EXPECT_FALSE(big.EnumValue("Missing"));
    // Asking a type that is no enumeration is allowed and gives an empty list.
    EXPECT_TRUE(MustFind(domain, "Fixture.Widget").EnumNames().empty());
}
