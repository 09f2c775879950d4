#pragma once

#include "platform/interp/result.h"
#include "platform/interp/value.h"

#include <nlohmann/json.hpp>

#include <functional>
#include <string>
#include <string_view>

namespace Interp {
class Domain;
}

namespace Velmor::Core {

// The type-driven JSON mapper for managed values: process-wide exporters (a managed type's values
// written as JSON) and importers (a JSON kind read as a managed type). Types are named by their
// managed full name ("System.Single", "Velmor.Core.BindableProperty`1[System.Int32]"). Registering a
// type (or a kind and type) again replaces its function. Main thread.
class JsonMapper {
public:
    enum class JsonKind { String, Number, Boolean };

    using Exporter = std::function<Interp::Result<nlohmann::json>(Interp::Domain& domain, Interp::Value const& value)>;
    using Importer = std::function<Interp::Result<Interp::Value>(Interp::Domain& domain, nlohmann::json const& json)>;

    static void RegisterExporter(std::string typeName, Exporter exporter);
    static void RegisterImporter(JsonKind source, std::string typeName, Importer importer);

    // The JSON of a managed value: its type's exporter, else numbers, strings and booleans as
    // themselves and none as null. Other values without an exporter fail.
    static Interp::Result<nlohmann::json> ToJson(Interp::Domain& domain, Interp::Value const& value);
    // A value of the named managed type from JSON through the importer for the JSON's kind. A parser
    // error of the importer propagates as its managed error.
    static Interp::Result<Interp::Value> FromJson(Interp::Domain& domain, nlohmann::json const& json, std::string_view typeName);

    // Registered exporters and importers together.
    static size_t Count();
    // Forgets every registration (tests).
    static void Reset();
};

}
