#pragma once

// The one table of internal calls: every layer adds the native bodies of its managed `extern` methods
// here, and nowhere else calls Mono's registration.
//
// Each body is guarded: it returns a value or a Result; an error result raises the managed exception
// of its typeName when the call returns (System.Exception when it has none), and a C++ exception
// becomes a System.Exception with its text, so nothing ever unwinds through managed frames. Either
// way the managed caller receives a default value. Managed strings cross as std::string (UTF-8, one
// conversion for every call: an unpaired surrogate or an invalid sequence becomes U+FFFD; a null
// string reads as empty, and a returned std::optional<std::string> without a value is null) and
// managed booleans as bool; every other parameter keeps its managed layout (a MonoObject* for a
// reference, an int32_t for an int, a pointer for a ref or a struct pointer).
//
// The engine runs on one thread: a call added with Add made from another thread raises
// System.InvalidOperationException naming the call, instead of racing the main thread. And calls
// that call back into scripts which call again (a message sent to itself, a routine starting
// itself, OnDisable activating its object) nest at most kMaxDepth deep on the main thread; deeper,
// the call raises instead of overflowing the native stack.

#include "platform/interp/fwd.h"
#include "platform/interp/result.h"

#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

namespace Interp {

namespace InternalCallDetail {

std::string FromManaged(MonoString* text);
MonoString* ToManaged(std::string_view text);
void Raise(Error const& error);
void RaiseCurrentException() noexcept;
// The table's copy of `name`, which lives as long as the process.
std::string_view Register(std::string_view name, void const* function);
// False, with the managed exception raised, when the call `name` may not run now.
bool Enter(std::string_view name) noexcept;
void Leave() noexcept;

template<typename T>
struct Parameter {
    using Managed = T;
    static T From(T value) { return value; }
};
template<>
struct Parameter<std::string> {
    using Managed = MonoString*;
    static std::string From(MonoString* text) { return FromManaged(text); }
};
// The converted text lives until the handler returns.
template<>
struct Parameter<std::string_view> : Parameter<std::string> { };
template<>
struct Parameter<bool> {
    using Managed = uint8_t;
    static bool From(uint8_t value) { return value != 0; }
};

template<typename T>
struct Return {
    using Managed = T;
    static T To(T value) { return value; }
};
template<>
struct Return<std::string> {
    using Managed = MonoString*;
    static MonoString* To(std::string const& text) { return ToManaged(text); }
};
// Null for none.
template<>
struct Return<std::optional<std::string>> {
    using Managed = MonoString*;
    static MonoString* To(std::optional<std::string> const& text) { return text ? ToManaged(*text) : nullptr; }
};
template<>
struct Return<bool> {
    using Managed = uint8_t;
    static uint8_t To(bool value) { return value ? 1 : 0; }
};
template<>
struct Return<void> {
    using Managed = void;
};

template<typename T>
struct Unwrapped {
    using Type = T;
    static constexpr bool kIsResult = false;
};
template<typename T>
struct Unwrapped<Result<T>> {
    using Type = T;
    static constexpr bool kIsResult = true;
};

template<auto F, bool kAnyThread, typename Signature = decltype(F)>
struct Guard;

template<auto F, bool kAnyThread, typename R, typename... A>
struct Guard<F, kAnyThread, R (*)(A...)> {
    using Value = typename Unwrapped<R>::Type;
    using Out = typename Return<Value>::Managed;

    static inline std::string_view name;

    static Out Call(typename Parameter<std::remove_cvref_t<A>>::Managed... arguments) noexcept
    {
        if constexpr (!kAnyThread) {
            if (!Enter(name)) {
                if constexpr (std::is_void_v<Out>)
                    return;
                else
                    return Out {};
            }
        }
        struct Exit {
            ~Exit()
            {
                if constexpr (!kAnyThread)
                    Leave();
            }
        } exit;
        try {
            if constexpr (Unwrapped<R>::kIsResult) {
                auto result = F(Parameter<std::remove_cvref_t<A>>::From(arguments)...);
                if (!result)
                    Raise(result.GetError());
                else if constexpr (std::is_void_v<Value>)
                    return;
                else
                    return Return<Value>::To(std::move(result).Value());
            } else if constexpr (std::is_void_v<R>) {
                F(Parameter<std::remove_cvref_t<A>>::From(arguments)...);
                return;
            } else {
                return Return<R>::To(F(Parameter<std::remove_cvref_t<A>>::From(arguments)...));
            }
        } catch (...) {
            RaiseCurrentException();
        }
        if constexpr (!std::is_void_v<Out>)
            return Out {};
    }
};

}

class InternalCalls {
public:
    // Makes `F` the native body of the managed extern `name` ("Namespace.Type::Method"; a nested
    // type as "Namespace.Outer/Inner::Method"). Takes effect at once when the runtime runs, else at
    // its start; a second body for a name replaces the first. Main thread, before managed code first
    // calls the method.
    template<auto F>
    static void Add(std::string_view name)
    {
        using Guard = InternalCallDetail::Guard<F, false>;
        Guard::name = InternalCallDetail::Register(name, reinterpret_cast<void const*>(&Guard::Call));
    }
    // Add for the few calls any thread may make: they touch no engine state and call no script.
    template<auto F>
    static void AddAnyThread(std::string_view name)
    {
        InternalCallDetail::Register(name, reinterpret_cast<void const*>(&InternalCallDetail::Guard<F, true>::Call));
    }

    // Calls added with Add nest at most this deep on the main thread.
    static constexpr int kMaxDepth = 100;

    // Whether a body was added under that name.
    static bool Contains(std::string_view name);
    // Whether the main thread is inside a host call made from managed code (so managed frames are
    // on its stack). Main thread.
    static bool InCall();
    // Every name added, sorted.
    static std::vector<std::string> Names();
    // The name Mono looks up for a method declared `extern` ("Namespace.Outer/Inner::Method").
    static std::string NameOf(Method method);
    // The names of the assembly's `extern` methods that have no body in the table, in definition
    // order; a call of one would fail with a MissingMethodException.
    static std::vector<std::string> Unregistered(Assembly assembly);
};

}
