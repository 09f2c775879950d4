#include "platform/interp/type.h"

#include "platform/interp/bridge_internal.h"
#include "platform/interp/instance.h"

#include <mono/metadata/appdomain.h>
#include <mono/metadata/attrdefs.h>
#include <mono/metadata/class.h>
#include <mono/metadata/loader.h>
#include <mono/metadata/metadata.h>
#include <mono/metadata/object.h>
#include <mono/metadata/reflection.h>

#include <cstring>
#include <mutex>
#include <unordered_map>

namespace Interp {

namespace {

// Serves fields and methods alike, since both use the same numbering once their access mask is
// applied. Values not listed here, 0 and 1 among them, read as Private.
Visibility VisibilityOf(uint32_t access)
{
    switch (access) {
    case 2:
        return Visibility::FamilyAndAssembly;
    case 3:
        return Visibility::Assembly;
    case 4:
        return Visibility::Family;
    case 5:
        return Visibility::FamilyOrAssembly;
    case 6:
        return Visibility::Public;
    default:
        return Visibility::Private;
    }
}

MonoClass* CompilerGeneratedAttribute()
{
    // Looked up once and kept, as the core library stays loaded for the life of the runtime.
    static MonoClass* attribute = mono_class_from_name(mono_get_corlib(), "System.Runtime.CompilerServices", "CompilerGeneratedAttribute");
    return attribute;
}

bool HasCompilerGenerated(MonoCustomAttrInfo* info)
{
    // Takes over the attribute info and frees it, so callers can pass Mono's result straight in.
    // Mono gives null for an item that has no custom attributes.
    if (!info)
        return false;
    bool has = mono_custom_attrs_has_attr(info, CompilerGeneratedAttribute());
    mono_custom_attrs_free(info);
    return has;
}

// The first member `next` yields of `type` (and, inherited, of its bases, nearest first) for which
// `match` is true; null when none is.
template<typename Member, typename Match>
Member* FindMember(Type type, MemberScope scope, Member* (*next)(MonoClass*, void**), Match&& match)
{
    for (Type t = type; t; t = scope == MemberScope::Inherited ? t.BaseType() : Type()) {
        void* iter = nullptr;
        while (Member* member = next(t.Raw(), &iter))
            if (match(member))
                return member;
    }
    return nullptr;
}

// Runs a managed reflection helper taking one reflection object; null on any failure.
MonoObject* RunHelper(MonoMethod* helper, MonoObject* argument)
{
    if (!helper || !argument)
        return nullptr;
    void* args[] = { argument };
    MonoObject* exception = nullptr;
    // The helpers are static, hence the null target. Passing an exception slot makes Mono store a
    // managed exception there instead of letting it go unhandled.
    MonoObject* result = mono_runtime_invoke(helper, nullptr, args, &exception);
    return exception ? nullptr : result;
}

MonoObject* ReflectionType(MonoClass* klass)
{
    // Reflection objects belong to a domain, so this uses the same one that the helper calls work
    // in.
    return reinterpret_cast<MonoObject*>(mono_type_get_object(Internal::HelperDomain(), mono_class_get_type(klass)));
}

}

Type Type::FromMonoType(MonoType* type)
{
    return type ? Type(mono_class_from_mono_type(type)) : Type();
}

Type Type::FromReflection(Instance const& reflectionType)
{
    MonoObject* object = reflectionType.Get();
    MonoClass* systemType = mono_class_from_name(mono_get_corlib(), "System", "Type");
    // The class check has to come before the cast below, which would otherwise read an unrelated
    // object as if it were a type object.
    if (!object || !systemType || !mono_object_isinst(object, systemType))
        return {};
    return FromMonoType(mono_reflection_type_get_type(reinterpret_cast<MonoReflectionType*>(object)));
}

MonoType* Type::RawType() const
{
    return _class ? mono_class_get_type(_class) : nullptr;
}

std::string Type::Namespace() const
{
    if (!_class)
        return {};
    // Metadata stores no namespace for a nested type, so it is taken from the outermost enclosing
    // type.
    if (MonoClass* outer = mono_class_get_nesting_type(_class))
        return Type(outer).Namespace();
    return mono_class_get_namespace(_class);
}

std::string Type::Name() const
{
    return _class ? mono_class_get_name(_class) : std::string();
}

std::string Type::FullName() const
{
    if (!_class)
        return {};
    // Arrays are handled first, and the element's name is built by recursion. The suffix has rank
    // - 1 commas: rank 1 gives "System.Int32[]" and rank 2 gives "System.Int32[,]".
    if (IsArray()) {
        int rank = mono_class_get_rank(_class);
        return Type(mono_class_get_element_class(_class)).FullName() + "[" + std::string(size_t(rank - 1), ',') + "]";
    }
    if (IsGenericInstance()) {
        MonoObject* text = RunHelper(Internal::Bridge().typeText, ReflectionType(_class));
        // If the helper fails, the code falls through to the plain metadata name, which has the
        // arity but not the arguments, such as "System.Collections.Generic.List`1".
        if (text)
            return Internal::ToUtf8(reinterpret_cast<MonoString*>(text));
    }
    // Nested types are joined with "+", as in reflection names: "Ns.Outer+Inner".
    if (MonoClass* outer = mono_class_get_nesting_type(_class))
        return Type(outer).FullName() + "+" + mono_class_get_name(_class);
    std::string ns = mono_class_get_namespace(_class);
    return ns.empty() ? std::string(mono_class_get_name(_class)) : ns + "." + mono_class_get_name(_class);
}

Type Type::BaseType() const
{
    // An interface reports no base type, so an inherited search that starts at an interface covers
    // that interface alone.
    if (!_class || IsInterface())
        return {};
    return Type(mono_class_get_parent(_class));
}

Type Type::DeclaringType() const
{
    return _class ? Type(mono_class_get_nesting_type(_class)) : Type();
}

bool Type::IsClass() const
{
    // Whatever is neither a value type nor an interface counts, so arrays and delegates are
    // classes here too.
    return _class && !IsValueType() && !IsInterface();
}

bool Type::IsValueType() const
{
    return _class && mono_class_is_valuetype(_class);
}

bool Type::IsEnum() const
{
    return _class && mono_class_is_enum(_class);
}

bool Type::IsInterface() const
{
    return _class && (mono_class_get_flags(_class) & MONO_TYPE_ATTR_INTERFACE);
}

bool Type::IsAbstract() const
{
    return _class && (mono_class_get_flags(_class) & MONO_TYPE_ATTR_ABSTRACT);
}

bool Type::IsArray() const
{
    return _class && mono_class_get_rank(_class) > 0;
}

bool Type::IsPrimitive() const
{
    if (!_class)
        return false;
    int kind = mono_type_get_type(mono_class_get_type(_class));
    // The range runs from bool and char through the integers to double; the native-sized integers
    // lie outside it and are tested separately. String and decimal are not primitive.
    return (kind >= MONO_TYPE_BOOLEAN && kind <= MONO_TYPE_R8) || kind == MONO_TYPE_I || kind == MONO_TYPE_U;
}

bool Type::IsGenericInstance() const
{
    // True for a constructed type such as List<int>, but not for the open definition List<>, whose
    // metadata kind is that of an ordinary class.
    return _class && mono_type_get_type(mono_class_get_type(_class)) == MONO_TYPE_GENERICINST;
}

bool Type::IsGenericList() const
{
    // Matches the exact class only; a type derived from List<T> does not count.
    return IsGenericInstance() && std::strcmp(mono_class_get_name(_class), "List`1") == 0
        && std::strcmp(mono_class_get_namespace(_class), "System.Collections.Generic") == 0;
}

bool Type::IsBlittable() const
{
    // Decides whether a value can be copied as raw bytes with no managed references inside. It
    // checks the instance fields and recurses into nested structs, so a struct of two floats
    // passes while one holding a string fails.
    if (!IsValueType())
        return false;
    // This also ends the recursion: a primitive such as System.Int32 has an instance field of its
    // own type, so walking its fields would not finish. Bool and char count as blittable here.
    if (IsEnum() || IsPrimitive())
        return true;
    void* iter = nullptr;
    while (MonoClassField* field = mono_class_get_fields(_class, &iter)) {
        // Static fields are not part of a value's bytes, so even a static reference does not
        // matter.
        if (mono_field_get_flags(field) & MONO_FIELD_ATTR_STATIC)
            continue;
        MonoType* type = mono_field_get_type(field);
        if (mono_type_is_reference(type) || mono_type_is_byref(type))
            return false;
        int kind = mono_type_get_type(type);
        // A raw pointer is plain data to the collector, whatever it points to.
        if (kind == MONO_TYPE_PTR || kind == MONO_TYPE_FNPTR)
            continue;
        if (!Type::FromMonoType(type).IsBlittable())
            return false;
    }
    return true;
}

bool Type::IsCompilerGenerated() const
{
    return _class && HasCompilerGenerated(mono_custom_attrs_from_class(_class));
}

bool Type::IsHot() const
{
    return _class && Internal::IsHotImage(mono_class_get_image(_class));
}

Type Type::ElementType() const
{
    if (IsArray())
        return Type(mono_class_get_element_class(_class));
    // For a List<T> the element is its only type argument; other generic collections report no
    // element type.
    if (IsGenericList()) {
        auto arguments = GenericArguments();
        return arguments.empty() ? Type() : arguments[0];
    }
    return {};
}

std::vector<Type> Type::GenericArguments() const
{
    std::vector<Type> result;
    if (!IsGenericInstance())
        return result;
    // The result is empty both for a type that is not a constructed generic and when the helper
    // fails.
    MonoArray* array = reinterpret_cast<MonoArray*>(RunHelper(Internal::Bridge().genericArguments, ReflectionType(_class)));
    if (!array)
        return result;
    for (uintptr_t i = 0; i < mono_array_length(array); i++) {
        auto* type = *reinterpret_cast<MonoReflectionType**>(mono_array_addr_with_size(array, sizeof(void*), i));
        result.push_back(Type::FromMonoType(mono_reflection_type_get_type(type)));
    }
    return result;
}

Type Type::MakeArrayType(int rank) const
{
    // Rank 1 makes T[] and rank 2 makes T[,]; a rank below 1 gives no type.
    return _class && rank >= 1 ? Type(mono_array_class_get(_class, uint32_t(rank))) : Type();
}

Type Type::MakeGenericType(std::vector<Type> const& arguments) const
{
    if (!_class)
        return {};
    MonoDomain* domain = Internal::HelperDomain();
    static MonoClass* typeClass = mono_class_from_name(mono_get_corlib(), "System", "Type");
    MonoArray* array = mono_array_new(domain, typeClass, arguments.size());
    for (size_t i = 0; i < arguments.size(); i++) {
        // One empty argument makes the whole construction fail, before the managed helper is
        // called.
        if (!arguments[i])
            return {};
        // Stores through Mono's write barrier, which the collector needs when a reference is put
        // into a managed array.
        mono_array_setref(array, i, ReflectionType(arguments[i]._class));
    }
    void* args[] = { ReflectionType(_class), array };
    MonoObject* exception = nullptr;
    MonoObject* made = mono_runtime_invoke(Internal::Bridge().makeGeneric, nullptr, args, &exception);
    // The helper throws when, for example, the number of arguments is wrong or a constraint is not
    // met; the caller then gets an empty Type.
    if (exception || !made)
        return {};
    return Type::FromMonoType(mono_reflection_type_get_type(reinterpret_cast<MonoReflectionType*>(made)));
}

size_t Type::ValueSize() const
{
    if (!IsValueType())
        return 0;
    uint32_t align = 0;
    // This is the unboxed size, without an object header. Mono also reports the alignment, which
    // is not used here.
    return size_t(mono_class_value_size(_class, &align));
}

bool Type::IsAssignableFrom(Type other) const
{
    // Reads as "a variable of this type can hold an `other`", so the base type or interface is the
    // object the method is called on.
    return _class && other._class && mono_class_is_assignable_from(_class, other._class);
}

bool Type::IsSubclassOf(Type other) const
{
    // A type is not its own subclass here, although Mono's function would accept it. The last
    // argument makes implemented interfaces count as well.
    return _class && other._class && _class != other._class && mono_class_is_subclass_of(_class, other._class, true);
}

std::vector<Field> Type::Fields(MemberScope scope) const
{
    std::vector<Field> result;
    FindMember(*this, scope, mono_class_get_fields, [&](MonoClassField* field) {
        result.emplace_back(field);
        return false;
    });
    return result;
}

std::optional<Field> Type::FindField(std::string_view name, MemberScope scope) const
{
    MonoClassField* found = FindMember(*this, scope, mono_class_get_fields, [&](MonoClassField* field) { return name == mono_field_get_name(field); });
    return found ? std::optional<Field>(Field(found)) : std::nullopt;
}

std::vector<Property> Type::Properties(MemberScope scope) const
{
    std::vector<Property> result;
    FindMember(*this, scope, mono_class_get_properties, [&](MonoProperty* property) {
        result.emplace_back(property);
        return false;
    });
    return result;
}

std::optional<Property> Type::FindProperty(std::string_view name, MemberScope scope) const
{
    MonoProperty* found = FindMember(*this, scope, mono_class_get_properties, [&](MonoProperty* property) { return name == mono_property_get_name(property); });
    return found ? std::optional<Property>(Property(found)) : std::nullopt;
}

std::vector<Method> Type::Methods(MemberScope scope) const
{
    std::vector<Method> result;
    FindMember(*this, scope, mono_class_get_methods, [&](MonoMethod* method) {
        if (Method m(method); !m.IsConstructor())
            result.push_back(m);
        return false;
    });
    return result;
}

std::optional<Method> Type::FindMethod(std::string_view name, int parameterCount, MemberScope scope) const
{
    MonoMethod* found = FindMember(*this, scope, mono_class_get_methods, [&](MonoMethod* method) {
        return name == mono_method_get_name(method) && (parameterCount < 0 || Method(method).ParameterCount() == parameterCount);
    });
    return found ? std::optional<Method>(Method(found)) : std::nullopt;
}

std::optional<Method> Type::FindMethod(std::string_view name, std::vector<std::string> const& parameterTypes, MemberScope scope) const
{
    MonoMethod* found = FindMember(*this, scope, mono_class_get_methods, [&](MonoMethod* method) {
        if (name != mono_method_get_name(method))
            return false;
        auto types = Method(method).ParameterTypes();
        if (types.size() != parameterTypes.size())
            return false;
        for (size_t i = 0; i < types.size(); i++)
            if (types[i].FullName() != parameterTypes[i])
                return false;
        return true;
    });
    return found ? std::optional<Method>(Method(found)) : std::nullopt;
}

std::vector<Method> Type::Constructors() const
{
    std::vector<Method> result;
    if (!_class)
        return result;
    void* iter = nullptr;
    while (MonoMethod* method = mono_class_get_methods(_class, &iter)) {
        Method m(method);
        // The static initialiser is also named as a constructor but cannot be used to create an
        // object, so it is left out.
        if (m.IsConstructor() && !m.IsStatic())
            result.push_back(m);
    }
    return result;
}

std::optional<Method> Type::FindConstructor(int parameterCount) const
{
    for (Method m : Constructors()) {
        if (m.ParameterCount() == parameterCount)
            return m;
    }
    return std::nullopt;
}

Type Type::EnumUnderlyingType() const
{
    if (!IsEnum())
        return {};
    return Type::FromMonoType(mono_class_enum_basetype(_class));
}

std::vector<std::string> Type::EnumNames() const
{
    std::vector<std::string> names;
    if (!IsEnum())
        return names;
    for (Field field : Fields(MemberScope::Declared)) {
        // An enum also has an instance field that holds its value; only the static literal fields
        // are named members.
        if (field.IsStatic() && field.IsLiteral())
            names.push_back(field.Name());
    }
    return names;
}

namespace {

// A literal field's constant, read from the metadata blob in the underlying type's width.
std::optional<int64_t> LiteralValue(MonoClassField* field, MonoType* underlying)
{
    char const* data = mono_field_get_data(field);
    if (!data)
        return std::nullopt;
    // The constant is a metadata blob: its compressed length comes first.
    mono_metadata_decode_blob_size(data, &data);
    // The signedness of the type decides how the value widens: four bytes of FF give -1 for a
    // signed enum and 4294967295 for an unsigned one. The bytes are copied out with memcpy because
    // a blob has no guaranteed alignment.
    switch (mono_type_get_type(underlying)) {
    case MONO_TYPE_I1: {
        int8_t v;
        std::memcpy(&v, data, 1);
        return v;
    }
    case MONO_TYPE_U1:
    case MONO_TYPE_BOOLEAN: {
        uint8_t v;
        std::memcpy(&v, data, 1);
        return v;
    }
    case MONO_TYPE_I2: {
        int16_t v;
        std::memcpy(&v, data, 2);
        return v;
    }
    case MONO_TYPE_U2:
    case MONO_TYPE_CHAR: {
        uint16_t v;
        std::memcpy(&v, data, 2);
        return v;
    }
    case MONO_TYPE_I4: {
        int32_t v;
        std::memcpy(&v, data, 4);
        return v;
    }
    case MONO_TYPE_U4: {
        uint32_t v;
        std::memcpy(&v, data, 4);
        return v;
    }
    case MONO_TYPE_I8:
    // Unsigned 64-bit values keep their bits, so those above the signed maximum come back negative
    // and a caller must cast them to uint64_t.
    case MONO_TYPE_U8: {
        int64_t v;
        std::memcpy(&v, data, 8);
        return v;
    }
    default:
        return std::nullopt;
    }
}

}

std::vector<int64_t> Type::EnumValues() const
{
    std::vector<int64_t> values;
    if (!IsEnum())
        return values;
    MonoType* underlying = mono_class_enum_basetype(_class);
    for (Field field : Fields(MemberScope::Declared)) {
        // An unreadable constant is listed as 0 instead of being dropped, so that values[i] still
        // belongs to the i-th entry of EnumNames.
        if (field.IsStatic() && field.IsLiteral())
            values.push_back(LiteralValue(field.Raw(), underlying).value_or(0));
    }
    return values;
}

std::optional<int64_t> Type::EnumValue(std::string_view name) const
{
    if (!IsEnum())
        return std::nullopt;
    MonoType* underlying = mono_class_enum_basetype(_class);
    for (Field field : Fields(MemberScope::Declared)) {
        // The name must match exactly, including case. Unlike EnumValues, an unreadable constant
        // gives no value here, the same answer as for an unknown name.
        if (field.IsStatic() && field.IsLiteral() && field.Name() == name)
            return LiteralValue(field.Raw(), underlying);
    }
    return std::nullopt;
}

std::string Field::Name() const
{
    return mono_field_get_name(_field);
}

Type Field::FieldType() const
{
    return Type::FromMonoType(mono_field_get_type(_field));
}

Type Field::DeclaringType() const
{
    return Type(mono_field_get_parent(_field));
}

Visibility Field::GetVisibility() const
{
    return VisibilityOf(mono_field_get_flags(_field) & MONO_FIELD_ATTR_FIELD_ACCESS_MASK);
}

bool Field::IsStatic() const
{
    return mono_field_get_flags(_field) & MONO_FIELD_ATTR_STATIC;
}

bool Field::IsLiteral() const
{
    return mono_field_get_flags(_field) & MONO_FIELD_ATTR_LITERAL;
}

bool Field::IsCompilerGenerated() const
{
    return HasCompilerGenerated(mono_custom_attrs_from_field(mono_field_get_parent(_field), _field));
}

std::string Method::Name() const
{
    return mono_method_get_name(_method);
}

Type Method::DeclaringType() const
{
    return Type(mono_method_get_class(_method));
}

int Method::ParameterCount() const
{
    MonoMethodSignature* signature = mono_method_signature(_method);
    // The receiver of an instance method is not part of this count. Mono returns no signature when
    // it cannot resolve the method's types, and that reads as 0 parameters.
    return signature ? int(mono_signature_get_param_count(signature)) : 0;
}

std::vector<Type> Method::ParameterTypes() const
{
    std::vector<Type> result;
    MonoMethodSignature* signature = mono_method_signature(_method);
    if (!signature)
        return result;
    void* iter = nullptr;
    while (MonoType* type = mono_signature_get_params(signature, &iter))
        result.push_back(Type::FromMonoType(type));
    return result;
}

std::vector<std::string> Method::ParameterNames() const
{
    int count = ParameterCount();
    std::vector<char const*> names(size_t(count), nullptr);
    // Mono writes one pointer per parameter into the array, so it must already have the full size;
    // with no parameters there is nothing to fill.
    if (count > 0)
        mono_method_get_param_names(_method, names.data());
    std::vector<std::string> result;
    // A parameter without a name becomes an empty string, so the indexes still match
    // ParameterTypes.
    for (char const* name : names)
        result.emplace_back(name ? name : "");
    return result;
}

Type Method::ReturnType() const
{
    // A void method gives an empty Type, not System.Void. A method without a signature counts as
    // void too.
    if (ReturnsVoid())
        return {};
    MonoMethodSignature* signature = mono_method_signature(_method);
    return signature ? Type::FromMonoType(mono_signature_get_return_type(signature)) : Type();
}

bool Method::ReturnsVoid() const
{
    MonoMethodSignature* signature = mono_method_signature(_method);
    return !signature || mono_type_get_type(mono_signature_get_return_type(signature)) == MONO_TYPE_VOID;
}

Visibility Method::GetVisibility() const
{
    // Mono reports the implementation flags through this second argument; they are not used here.
    uint32_t implementationFlags = 0;
    return VisibilityOf(mono_method_get_flags(_method, &implementationFlags) & MONO_METHOD_ATTR_ACCESS_MASK);
}

bool Method::IsStatic() const
{
    uint32_t implementationFlags = 0;
    return mono_method_get_flags(_method, &implementationFlags) & MONO_METHOD_ATTR_STATIC;
}

bool Method::IsInternalCall() const
{
    uint32_t implementationFlags = 0;
    mono_method_get_flags(_method, &implementationFlags);
    return implementationFlags & MONO_METHOD_IMPL_ATTR_INTERNAL_CALL;
}

bool Method::IsVirtual() const
{
    uint32_t implementationFlags = 0;
    return mono_method_get_flags(_method, &implementationFlags) & MONO_METHOD_ATTR_VIRTUAL;
}

bool Method::IsAbstract() const
{
    uint32_t implementationFlags = 0;
    return mono_method_get_flags(_method, &implementationFlags) & MONO_METHOD_ATTR_ABSTRACT;
}

bool Method::IsConstructor() const
{
    char const* name = mono_method_get_name(_method);
    // Covers both the instance constructor and the static initialiser; Constructors uses IsStatic
    // to separate them.
    return std::strcmp(name, ".ctor") == 0 || std::strcmp(name, ".cctor") == 0;
}

bool Method::IsCompilerGenerated() const
{
    return HasCompilerGenerated(mono_custom_attrs_from_method(_method));
}

int Method::GenericArity() const
{
    // Methods are shared by every domain, so the answer is too.
    static std::mutex mutex;
    static std::unordered_map<MonoMethod*, int> cache;
    {
        // The lock covers only the cache lookup and, later, the store, not the managed call in
        // between. Two threads may therefore compute the same arity at once, which is harmless
        // because both store the same number.
        std::lock_guard lock(mutex);
        auto it = cache.find(_method);
        if (it != cache.end())
            return it->second;
    }
    MonoObject* reflected = reinterpret_cast<MonoObject*>(mono_method_get_object(Internal::HelperDomain(), _method, nullptr));
    MonoObject* result = RunHelper(Internal::Bridge().genericArity, reflected);
    // The helper returns a boxed 32-bit integer, which has to be unboxed before it is read.
    int arity = result ? *static_cast<int32_t*>(mono_object_unbox(result)) : 0;
    std::lock_guard lock(mutex);
    cache[_method] = arity;
    return arity;
}

std::string Method::Key() const
{
    std::string key = DeclaringType().FullName() + "::" + Name();
    if (int arity = GenericArity())
        key += "`" + std::to_string(arity);
    key += "(";
    bool first = true;
    MonoMethodSignature* signature = mono_method_signature(_method);
    void* iter = nullptr;
    while (MonoType* type = signature ? mono_signature_get_params(signature, &iter) : nullptr) {
        if (!first)
            key += ",";
        // A generic parameter by its own name ("T"), as the binding methods declare their keys.
        int kind = mono_type_get_type(type);
        if (kind == MONO_TYPE_VAR || kind == MONO_TYPE_MVAR)
            key += mono_class_get_name(mono_class_from_mono_type(type));
        else
            key += Type::FromMonoType(type).FullName();
        first = false;
    }
    return key + ")";
}

std::string Property::Name() const
{
    return mono_property_get_name(_property);
}

Method Property::Getter() const
{
    // A property without this accessor gives a Method around null; the functions below test for
    // that with IsNone.
    return Method(mono_property_get_get_method(_property));
}

Method Property::Setter() const
{
    return Method(mono_property_get_set_method(_property));
}

Type Property::PropertyType() const
{
    if (Method getter = Getter(); !getter.IsNone())
        return getter.ReturnType();
    if (Method setter = Setter(); !setter.IsNone()) {
        auto types = setter.ParameterTypes();
        // The assigned value is a setter's last parameter, after any index parameters: an indexer
        // setter taking (Int32, String) has the property type String.
        return types.empty() ? Type() : types.back();
    }
    return {};
}

Type Property::DeclaringType() const
{
    return Type(mono_property_get_parent(_property));
}

Visibility Property::GetVisibility() const
{
    Method getter = Getter();
    Method setter = Setter();
    Visibility a = getter.IsNone() ? Visibility::Private : getter.GetVisibility();
    Visibility b = setter.IsNone() ? Visibility::Private : setter.GetVisibility();
    // The property is as visible as its more visible accessor: a public getter with a private
    // setter gives Public. The comparison depends on the Visibility values being ordered from
    // narrowest to widest, and a missing accessor counts as Private.
    return a > b ? a : b;
}

bool Property::IsStatic() const
{
    // Both accessors of a property agree on being static, so either will do; the setter is asked
    // only when there is no getter.
    Method accessor = Getter().IsNone() ? Setter() : Getter();
    return !accessor.IsNone() && accessor.IsStatic();
}

}
