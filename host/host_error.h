#pragma once

#include "platform/interp/result.h"

#include <stdexcept>
#include <string>
#include <string_view>

namespace Velmor::Core {

// The kinds of error the host raises to its callers, named after the managed exception types the
// interpreted game and the logs know them by.
enum class HostErrorKind {
    Argument,
    ArgumentNull,
    ArgumentOutOfRange,
    EndOfStream,
    IO,
    NotImplemented,
    NotSupported,
    UnauthorizedAccess,
    FileNotFound,
    InvalidOperation,
    InvalidCast,
    Verification,
};

// An error raised by the host's own checks. what() is the message alone; FullText() adds the type.
class HostError : public std::runtime_error {
public:
    HostError(HostErrorKind kind, std::string const& message, std::string paramName = {});

    HostErrorKind Kind() const { return _kind; }
    // Name of the argument at fault, or empty.
    std::string const& ParamName() const { return _paramName; }
    // Managed type name of the kind, e.g. "System.ArgumentNullException".
    std::string_view TypeName() const;
    // "Type: message" (with the argument's name on a line of its own), as the log shows it.
    std::string FullText() const;
    // The same error as the interpreter raises it into managed code.
    Interp::Error ToInterpError() const;

private:
    HostErrorKind _kind;
    std::string _paramName;
};

// Managed type name of an error kind. Any thread.
std::string_view HostErrorTypeName(HostErrorKind kind);

}
