#pragma once

#include "platform/interp/fwd.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Interp {

// A member's accessibility, as declared.
enum class Visibility : uint8_t {
    Private,
    FamilyAndAssembly, // private protected
    Assembly,          // internal
    Family,            // protected
    FamilyOrAssembly,  // protected internal
    Public,
};

// Whether a member lookup looks only at the type's own declarations or also at its base types.
enum class MemberScope : uint8_t { Declared, Inherited };

// A view of a managed type (an interpreted class of a hot assembly, a binding class, or a library
// type). Views are cheap to copy and stay valid for the process: Mono never unloads a class. Every
// function: main thread (or an attached thread).
class Type {
public:
    Type() = default;
    explicit Type(MonoClass* klass)
        : _class(klass)
    {
    }
    // The class of a Mono type (arrays, generic instances and pointers included).
    static Type FromMonoType(MonoType* type);
    // The type a managed System.Type object stands for; none for anything else.
    static Type FromReflection(Instance const& reflectionType);

    // No type (a failed lookup).
    bool IsNone() const { return _class == nullptr; }
    explicit operator bool() const { return _class != nullptr; }
    // Mono's class and type, for the bridge's own sources.
    MonoClass* Raw() const { return _class; }
    MonoType* RawType() const;

    // The namespace (a nested type's is its outermost type's) and the simple name.
    std::string Namespace() const;
    std::string Name() const;
    // Namespace, a point and the name; nested types after a '+' ("Ns.Outer+Inner"); generic
    // instances with their arguments ("System.Collections.Generic.List`1[System.Int32]").
    std::string FullName() const;
    // The base class, none for System.Object, interfaces and none.
    Type BaseType() const;
    // The type that declares this nested type, or none.
    Type DeclaringType() const;

    // Kinds, as reflection reports them; IsClass: not a value type and not an interface.
    bool IsClass() const;
    bool IsValueType() const;
    bool IsEnum() const;
    bool IsInterface() const;
    bool IsAbstract() const;
    bool IsArray() const;
    bool IsPrimitive() const;
    bool IsGenericInstance() const;
    // An instance of System.Collections.Generic.List`1.
    bool IsGenericList() const;
    // A value type holding no references, copied as its bytes.
    bool IsBlittable() const;
    // Carries System.Runtime.CompilerServices.CompilerGeneratedAttribute.
    bool IsCompilerGenerated() const;
    // Defined by a hot assembly (not a binding or library type).
    bool IsHot() const;

    // The element type of an array, the argument of a List<T>; none otherwise.
    Type ElementType() const;
    // The type arguments of a generic instance, in order.
    std::vector<Type> GenericArguments() const;
    // The array type of this element type ("T[]"; rank 2 is "T[,]").
    Type MakeArrayType(int rank = 1) const;
    // A generic definition ("System.Collections.Generic.List`1") made concrete with these
    // arguments; none when they do not fit.
    Type MakeGenericType(std::vector<Type> const& arguments) const;
    // Size of a value type's fields in bytes (unboxed); 0 for reference types.
    size_t ValueSize() const;

    // Whether a value of `other` can be stored in a variable of this type.
    bool IsAssignableFrom(Type other) const;
    // Whether this type derives from `other` or implements it.
    bool IsSubclassOf(Type other) const;

    // Every field (any visibility, static ones included), the type's own first; and the first of a
    // name.
    std::vector<Field> Fields(MemberScope scope = MemberScope::Declared) const;
    std::optional<Field> FindField(std::string_view name, MemberScope scope = MemberScope::Inherited) const;
    // The same for properties.
    std::vector<Property> Properties(MemberScope scope = MemberScope::Declared) const;
    std::optional<Property> FindProperty(std::string_view name, MemberScope scope = MemberScope::Inherited) const;
    // Methods without the constructors.
    std::vector<Method> Methods(MemberScope scope = MemberScope::Declared) const;
    // The first method of that name (and parameter count unless -1), any visibility, instance or
    // static; with Inherited the type's own methods first, then its bases'.
    std::optional<Method> FindMethod(std::string_view name, int parameterCount = -1,
        MemberScope scope = MemberScope::Inherited) const;
    // The overload whose parameter types have exactly these full names.
    std::optional<Method> FindMethod(std::string_view name, std::vector<std::string> const& parameterTypes,
        MemberScope scope = MemberScope::Declared) const;
    // The instance constructors, and the one with that many parameters.
    std::vector<Method> Constructors() const;
    std::optional<Method> FindConstructor(int parameterCount) const;

    // An enumeration's underlying integer type; none for other types.
    Type EnumUnderlyingType() const;
    // An enumeration's member names and numbers, in declaration order.
    std::vector<std::string> EnumNames() const;
    std::vector<int64_t> EnumValues() const;
    // The number of the member of that name, or none.
    std::optional<int64_t> EnumValue(std::string_view name) const;

    // The same class (each load of an assembly has classes of its own).
    friend bool operator==(Type a, Type b) { return a._class == b._class; }

private:
    MonoClass* _class = nullptr;
};

// A field of a managed type.
class Field {
public:
    Field() = default;
    explicit Field(MonoClassField* field)
        : _field(field)
    {
    }
    MonoClassField* Raw() const { return _field; }
    bool IsNone() const { return _field == nullptr; }

    // As declared: name, type, declaring type, accessibility, static flag.
    std::string Name() const;
    Type FieldType() const;
    Type DeclaringType() const;
    Visibility GetVisibility() const;
    bool IsStatic() const;
    // A constant (const, or an enumeration member).
    bool IsLiteral() const;
    // A compiler's field (an auto property's backing field, a closure's capture).
    bool IsCompilerGenerated() const;

    friend bool operator==(Field a, Field b) { return a._field == b._field; }

private:
    MonoClassField* _field = nullptr;
};

// A managed method or constructor.
class Method {
public:
    Method() = default;
    explicit Method(MonoMethod* method)
        : _method(method)
    {
    }
    MonoMethod* Raw() const { return _method; }
    bool IsNone() const { return _method == nullptr; }

    // As declared: name (".ctor" for a constructor), declaring type, parameters.
    std::string Name() const;
    Type DeclaringType() const;
    int ParameterCount() const;
    std::vector<Type> ParameterTypes() const;
    // The declared parameter names, in order.
    std::vector<std::string> ParameterNames() const;
    // none for a method returning nothing.
    Type ReturnType() const;
    bool ReturnsVoid() const;
    // Accessibility and flags as declared.
    Visibility GetVisibility() const;
    bool IsStatic() const;
    bool IsVirtual() const;
    bool IsAbstract() const;
    bool IsConstructor() const;
    bool IsCompilerGenerated() const;
    // Declared `extern` with an internal-call body (MethodImplOptions.InternalCall).
    bool IsInternalCall() const;
    // Number of the method's own generic parameters (0 for a plain method).
    int GenericArity() const;
    // The method's redirection key: "Ns.Type::Name`arity(Param.Type,...)", the arity only for a
    // generic method.
    std::string Key() const;

    friend bool operator==(Method a, Method b) { return a._method == b._method; }

private:
    MonoMethod* _method = nullptr;
};

// A managed property.
class Property {
public:
    Property() = default;
    explicit Property(MonoProperty* property)
        : _property(property)
    {
    }
    MonoProperty* Raw() const { return _property; }

    // As declared: name, type (the getter's result or the setter's value), declaring type.
    std::string Name() const;
    Type PropertyType() const;
    Type DeclaringType() const;
    // none when the property has no getter (or setter).
    Method Getter() const;
    Method Setter() const;
    // The more visible of the accessors.
    Visibility GetVisibility() const;
    // Whether its accessors are static.
    bool IsStatic() const;

    friend bool operator==(Property a, Property b) { return a._property == b._property; }

private:
    MonoProperty* _property = nullptr;
};

}

template<>
struct std::hash<Interp::Type> {
    size_t operator()(Interp::Type type) const noexcept { return std::hash<void*>()(type.Raw()); }
};
template<>
struct std::hash<Interp::Method> {
    size_t operator()(Interp::Method method) const noexcept { return std::hash<void*>()(method.Raw()); }
};
template<>
struct std::hash<Interp::Field> {
    size_t operator()(Interp::Field field) const noexcept { return std::hash<void*>()(field.Raw()); }
};
