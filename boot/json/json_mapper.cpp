/*
 * Converts between interpreter values and JSON by looking up a function in one of two process-wide
 * tables. ToJson derives a type name from the value and tries the exporters first, so a registered
 * exporter overrides the plain form of a number, string or boolean. FromJson has no such fallback:
 * without an importer for the pair of JSON kind and type name it returns a managed error. Reset
 * empties both tables and is also hooked into the process state at the Facades stage.
 */
#include "boot/json/json_mapper.h"

#include "platform/core/process_state.h"
#include "platform/interp/domain.h"

#include <map>
#include <utility>

namespace Velmor::Core {

namespace {

struct Mapper {
    std::map<std::string, JsonMapper::Exporter, std::less<>> exporters;
    // Keyed by kind and type together, so one type can have separate importers for String and
    // Number.
    std::map<std::pair<JsonMapper::JsonKind, std::string>, JsonMapper::Importer> importers;
};

Mapper& State()
{
    // Built on first use, so a registration made during static initialisation of another file
    // finds the tables ready.
    static Mapper mapper;
    return mapper;
}

// The boot registers the mappers again.
[[maybe_unused]] bool const registered = Velmor::ProcessState::Register("Velmor::Core::JsonMapper", Velmor::ProcessState::Stage::Facades, [] { JsonMapper::Reset(); });

std::string TypeNameOf(Interp::Value const& value)
{
    switch (value.Kind()) {
    case Interp::ValueKind::Bool: return "System.Boolean";
    case Interp::ValueKind::Char: return "System.Char";
    case Interp::ValueKind::SByte: return "System.SByte";
    case Interp::ValueKind::Byte: return "System.Byte";
    case Interp::ValueKind::Int16: return "System.Int16";
    case Interp::ValueKind::UInt16: return "System.UInt16";
    case Interp::ValueKind::Int32: return "System.Int32";
    case Interp::ValueKind::UInt32: return "System.UInt32";
    case Interp::ValueKind::Int64: return "System.Int64";
    case Interp::ValueKind::UInt64: return "System.UInt64";
    case Interp::ValueKind::Single: return "System.Single";
    case Interp::ValueKind::Double: return "System.Double";
    case Interp::ValueKind::String: return "System.String";
    case Interp::ValueKind::Instance: return value.AsInstance()->GetType().FullName();
    case Interp::ValueKind::Struct: return value.AsStruct()->type.FullName();
    default: return {};
    }
}

}

void JsonMapper::RegisterExporter(std::string typeName, Exporter exporter)
{
    State().exporters.insert_or_assign(std::move(typeName), std::move(exporter));
}

void JsonMapper::RegisterImporter(JsonKind source, std::string typeName, Importer importer)
{
    State().importers.insert_or_assign(std::pair { source, std::move(typeName) }, std::move(importer));
}

Interp::Result<nlohmann::json> JsonMapper::ToJson(Interp::Domain& domain, Interp::Value const& value)
{
    std::string type = TypeNameOf(value);
    if (auto it = State().exporters.find(type); it != State().exporters.end())
        return it->second(domain, value);
    if (value.IsNone())
        return nlohmann::json();
    if (auto b = value.AsBool())
        return nlohmann::json(*b);
    // Taken before the int64_t branch, which cannot hold a fraction such as 1.5.
    if (value.Kind() == Interp::ValueKind::Single || value.Kind() == Interp::ValueKind::Double)
        return nlohmann::json(*value.AsNumber<double>());
    // Needs its own branch: a value above 9223372036854775807 does not fit the int64_t used below.
    if (value.Kind() == Interp::ValueKind::UInt64)
        return nlohmann::json(*value.AsNumber<uint64_t>());
    if (value.IsNumber())
        return nlohmann::json(*value.AsNumber<int64_t>());
    if (auto const* s = value.AsString())
        return nlohmann::json(*s);
    return Interp::Error::Managed("System.NotSupportedException", "no JSON exporter for " + type);
}

Interp::Result<Interp::Value> JsonMapper::FromJson(Interp::Domain& domain, nlohmann::json const& json, std::string_view typeName)
{
    // Null, arrays and objects also fall through to Number here; the check that follows rejects
    // them before the kind is used. Both 3 and 3.5 give Number, so an importer for an integer type
    // has to deal with fractions itself.
    JsonKind kind = json.is_string() ? JsonKind::String : json.is_boolean() ? JsonKind::Boolean : JsonKind::Number;
    if (!json.is_string() && !json.is_number() && !json.is_boolean())
        return Interp::Error::Managed("System.NotSupportedException", "cannot import " + std::string(json.type_name()) + " as " + std::string(typeName));
    auto it = State().importers.find(std::pair { kind, std::string(typeName) });
    if (it == State().importers.end())
        return Interp::Error::Managed("System.NotSupportedException", "no JSON importer from " + std::string(json.type_name()) + " to " + std::string(typeName));
    return it->second(domain, json);
}

size_t JsonMapper::Count()
{
    return State().exporters.size() + State().importers.size();
}

void JsonMapper::Reset()
{
    State() = {};
}

}
