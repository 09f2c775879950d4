#pragma once

#include <cassert>
#include <string>
#include <utility>
#include <variant>

namespace Velmor {

// An expected failure of the world, as text that says what failed and why.
struct Error {
    std::string message;
};

// A value or an Error, for operations that can fail in expected ways (I/O, parsing, checks).
template<typename T>
class [[nodiscard]] Result {
public:
    Result(T value)
        : _value(std::move(value))
    {
    }
    Result(Error error)
        : _value(std::move(error))
    {
    }

    bool IsOk() const { return std::holds_alternative<T>(_value); }
    explicit operator bool() const { return IsOk(); }

    T& Value() &
    {
        assert(IsOk());
        return std::get<T>(_value);
    }
    T const& Value() const&
    {
        assert(IsOk());
        return std::get<T>(_value);
    }
    T&& Value() &&
    {
        assert(IsOk());
        return std::get<T>(std::move(_value));
    }
    T* operator->() { return &Value(); }
    T const* operator->() const { return &Value(); }

    Error const& GetError() const
    {
        assert(!IsOk());
        return std::get<Error>(_value);
    }

private:
    std::variant<T, Error> _value;
};

template<>
class [[nodiscard]] Result<void> {
public:
    Result() = default;
    Result(Error error)
        : _error(std::move(error))
        , _failed(true)
    {
    }
    bool IsOk() const { return !_failed; }
    explicit operator bool() const { return IsOk(); }
    Error const& GetError() const
    {
        assert(_failed);
        return _error;
    }

private:
    Error _error;
    bool _failed = false;
};

}
