#pragma once

#include "platform/core/result.h"

#include <cassert>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace Interp {

// A failure of the bridge or of managed code. For a managed exception `typeName` is the exception's
// full type name and `stackTrace` its stack text (with file and line when symbols were loaded). An
// error that native code raises into managed code (a redirection handler's) chooses the exception
// type by `typeName` ("System.NullReferenceException", ...; empty means "System.Exception").
struct Error {
    std::string typeName;
    std::string message;
    std::string stackTrace;
    // The exception's Data dictionary entries, as texts, in enumeration order.
    std::vector<std::pair<std::string, std::string>> data;
    std::shared_ptr<Error const> inner;

    // A failure of the bridge itself (no managed type), or one of a managed exception type.
    static Error Bridge(std::string message) { return Error { {}, std::move(message), {}, {}, {} }; }
    static Error Managed(std::string typeName, std::string message)
    {
        return Error { std::move(typeName), std::move(message), {}, {}, {} };
    }

    // Carries a managed exception type.
    bool IsManaged() const { return !typeName.empty(); }
    // The value of a Data entry, or null.
    std::string const* Data(std::string_view key) const;
    // "Type: message", inner errors after " ---> ", then the stack text: a managed exception's
    // ToString form.
    std::string FullText() const;
    // As the project's plain error, with the full text.
    Velmor::Error ToError() const { return Velmor::Error { FullText() }; }
    // So that TRY can pass a bridge error on where the project's plain error is expected.
    operator Velmor::Error() const { return ToError(); }
};

// A value or an Interp::Error.
template<typename T>
using Result = Velmor::Result<T, Error>;

}
