#include "boot/registration/registrations.h"

#include "boot/json/json_mapper.h"
#include "platform/interp/domain.h"

#include <charconv>
#include <cstdlib>
#include <string>

namespace Velmor::Core {

namespace {

using Interp::Value;

// The element types of BindableProperty with JSON conversions, in registration order.
constexpr std::string_view kElementTypes[] = {
    "System.Object", "System.Byte", "System.SByte", "System.Int32", "System.UInt32", "System.Boolean",
    "System.Int16", "System.UInt16", "System.Int64", "System.UInt64", "System.Char", "System.Double",
    "System.Single", "System.Decimal",
};

// A float goes out as the number its shortest text names, so 0.1f is written 0.1 and not as the
// double nearest to the float.
Interp::Result<nlohmann::json> ExportFloat(Interp::Domain&, Value const& value)
{
    float f = value.AsNumber<float>().value_or(0);
    char text[32];
    auto written = std::to_chars(text, text + sizeof text - 1, f);
    *written.ptr = 0;
    return nlohmann::json(std::strtod(text, nullptr));
}

Interp::Result<Value> ImportFloatFromString(Interp::Domain& domain, nlohmann::json const& json)
{
    return domain.InvokeStatic("System.Single", "Parse", std::array { Value(json.get<std::string>()) });
}

// The element's value parsed by the element type's own Parse(string); an object holds the text.
Interp::Result<Value> ParseElement(Interp::Domain& domain, std::string_view elementType, std::string const& text)
{
    if (elementType == "System.Object")
        return Value(text);
    Interp::Type type = domain.FindType(elementType);
    auto parse = type.FindMethod("Parse", std::vector<std::string> { "System.String" });
    if (!parse)
        return Interp::Error::Managed("System.MissingMethodException", std::string(elementType) + " has no Parse(System.String)");
    Value argument(text);
    return domain.Invoke(*parse, Value(), std::span<Value const>(&argument, 1));
}

}

void RegisterJsonMapper::Register(Interp::Domain& appdomain)
{
    JsonMapper::RegisterExporter("System.Single", ExportFloat);
    JsonMapper::RegisterImporter(JsonMapper::JsonKind::String, "System.Single", ImportFloatFromString);
    JsonMapper::RegisterImporter(JsonMapper::JsonKind::Number, "System.Single",
        [](Interp::Domain&, nlohmann::json const& json) -> Interp::Result<Value> { return Value(float(json.get<double>())); });

    Interp::Type definition = appdomain.FindType("Velmor.Core.BindableProperty`1");
    if (!definition)
        return;
    for (std::string_view element : kElementTypes) {
        Interp::Type property = definition.MakeGenericType({ appdomain.FindType(element) });
        if (!property)
            continue;
        std::string name = property.FullName();
        JsonMapper::RegisterExporter(name, [](Interp::Domain& domain, Value const& value) -> Interp::Result<nlohmann::json> {
            auto text = TRY(domain.Invoke(value, "ToString"));
            std::string const* s = text.AsString();
            return nlohmann::json(s ? *s : std::string());
        });
        JsonMapper::RegisterImporter(JsonMapper::JsonKind::String, name,
            [element, name](Interp::Domain& domain, nlohmann::json const& json) -> Interp::Result<Value> {
                auto parsed = TRY(ParseElement(domain, element, json.get<std::string>()));
                Interp::Type definitionType = domain.FindType("Velmor.Core.BindableProperty`1");
                Interp::Type propertyType = definitionType.MakeGenericType({ domain.FindType(element) });
                Value argument = parsed;
                auto created = TRY(domain.CreateInstance(propertyType, std::span<Value const>(&argument, 1)));
                return Value(created);
            });
    }
}

}
