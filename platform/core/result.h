#pragma once

#include "platform/core/verify.h"

#include <memory>
#include <string>
#include <utility>
#include <variant>

namespace Velmor {

// An expected failure of the world, as text that says what failed and why.
struct Error {
    std::string message;
};

// A value or an error, for operations that can fail in expected ways (I/O, parsing, checks). The
// error type defaults to the project's plain Error; the interpreter bridge carries its own richer one.
template<typename T, typename E = Error>
class [[nodiscard]] Result {
public:
    using ValueType = T;
    using ErrorType = E;

    Result(T value)
        : _value(std::in_place_index<0>, std::move(value))
    {
    }
    Result(E error)
        : _value(std::in_place_index<1>, std::move(error))
    {
    }

    bool IsOk() const { return _value.index() == 0; }
    explicit operator bool() const { return IsOk(); }

    T& Value() &
    {
        VERIFY(IsOk(), "Value() of a failed result");
        return std::get<0>(_value);
    }
    T const& Value() const&
    {
        VERIFY(IsOk(), "Value() of a failed result");
        return std::get<0>(_value);
    }
    T&& Value() &&
    {
        VERIFY(IsOk(), "Value() of a failed result");
        return std::get<0>(std::move(_value));
    }
    // The value moved out; for TRY.
    T ReleaseValue() && { return std::move(*this).Value(); }
    T* operator->() { return &Value(); }
    T const* operator->() const { return &Value(); }

    E const& GetError() const
    {
        VERIFY(!IsOk(), "GetError() of a successful result");
        return std::get<1>(_value);
    }
    E&& TakeError() &&
    {
        VERIFY(!IsOk(), "TakeError() of a successful result");
        return std::get<1>(std::move(_value));
    }

private:
    std::variant<T, E> _value;
};

// Success costs one null pointer, so that calls made every frame pay nothing for the error path.
template<typename E>
class [[nodiscard]] Result<void, E> {
public:
    using ValueType = void;
    using ErrorType = E;

    Result() = default;
    Result(E error)
        : _error(std::make_unique<E>(std::move(error)))
    {
    }
    Result(Result const& other)
        : _error(other._error ? std::make_unique<E>(*other._error) : nullptr)
    {
    }
    Result& operator=(Result const& other)
    {
        if (this != &other)
            _error = other._error ? std::make_unique<E>(*other._error) : nullptr;
        return *this;
    }
    Result(Result&&) noexcept = default;
    Result& operator=(Result&&) noexcept = default;

    bool IsOk() const { return !_error; }
    explicit operator bool() const { return IsOk(); }
    void ReleaseValue() && { }

    E const& GetError() const
    {
        VERIFY(_error, "GetError() of a successful result");
        return *_error;
    }
    E&& TakeError() &&
    {
        VERIFY(_error, "TakeError() of a successful result");
        return std::move(*_error);
    }

private:
    std::unique_ptr<E> _error;
};

}

// Evaluates a Result; on failure returns its error from the enclosing function (whose result's error
// type must be constructible from it), else yields the value. Not for coroutines: use CO_TRY there.
#define TRY(expression)                                                    \
    __extension__({                                                        \
        auto&& _velmorTryResult = (expression);                            \
        if (!_velmorTryResult) [[unlikely]]                                \
            return std::move(_velmorTryResult).TakeError();                \
        std::move(_velmorTryResult).ReleaseValue();                        \
    })

// TRY for a coroutine returning a task of a Result.
#define CO_TRY(expression)                                                 \
    __extension__({                                                        \
        auto&& _velmorTryResult = (expression);                            \
        if (!_velmorTryResult) [[unlikely]]                                \
            co_return std::move(_velmorTryResult).TakeError();             \
        std::move(_velmorTryResult).ReleaseValue();                        \
    })
