/*
 * Static helpers that link engine objects, the hot instances carried by their components, and
 * values written as text. Component queries work on live carriers, while type and instance queries
 * go through Domain(), which outside play builds one tooling domain and keeps it. That needs
 * SetRegistrations to have been called first. MakeHotArray and ConvertSimpleType turn text into
 * managed values through GetPrimitiveFromString, which picks a parser from a table by type name;
 * engine object references are resolved by GetInstanceFromGO.
 */
#include "hotobjects/tools.h"

#include "hotobjects/hot_carrier.h"
#include "host/host_error.h"
#include "host/hotcode/app_domain.h"
#include "host/hotcode/const_mgr.h"
#include "host/hotcode/dll_mgr.h"
#include "host/log/log.h"
#include "platform/core/process_state.h"
#include "platform/engine/application.h"
#include "platform/engine/objects/component.h"
#include "platform/engine/scenes/scene_manager.h"
#include "platform/engine/objects/script_component.h"
#include "platform/engine/objects/transform.h"
#include "platform/interp/domain.h"
#include "platform/interp/memory_stream.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <limits>
#include <type_traits>

namespace Velmor::Core {

namespace {

struct ToolsState {
    // Set only once the assembly is loaded and the registrations have run, so a non-null pointer
    // means a domain ready for use.
    Interp::Domain* cacheDomain = nullptr;
    // A domain made for tooling whose assembly has not loaded yet; the next attempt loads into it
    // instead of making another (tool domains are never unloaded).
    Interp::Domain* emptyDomain = nullptr;
};

ToolsState& State()
{
    static ToolsState state;
    return state;
}

// Wiring of the process, not state of a run: kept across resets.
Tools::Registrations& HandedRegistrations()
{
    static Tools::Registrations registrations = nullptr;
    return registrations;
}

// The variable exists for its initializer, which hooks ResetStatics into the process-wide reset
// during static initialization.
[[maybe_unused]] bool const registered = Velmor::ProcessState::Register("Velmor::Core::Tools", Velmor::ProcessState::Stage::Facades, [] { Tools::ResetStatics(); });

IHotCarrier* AsCarrier(Engine::Component* component)
{
    // The cast also gives null for a null component, so callers need only one check.
    return dynamic_cast<IHotCarrier*>(component);
}

void CollectHot(std::span<Engine::Component* const> carriers, Interp::Type type, std::vector<Interp::Instance>& found)
{
    // A failed lookup by name ends up here as an empty type and yields no results rather than an
    // error.
    if (!type)
        return;
    for (auto* component : carriers) {
        auto* carrier = AsCarrier(component);
        if (!carrier || carrier->HotInstance().IsNone())
            continue;
        // The requested type is on the left, so instances of derived types match as well.
        if (type.IsAssignableFrom(carrier->HotInstance().GetType()))
            found.push_back(carrier->HotInstance());
    }
}

std::string Trimmed(std::string_view text)
{
    size_t first = text.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos)
        return {};
    size_t last = text.find_last_not_of(" \t\r\n");
    // Both ends are inclusive, hence the + 1: for " 12\n" first is 1 and last is 2, which gives
    // the two characters "12".
    return std::string(text.substr(first, last - first + 1));
}

// Integers out of range are an overflow, as Convert reports it; a floating value out of range does
// not parse at all.
template<typename T>
Interp::Result<Interp::Value> ParseNumber(std::string_view text, std::string_view typeName)
{
    // The pointers below point into this string, so it has to live until parsing is done.
    std::string trimmed = Trimmed(text);
    char const* begin = trimmed.data();
    char const* end = begin + trimmed.size();
    // std::from_chars does not accept a leading plus sign, so "+5" is parsed from the 5.
    if (begin != end && *begin == '+')
        begin++;
    T value {};
    auto [ptr, ec] = std::from_chars(begin, end, value);
    // Must come before the general check, which would report every error code as a format error.
    // "300" as a Byte overflows here.
    if (std::is_integral_v<T> && ec == std::errc::result_out_of_range)
        return Interp::Error::Managed("System.OverflowException", "Value was either too large or too small for " + std::string(typeName) + ".");
    // The ptr test rejects trailing text: "12x" parses 12 but stops before the x. Empty or blank
    // text fails here too.
    if (ec != std::errc() || ptr != end || begin == end)
        return Interp::Error::Managed("System.FormatException", "Input string was not in a correct format.");
    return Interp::Value(value);
}

// One row per supported type: the full managed name to match, and the parser that yields a value
// of the matching native type.
struct NumericType {
    std::string_view name;
    Interp::Result<Interp::Value> (*parse)(std::string_view text);
};

// The wording handed to ParseNumber appears only in the overflow message, so the floating-point
// rows never show theirs.
constexpr NumericType kNumericTypes[] = {
    { "System.SByte", [](std::string_view t) { return ParseNumber<int8_t>(t, "an SByte"); } },
    { "System.Byte", [](std::string_view t) { return ParseNumber<uint8_t>(t, "an unsigned byte"); } },
    { "System.Int16", [](std::string_view t) { return ParseNumber<int16_t>(t, "an Int16"); } },
    { "System.UInt16", [](std::string_view t) { return ParseNumber<uint16_t>(t, "a UInt16"); } },
    { "System.Int32", [](std::string_view t) { return ParseNumber<int32_t>(t, "an Int32"); } },
    { "System.UInt32", [](std::string_view t) { return ParseNumber<uint32_t>(t, "a UInt32"); } },
    { "System.Int64", [](std::string_view t) { return ParseNumber<int64_t>(t, "an Int64"); } },
    { "System.UInt64", [](std::string_view t) { return ParseNumber<uint64_t>(t, "a UInt64"); } },
    { "System.Single", [](std::string_view t) { return ParseNumber<float>(t, "a Single"); } },
    // Checked as a double; GetPrimitiveFromString then makes the decimal itself.
    { "System.Decimal", [](std::string_view t) { return ParseNumber<double>(t, "a Decimal"); } },
    { "System.Double", [](std::string_view t) { return ParseNumber<double>(t, "a Double"); } },
};

bool IsSameFullName(Interp::Type type, std::string_view engineTypeName)
{
    std::string name = type.FullName();
    if (name == engineTypeName)
        return true;
    // The managed proxy of a scene object is Engine.SceneObject; the engine names it GameObject.
    return name == "Engine.SceneObject" && engineTypeName == "Engine.GameObject";
}

}

std::vector<Interp::Instance> Tools::GetHotComponent(Engine::SceneObject* object, std::string_view typeFullName)
{
    // Uses the running domain, not Domain(): without one the result is empty and no tooling domain
    // gets built.
    auto* domain = AppDomain::Current();
    if (!object || !domain)
        return {};
    return GetHotComponent(object, domain->FindHotType(typeFullName));
}

std::vector<Interp::Instance> Tools::GetHotComponent(Engine::SceneObject* object, Interp::Type type)
{
    std::vector<Interp::Instance> found;
    if (!object)
        return found;
    auto components = object->GetAllComponents();
    CollectHot(components, type, found);
    return found;
}

// For callers that already hold a component list; the order of the results follows that list.
std::vector<Interp::Instance> Tools::GetHotComponent(std::span<Engine::Component* const> carriers, Interp::Type type)
{
    std::vector<Interp::Instance> found;
    CollectHot(carriers, type, found);
    return found;
}

std::vector<Interp::Instance> Tools::GetHotComponentInChildren(Engine::SceneObject* object, std::string_view typeFullName)
{
    std::vector<Interp::Instance> found;
    auto* domain = AppDomain::Current();
    if (!object || !domain)
        return found;
    Interp::Type type = domain->FindHotType(typeFullName);
    // Inactive children are searched too.
    auto components = object->GetComponentsInChildren<Engine::Component>(Engine::Object::FindInactive::Include);
    CollectHot(components, type, found);
    return found;
}

void Tools::DestroyHotComponent(Engine::SceneObject* object, Interp::Instance const& instance)
{
    if (!object || instance.IsNone())
        return;
    for (auto* component : object->GetAllComponents()) {
        // The loop does not stop at the first match: each component on the object that carries
        // this instance is destroyed.
        if (auto* carrier = AsCarrier(component); carrier && carrier->HotInstance() == instance)
            Engine::Object::Destroy(component);
    }
}

std::vector<Engine::Component*> Tools::GetAllComponentAdapters()
{
    std::vector<Engine::Component*> found;
    // Starts from script components, so a carrier of another component class would not be listed.
    for (auto* script : Engine::Object::FindObjectsOfType<Engine::ScriptComponent>()) {
        if (AsCarrier(script))
            found.push_back(script);
    }
    return found;
}

Engine::SceneObject* Tools::GetSceneObject(Engine::Object* object)
{
    // Null is accepted, so callers can pass the result of an id lookup without checking it.
    if (!object)
        return nullptr;
    if (auto* sceneObject = dynamic_cast<Engine::SceneObject*>(object))
        return sceneObject;
    if (auto* component = dynamic_cast<Engine::Component*>(object))
        return component->gameObject();
    // Objects that are neither a scene object nor a component belong to no scene object.
    return nullptr;
}

Engine::SceneObject* Tools::GetSceneObject(Interp::Value const& value)
{
    // A value can refer to an engine object by id or hold a managed instance; the latter is traced
    // back through its own engine id.
    if (auto id = value.AsEngineObject())
        return GetSceneObject(Engine::Object::Find(*id));
    if (auto const* instance = value.AsInstance())
        return FindGOForHotClass(*instance);
    return nullptr;
}

Engine::SceneObject* Tools::FindGOForHotClass(Interp::Instance const& instance)
{
    // The base type is looked up in the instance's own domain, because types of different domains
    // are never assignable to each other.
    auto* domain = DomainOf(instance);
    if (!domain)
        return nullptr;
    Interp::Type base = ScriptComponentType(*domain);
    if (!base || !base.IsAssignableFrom(instance.GetType()))
        return nullptr;
    auto id = domain->EngineIdOf(instance);
    if (!id)
        return nullptr;
    return GetSceneObject(Engine::Object::Find(*id));
}

Interp::Value Tools::GetInstanceFromGO(Interp::Type fieldType, Engine::Object* obj)
{
    if (!obj)
        return {};
    // An exact match comes first, so an object that sits on no scene object can still be assigned
    // to a field of its own type.
    if (fieldType && IsSameFullName(fieldType, obj->TypeName()))
        return Interp::Value(obj->GetId());
    auto* sceneObject = GetSceneObject(obj);
    if (!sceneObject || !fieldType)
        return {};
    std::string name = fieldType.FullName();
    if (name == "Engine.Transform") {
        // A field of the plain transform type also accepts a rect transform, which is preferred
        // when the object has one.
        if (auto* rect = sceneObject->rectTransform())
            return Interp::Value(rect->GetId());
        return Interp::Value(sceneObject->transform()->GetId());
    }
    // Hot types are matched against the carried instances, since the component itself is only the
    // carrier. The first assignable one wins.
    if (fieldType.IsHot()) {
        for (auto* component : sceneObject->GetAllComponents()) {
            auto* carrier = AsCarrier(component);
            if (carrier && carrier->HotInstance() && fieldType.IsAssignableFrom(carrier->HotInstance().GetType()))
                return Interp::Value(carrier->HotInstance());
        }
        // A hot type without a match ends here and never reaches the engine component search
        // below.
        return {};
    }
    if (name == "Engine.SceneObject")
        return Interp::Value(sceneObject->GetId());
    Interp::Type real = GetRealType(fieldType);
    // Exact type names are tried over all components before the engine's own lookup by name gets
    // its turn.
    for (auto* component : sceneObject->GetAllComponents()) {
        if (IsSameFullName(real, component->TypeName()))
            return Interp::Value(component->GetId());
    }
    if (auto* component = sceneObject->GetComponent(real.FullName()))
        return Interp::Value(component->GetId());
    return {};
}

Interp::Domain* Tools::Domain()
{
    // The running domain is returned without being cached, so a reload during play is picked up by
    // the next call.
    if (Engine::Application::isPlaying() && AppDomain::Current())
        return AppDomain::Current();
    // Tooling outside play: one domain of its own with the project's assembly and registrations,
    // made on first use and kept.
    ToolsState& state = State();
    if (state.cacheDomain)
        return state.cacheDomain;
    Registrations registrations = HandedRegistrations();
    // Checked before anything is created, so a call made too early costs nothing and a later one
    // can still succeed.
    if (!registrations)
        return nullptr;
    if (!state.emptyDomain) {
        auto created = Interp::Domain::Create(Interp::JitFlags::JITOnDemand);
        if (!created)
            return nullptr;
        state.emptyDomain = created.Value();
    }
    Interp::Domain* domain = state.emptyDomain;
    std::vector<uint8_t> bytes, symbols;
    try {
        bytes = DllMgr::GetDllBytes(ConstMgr::MainHotDLLName, true);
    } catch (HostError const& error) {
        // The empty domain stays in the state on this path and on a failed load, so the next call
        // retries with it.
        Log::PrintError(error.what());
        return nullptr;
    }
    // Tooling runs without symbols when they are missing or stale.
    try {
        symbols = DllMgr::GetPdbBytes(ConstMgr::MainHotDLLName, true);
    } catch (HostError const&) {
    }
    auto code = Interp::MemoryStream::FromBytes(bytes);
    auto pdb = Interp::MemoryStream::FromBytes(symbols);
    // With no symbol bytes a null pointer is passed instead of an empty stream.
    if (auto loaded = domain->LoadAssembly(code, symbols.empty() ? nullptr : &pdb); !loaded) {
        Log::PrintError(loaded.GetError().FullText());
        return nullptr;
    }
    // The registrations run after the load and before the domain is cached, so callers never get a
    // domain without them.
    registrations(*domain);
    // Ownership of the pointer moves from one field to the other; later calls outside play return
    // at the cacheDomain check.
    state.emptyDomain = nullptr;
    state.cacheDomain = domain;
    return domain;
}

Interp::Type Tools::GetHotType(std::string_view fullName)
{
    auto* domain = Domain();
    return domain ? domain->FindHotType(fullName) : Interp::Type();
}

Interp::Type Tools::GetHotILType(std::string_view fullName)
{
    return GetHotType(fullName);
}

Interp::Instance Tools::GetHotInstance(std::string_view fullName)
{
    auto* domain = Domain();
    if (!domain)
        return {};
    Interp::Type type = domain->FindHotType(fullName);
    if (!type)
        return {};
    auto made = domain->CreateInstance(type);
    // A failed construction gives an empty instance; its error is not passed on.
    return made ? std::move(made).Value() : Interp::Instance();
}

bool Tools::HasHotType(std::string_view fullName)
{
    // This goes through Domain(), so a simple question outside play may build the tooling domain.
    return !GetHotType(fullName).IsNone();
}

bool Tools::IsVBehaviourType(Interp::Type type)
{
    auto* domain = Domain();
    if (!domain || !type)
        return false;
    // The base class comes from Domain(), so the type passed in has to belong to that same domain
    // to match.
    Interp::Type vbehaviour = domain->FindHotType("Velmor.Core.VBehaviour");
    return vbehaviour && vbehaviour.IsAssignableFrom(type);
}

bool Tools::IsVBehaviourType(std::string_view fullName)
{
    return IsVBehaviourType(GetHotType(fullName));
}

Interp::Result<Interp::Value> Tools::InvokeHotMethod(std::string_view typeFullName, std::string_view methodName)
{
    auto* domain = AppDomain::Current();
    // No running domain is not an error: the result is a success holding an empty value.
    if (!domain)
        return Interp::Value();
    return domain->InvokeStatic(typeFullName, methodName);
}

Interp::Result<Interp::Value> Tools::InvokeHotMethod(std::string_view typeFullName, std::string_view methodName,
    Interp::Value const& instance, std::span<Interp::Value const> arguments)
{
    auto* domain = AppDomain::Current();
    if (!domain)
        return Interp::Value();
    Interp::Type type = domain->FindType(typeFullName);
    if (!type)
        return Interp::Value();
    // The overload is chosen by argument count alone. A missing type or method gives an empty
    // value, and only the invocation itself can give an error.
    auto method = type.FindMethod(methodName, int(arguments.size()));
    if (!method)
        return Interp::Value();
    return domain->Invoke(*method, instance, arguments);
}

std::optional<std::vector<Tools::ParameterInfo>> Tools::GetHotMethodParams(Interp::Type type, std::string_view methodName)
{
    if (!type)
        return std::nullopt;
    // The first public method with the name wins, so of several overloads only one is described.
    // No match gives nullopt, while a method without parameters gives an empty list.
    for (Interp::Method method : type.Methods(Interp::MemberScope::Inherited)) {
        if (method.Name() != methodName || method.GetVisibility() != Interp::Visibility::Public)
            continue;
        std::vector<ParameterInfo> parameters;
        auto names = method.ParameterNames();
        auto types = method.ParameterTypes();
        // The types decide the count; a parameter without a recorded name gets an empty one.
        for (size_t i = 0; i < types.size(); i++)
            parameters.push_back({ i < names.size() ? names[i] : std::string(), types[i] });
        return parameters;
    }
    return std::nullopt;
}

bool Tools::CanAssignTo(Interp::Instance const& instance, Interp::Type type)
{
    auto* domain = DomainOf(instance);
    if (!domain || !type)
        return false;
    // The type may come from another domain, so its counterpart is found by name in the instance's
    // domain before comparing.
    Interp::Type target = domain->FindType(type.FullName());
    return target && target.IsAssignableFrom(instance.GetType());
}

Interp::Type Tools::GetRealType(Interp::Type type)
{
    // Mono's reflection reports a native member type as the binding class itself.
    return type;
}

// Three outcomes have to be told apart: a value, an error for text that is null or does not parse,
// and a successful but empty value for an unsupported type. Null text is an error only for Boolean
// and numbers; for a string it gives the empty value.
Interp::Result<Interp::Value> Tools::GetPrimitiveFromString(Interp::Type type, std::optional<std::string_view> text)
{
    type = GetRealType(type);
    if (!type)
        return Interp::Value();
    std::string name = type.FullName();
    if (name == "System.String")
        return text ? Interp::Value(std::string(*text)) : Interp::Value();
    if (name == "System.Boolean") {
        if (!text)
            return Interp::Error::Managed("System.ArgumentNullException", "Value cannot be null.");
        std::string lower;
        for (char c : *text)
            lower += char(std::tolower(static_cast<unsigned char>(c)));
        // Case is ignored and nothing is rejected: "TRUE" is true, while "1" and "yes" are false
        // without an error.
        return Interp::Value(*text == "true" || lower == "true");
    }
    auto numeric = std::find_if(std::begin(kNumericTypes), std::end(kNumericTypes), [&](NumericType const& t) { return t.name == name; });
    if (numeric == std::end(kNumericTypes))
        return Interp::Value();
    if (!text)
        return Interp::Error::Managed("System.ArgumentNullException", "Value cannot be null.");
    // TRY returns the parse error to the caller at once, so the decimal step below sees only text
    // that passed the check.
    auto parsed = TRY(numeric->parse(*text));
    if (name != "System.Decimal")
        return parsed;
    // The bridge has no decimal number: the runtime parses the checked text into a boxed decimal,
    // exact to its 28 digits rather than rounded through a double.
    auto* domain = Domain();
    // Without a domain to parse in, the caller gets the checked double instead of a decimal.
    if (!domain)
        return parsed;
    Interp::Value trimmed(Trimmed(*text));
    return domain->InvokeStatic("System.Decimal", "Parse", std::span<Interp::Value const>(&trimmed, 1));
}

// The output value is written only when the result is true. False means the type or the creation
// was unsuitable; an error comes only from text that does not parse.
Interp::Result<bool> Tools::MakeHotArray(Interp::Type type, bool primitive, Interp::Value& value,
    std::optional<std::span<std::string const>> pLst, std::optional<std::span<Engine::Object* const>> lst)
{
    if (!type)
        return false;
    bool isList = type.IsGenericList();
    if (!type.IsArray() && !isList)
        return false;
    Interp::Type element = type.ElementType();
    if (!element)
        return false;
    auto* domain = Domain();
    if (!domain)
        return false;
    std::vector<Interp::Value> elements;
    if (element.IsHot() && lst) {
        for (auto* object : *lst) {
            Interp::Value found = GetInstanceFromGO(element, object);
            // Anything other than a hot instance becomes an empty element instead of being
            // skipped, so the indices still match the input list.
            elements.push_back(found.AsInstance() ? found : Interp::Value());
        }
    } else if (primitive && pLst) {
        // One bad entry ends the whole conversion with its error; no partial array is produced.
        for (auto const& text : *pLst)
            elements.push_back(TRY(GetPrimitiveFromString(element, std::string_view(text))));
    } else if (lst) {
        for (auto* object : *lst)
            elements.push_back(GetInstanceFromGO(element, object));
    }
    // When no source list fits the element type, elements is empty and the result is an empty
    // array or list.
    auto array = domain->CreateArray(element, elements);
    if (!array)
        return false;
    if (!isList) {
        value = Interp::Value(std::move(array).Value());
        return true;
    }
    auto list = domain->CreateInstance(type);
    if (!list)
        return false;
    // A generic list is filled through its own Add method, one element at a time, and a single
    // failure rejects the whole list.
    for (auto const& e : elements) {
        Interp::Value target(list.Value());
        if (!domain->Invoke(target, "Add", std::span<Interp::Value const>(&e, 1)))
            return false;
    }
    value = Interp::Value(std::move(list).Value());
    return true;
}

std::optional<std::vector<std::string>> Tools::GetEnumAllNames(Interp::Type type)
{
    // Nullopt marks a type that is not an enumeration, as distinct from one without names.
    if (!type || !type.IsEnum())
        return std::nullopt;
    return type.EnumNames();
}

Interp::Result<Interp::Value> Tools::GetEnumObjectFromNumber(Interp::Type type, int64_t number)
{
    type = GetRealType(type);
    if (!type || !type.IsEnum())
        return Interp::Error::Managed("System.ArgumentException", "not an enumeration type");
    std::string underlying = type.EnumUnderlyingType().FullName();
    // These underlying types can exceed 32 signed bits and keep the wide number: 4000000000 cut to
    // int32_t would become -294967296. The rest are narrowed.
    if (underlying == "System.Int64" || underlying == "System.UInt32" || underlying == "System.UInt64")
        return Interp::Value(number);
    return Interp::Value(int32_t(number));
}

Interp::Result<int64_t> Tools::GetEnumValueAsNumber(Interp::Type type, std::string_view name)
{
    // A type that is not an enumeration gives 0, whereas an unknown name in a real one gives an
    // error.
    if (!type || !type.IsEnum())
        return int64_t(0);
    auto number = type.EnumValue(name);
    if (!number)
        return Interp::Error::Managed("System.ArgumentException", "Requested value '" + std::string(name) + "' was not found.");
    return *number;
}

// Tries the conversions in a fixed order and never returns an error: a failure is logged and the
// default of the destination type is returned.
Interp::Value Tools::ConvertSimpleType(Interp::Value const& value, Interp::Type destination)
{
    if (value.IsNone() || !destination)
        return value;
    std::string name = destination.FullName();
    std::string text;
    if (auto const* s = value.AsString())
        text = *s;
    else
        text = value.Describe();
    Interp::Value defaultValue;
    if (destination.IsValueType()) {
        // The default of a numeric type comes from parsing "0". Reference types and unsupported
        // structs keep an empty value.
        auto parsed = GetPrimitiveFromString(destination, "0");
        defaultValue = name == "System.Boolean" ? Interp::Value(false) : parsed ? std::move(parsed).Value() : Interp::Value();
    }
    // An empty string quietly becomes the default, with nothing logged. For a string destination
    // it is a valid value and passes through below.
    if (value.AsString() && value.AsString()->empty() && name != "System.String")
        return defaultValue;
    if (name == "System.String") {
        if (value.AsString())
            return value;
        if (auto b = value.AsBool())
            return Interp::Value(std::string(*b ? "True" : "False"));
        // Keeps what follows the first space of the description. Without a space, find returns
        // npos, the + 1 wraps to 0 and the whole text is kept.
        if (value.IsNumber())
            return Interp::Value(value.Describe().substr(value.Describe().find(' ') + 1));
    }
    if (value.IsNumber() || value.AsBool()) {
        // Booleans count as 1 and 0, so they share the numeric path.
        double number = value.AsBool() ? (*value.AsBool() ? 1 : 0) : *value.AsNumber<double>();
        auto converted = GetPrimitiveFromString(destination, std::to_string(number));
        bool integral = name != "System.Single" && name != "System.Double" && name != "System.Decimal";
        if (integral) {
            char buffer[64];
            // Rounding comes first because %.0f usually rounds halves to even: 2.5 becomes 3 here,
            // not 2. The text then has no decimal point, which the integer parsers would reject.
            std::snprintf(buffer, sizeof buffer, "%.0f", std::round(number));
            converted = GetPrimitiveFromString(destination, std::string_view(buffer));
        }
        // Decided from the number itself, since the text parser would turn "1" into false.
        if (name == "System.Boolean")
            return Interp::Value(number != 0);
        // A number that does not fit, such as 300 for a Byte, drops through to the log lines at
        // the end.
        if (converted && !converted.Value().IsNone())
            return std::move(converted).Value();
    }
    if (auto const* s = value.AsString()) {
        auto converted = GetPrimitiveFromString(destination, std::string_view(*s));
        if (converted && !converted.Value().IsNone())
            return std::move(converted).Value();
        // A success without a value means the type has no parser, so there is no error message to
        // quote.
        std::string why = converted ? std::string("Invalid cast.") : converted.GetError().message;
        Log::PrintError("类型转换出错：'" + text + "' ==> " + name + "\n" + why);
        return defaultValue;
    }
    // Reached by numbers and booleans that could not be converted and by values that are neither
    // those nor strings.
    Log::PrintError("无法转换成类型：'" + text + "' ==> " + name);
    Log::PrintError("类型转换出错：'" + text + "' ==> " + name + "\nInvalid cast.");
    return defaultValue;
}

int64_t Tools::TimeStamp()
{
    using namespace std::chrono;
    // Whole seconds since the Unix epoch; the cast drops the fraction.
    return duration_cast<seconds>(system_clock::now().time_since_epoch()).count();
}

std::string Tools::GetDisplaySize(float downloadSpeed)
{
    char buffer[64];
    // The largest unit is tested first, in steps of 1024: 1536 gives "1.50KB" and 1048576, which
    // is 1024 * 1024, gives "1.00MB".
    if (downloadSpeed >= 1048576.0f)
        std::snprintf(buffer, sizeof buffer, "%.2fMB", double(downloadSpeed / 1048576.0f));
    else if (downloadSpeed >= 1024.0f)
        std::snprintf(buffer, sizeof buffer, "%.2fKB", double(downloadSpeed / 1024.0f));
    else
        std::snprintf(buffer, sizeof buffer, "%.2fB", double(downloadSpeed));
    return buffer;
}

void Tools::EnsureEndWith(std::string& text, std::string_view suffix)
{
    // Text that already has the suffix is left alone, so repeated calls add it once.
    if (!text.ends_with(suffix))
        text += suffix;
}

Interp::Type Tools::ScriptComponentType(Interp::Domain& domain)
{
    // Looked up on each call rather than cached, because a type belongs to one domain.
    return domain.FindType("Engine.ScriptComponent");
}

void Tools::SetRegistrations(Registrations registrations)
{
    // Only stored here; Domain() calls it once for each tooling domain it completes.
    HandedRegistrations() = registrations;
}

void Tools::ResetStatics()
{
    // Forgets the pointers without unloading the domains, so the next use outside play creates a
    // new one.
    State() = {};
}

}
