#pragma once

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

namespace Game::Tool {

// A parsed JSON table, normally an array of records, searched by a field's text form. Main thread.
class JsonResult {
public:
    explicit JsonResult(nlohmann::json jsonData);
    // Wraps the text as a JSON string value; it is not parsed.
    explicit JsonResult(std::string const& json);

    // Elements of an array or members of an object; 0 for any other value.
    int Count() const;
    // Element `i` (an object's i-th member); null when out of range.
    nlohmann::json const& operator[](int i) const;
    // The first element whose field `key` has the text form of `compareValue`, or null (none). An
    // element that is not an object or has no such field is logged (Log::Print) and ends the search.
    nlohmann::json const* FindJsonData(std::string const& key, nlohmann::json const& compareValue) const;
    // Every such element in order; the search ends the same way, keeping what it found.
    std::vector<nlohmann::json const*> FindJsonDatas(std::string const& key, nlohmann::json const& comparedValue) const;

    nlohmann::json const& data() const { return _jsonData; }

    // A value's text form: a string itself, a number in its shortest form (5 and 5.0 both "5"),
    // "True" or "False", "" for null, the JSON text of an array or object.
    static std::string TextOf(nlohmann::json const& value);

private:
    nlohmann::json _jsonData;
};

}
