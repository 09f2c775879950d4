/*
 * Searches a parsed table by comparing text, so values of different JSON types can match. The find
 * methods walk the elements by index, take the field through FieldOf and compare its TextOf with
 * that of the wanted value. What they return points into _jsonData and lasts only as long as this
 * object.
 */
#include "game/tool/json_result.h"

#include "host/log/log.h"

#include <charconv>
#include <cmath>

namespace Game::Tool {

namespace {

// operator[] returns a reference, so the null it gives for a bad index must outlive the call.
nlohmann::json const& Null()
{
    static nlohmann::json const none;
    return none;
}

// The field of one element, or null when the element has none.
nlohmann::json const* FieldOf(nlohmann::json const& element, std::string const& key)
{
    if (!element.is_object())
        return nullptr;
    auto found = element.find(key);
    return found == element.end() ? nullptr : &*found;
}

}

JsonResult::JsonResult(nlohmann::json jsonData)
    : _jsonData(std::move(jsonData))
{
}

JsonResult::JsonResult(std::string const& json)
    : _jsonData(json)
{
}

int JsonResult::Count() const
{
    return _jsonData.is_array() || _jsonData.is_object() ? int(_jsonData.size()) : 0;
}

nlohmann::json const& JsonResult::operator[](int i) const
{
    if (i < 0 || i >= Count())
        return Null();
    if (_jsonData.is_array())
        return _jsonData[size_t(i)];
    // nlohmann::json keeps object members sorted by key, so in {"b":1,"a":2} index 0 is the value
    // 2, not 1.
    auto it = _jsonData.begin();
    std::advance(it, i);
    return *it;
}

std::string JsonResult::TextOf(nlohmann::json const& value)
{
    switch (value.type()) {
    case nlohmann::json::value_t::string:
        return value.get_ref<std::string const&>();
    case nlohmann::json::value_t::boolean:
        return value.get<bool>() ? "True" : "False";
    case nlohmann::json::value_t::null:
        return {};
    case nlohmann::json::value_t::number_integer:
        return std::to_string(value.get<int64_t>());
    case nlohmann::json::value_t::number_unsigned:
        return std::to_string(value.get<uint64_t>());
    case nlohmann::json::value_t::number_float: {
        double d = value.get<double>();
        char buffer[64];
        // Without a precision, to_chars gives the shortest digits that read back to the same
        // double, so 5.0 becomes 5 and matches the integer 5.
        auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, d);
        return error == std::errc() ? std::string(buffer, end) : value.dump();
    }
    default:
        return value.dump();
    }
}

nlohmann::json const* JsonResult::FindJsonData(std::string const& key, nlohmann::json const& compareValue) const
{
    // Converted once up front; the string "5" finds a field holding the number 5 as well as one
    // holding "5".
    std::string wanted = TextOf(compareValue);
    for (int i = 0; i < Count(); ++i) {
        auto const* field = FieldOf((*this)[i], key);
        // Searching id 2 in [{"id":1},{},{"id":2}] stops at index 1 and returns null.
        if (!field) {
            Velmor::Core::Log::Print("你在 JsonResult.FindJsonData 的方法中，传入的 key：" + key + " 未在Json对象中找到，请检查你传入的key");
            return nullptr;
        }
        if (TextOf(*field) == wanted)
            return &(*this)[i];
    }
    return nullptr;
}

std::vector<nlohmann::json const*> JsonResult::FindJsonDatas(std::string const& key, nlohmann::json const& comparedValue) const
{
    std::vector<nlohmann::json const*> found;
    std::string wanted = TextOf(comparedValue);
    for (int i = 0; i < Count(); ++i) {
        auto const* field = FieldOf((*this)[i], key);
        if (!field) {
            Velmor::Core::Log::Print("你在 JsonResult.FindJsonDatas 的方法中，传入的 key：" + key + " 未在Json对象中找到，请检查你传入的key");
            return found;
        }
        if (TextOf(*field) == wanted)
            found.push_back(&(*this)[i]);
    }
    return found;
}

}
