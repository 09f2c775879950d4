#include "platform/core/strict_json.h"

#include <algorithm>
#include <optional>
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
    // Where the failure lies: the byte offset the library gave, or else the index of the token
    // (every event but an end of a container is one) at fault.
    std::optional<size_t> FailureOffset() const { return _failureOffset; }
    size_t FailureToken() const { return _tokens == 0 ? 0 : _tokens - 1; }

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
        ++_tokens;
        auto& frame = _frames.back();
        frame.key = nullptr; // the place is now the object's own
        // Every field read so far is in the object already (a container is stored as it opens), so
        // one insertion both finds a field given twice and makes the slot its value goes to (a map:
        // its nodes stay where they are while the object grows).
        auto [field, added] = frame.container->get_ref<Json::object_t&>().emplace(name, nullptr);
        if (!added) {
            _failure = Place() + ": field \"" + name + "\" is given twice";
            return false;
        }
        frame.key = &field->first;
        frame.slot = &field->second;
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
    bool parse_error(std::size_t position, std::string const& token, Json::exception const& error) override
    {
        if (error.id == 406) { // out_of_range: a number past double's range
            ++_tokens;
            Begin();
            _failure = Place() + ": the number " + token + " is out of range";
        } else {
            // The library counts the characters read, the one at fault included.
            _failureOffset = position == 0 ? 0 : position - 1;
            _failure = std::string("not valid JSON: ") + error.what();
        }
        return false;
    }

private:
    struct Frame {
        Json* container = nullptr;
        bool array = false;
        size_t values = 0; // values begun so far in an array
        std::string const* key = nullptr; // the field being read in an object, and its value's slot
        Json* slot = nullptr;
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
        ++_tokens;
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
        *frame.slot = std::move(value);
        return frame.slot;
    }

    bool Open(Json empty, bool array)
    {
        if (_frames.size() >= _maxDepth) {
            ++_tokens;
            Begin();
            _failure = Place() + ": nested deeper than " + std::to_string(_maxDepth) + " levels";
            return false;
        }
        auto* container = Put(std::move(empty));
        _frames.push_back({ container, array, 0, nullptr, nullptr });
        return true;
    }

    std::string Place() const
    {
        std::string place;
        for (auto const& frame : _frames) {
            if (frame.array)
                place += "[" + std::to_string(frame.values == 0 ? 0 : frame.values - 1) + "]";
            else if (frame.key)
                place += (place.empty() ? "" : ".") + *frame.key;
        }
        return place.empty() ? std::string(_rootName) : place;
    }

    Json& _root;
    std::string_view _rootName;
    size_t _maxDepth;
    std::vector<Frame> _frames;
    std::string _failure;
    std::optional<size_t> _failureOffset;
    size_t _tokens = 0;
};

bool IsSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// The byte offset where the token of that index begins, in a text the library read without fault
// up to there: each "{", "[", string and bare value (number, true, false, null) is a token.
size_t TokenOffset(std::string_view text, size_t index)
{
    size_t i = 0;
    if (text.starts_with("\xEF\xBB\xBF")) // the library skips a byte order mark
        i = 3;
    for (size_t seen = 0; i < text.size(); ++i) {
        char c = text[i];
        if (IsSpace(c) || c == ',' || c == ':' || c == '}' || c == ']')
            continue;
        if (seen++ == index)
            return i;
        if (c == '"') {
            for (++i; i < text.size() && text[i] != '"'; ++i)
                if (text[i] == '\\')
                    ++i;
        } else if (c != '{' && c != '[') {
            while (i + 1 < text.size() && !IsSpace(text[i + 1]) && std::string_view(",:}]").find(text[i + 1]) == std::string_view::npos)
                ++i;
        }
    }
    return text.size();
}

void SetPlace(JsonError& error, std::string_view text, size_t offset)
{
    offset = std::min(offset, text.size());
    error.line = 1;
    error.column = 1;
    for (size_t i = 0; i < offset; ++i) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        if (c == '\n') {
            ++error.line;
            error.column = 1;
        } else if ((c & 0xC0) != 0x80) { // a UTF-8 continuation byte is no character of its own
            ++error.column;
        }
    }
}

}

std::string JsonError::Where() const
{
    if (line == 0)
        return {};
    return std::to_string(line) + ":" + std::to_string(column);
}

Result<nlohmann::json, JsonError> ReadStrictJson(std::string_view text, std::string_view rootName, size_t maxDepth)
{
    Json document;
    StrictBuilder builder(document, rootName, maxDepth);
    bool parsed = false;
    try {
        parsed = Json::sax_parse(text, &builder);
    } catch (std::exception const& error) { // allocation failure: nothing else throws on this path
        return JsonError { std::string("not valid JSON: ") + error.what() };
    }
    if (parsed)
        return document;
    JsonError error { builder.Failure().empty() ? std::string("not valid JSON") : builder.Failure() };
    if (!text.empty())
        SetPlace(error, text, builder.FailureOffset() ? *builder.FailureOffset() : TokenOffset(text, builder.FailureToken()));
    return error;
}

}
