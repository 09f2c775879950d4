#include "platform/core/strict_json.h"

#include <set>
#include <string>
#include <vector>

namespace Velmor {

namespace {

using Json = nlohmann::json;

// Builds the document through the library's public event interface, so each value's place is known
// when something is refused.
class StrictBuilder final : public nlohmann::json_sax<Json> {
public:
    StrictBuilder(Json& root, std::string_view rootName, size_t maxDepth)
        : _root(root)
        , _rootName(rootName)
        , _maxDepth(maxDepth)
    {
    }

    std::string const& Failure() const { return _failure; }

    bool null() override { return Put(nullptr) != nullptr; }
    bool boolean(bool value) override { return Put(value) != nullptr; }
    bool number_integer(number_integer_t value) override { return Put(value) != nullptr; }
    bool number_unsigned(number_unsigned_t value) override { return Put(value) != nullptr; }
    bool number_float(number_float_t value, string_t const&) override { return Put(value) != nullptr; }
    bool string(string_t& value) override { return Put(std::move(value)) != nullptr; }
    bool binary(binary_t& value) override { return Put(Json::binary(std::move(value))) != nullptr; }
    bool start_object(std::size_t) override { return Open(Json::object(), false); }
    bool key(string_t& name) override
    {
        auto& frame = _frames.back();
        frame.key.clear(); // the place is now the object's own
        if (!frame.keys.insert(name).second) {
            _failure = Place() + ": field \"" + name + "\" is given twice";
            return false;
        }
        frame.key = name;
        return true;
    }
    bool end_object() override
    {
        _frames.pop_back();
        return true;
    }
    bool start_array(std::size_t) override { return Open(Json::array(), true); }
    bool end_array() override
    {
        _frames.pop_back();
        return true;
    }
    bool parse_error(std::size_t, std::string const& token, Json::exception const& error) override
    {
        if (error.id == 406) { // out_of_range: a number past double's range
            Begin();
            _failure = Place() + ": the number " + token + " is out of range";
        } else {
            _failure = std::string("not valid JSON: ") + error.what();
        }
        return false;
    }

private:
    struct Frame {
        Json* container = nullptr;
        bool array = false;
        size_t values = 0; // values begun so far in an array
        std::string key; // the field being read in an object
        std::set<std::string, std::less<>> keys;
    };

    // A value begins at the current place.
    void Begin()
    {
        if (!_frames.empty() && _frames.back().array)
            ++_frames.back().values;
    }

    // Stores a value at the current place; the open containers stay where they are, since only the
    // innermost one grows.
    Json* Put(Json value)
    {
        Begin();
        if (_frames.empty()) {
            _root = std::move(value);
            return &_root;
        }
        auto& frame = _frames.back();
        if (frame.array) {
            frame.container->push_back(std::move(value));
            return &frame.container->back();
        }
        auto& slot = (*frame.container)[frame.key];
        slot = std::move(value);
        return &slot;
    }

    bool Open(Json empty, bool array)
    {
        if (_frames.size() >= _maxDepth) {
            Begin();
            _failure = Place() + ": nested deeper than " + std::to_string(_maxDepth) + " levels";
            return false;
        }
        auto* container = Put(std::move(empty));
        _frames.push_back({ container, array, 0, {}, {} });
        return true;
    }

    std::string Place() const
    {
        std::string place;
        for (auto const& frame : _frames) {
            if (frame.array)
                place += "[" + std::to_string(frame.values == 0 ? 0 : frame.values - 1) + "]";
            else if (!frame.key.empty())
                place += (place.empty() ? "" : ".") + frame.key;
        }
        return place.empty() ? std::string(_rootName) : place;
    }

    Json& _root;
    std::string_view _rootName;
    size_t _maxDepth;
    std::vector<Frame> _frames;
    std::string _failure;
};

}

Result<nlohmann::json> ReadStrictJson(std::string_view text, std::string_view rootName, size_t maxDepth)
{
    Json document;
    StrictBuilder builder(document, rootName, maxDepth);
    bool parsed = false;
    try {
        parsed = Json::sax_parse(text, &builder);
    } catch (std::exception const& error) { // allocation failure: nothing else throws on this path
        return Error { std::string("not valid JSON: ") + error.what() };
    }
    if (!parsed)
        return Error { builder.Failure().empty() ? std::string("not valid JSON") : builder.Failure() };
    return document;
}

}
