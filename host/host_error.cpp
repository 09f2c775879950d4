/*
 * Turns the host's errors into the form that managed code and the logs use. The kind gives a
 * managed type name, ToInterpError joins it with the message and the argument's name, and FullText
 * formats that same result, so log and interpreter agree on the text.
 */
#include "host/host_error.h"

namespace Velmor::Core {

HostError::HostError(HostErrorKind kind, std::string const& message, std::string paramName)
    : std::runtime_error(message)
    , _kind(kind)
    , _paramName(std::move(paramName))
{
}

std::string_view HostError::TypeName() const
{
    return HostErrorTypeName(_kind);
}

std::string HostError::FullText() const
{
    return ToInterpError().FullText();
}

Interp::Error HostError::ToInterpError() const
{
    std::string message = what();
    // A message "bad" with argument "key" becomes "bad" and, on the next line, "Parameter name:
    // key"; without a name the message stays as it is.
    if (!_paramName.empty())
        message += "\nParameter name: " + _paramName;
    return Interp::Error::Managed(std::string(TypeName()), std::move(message));
}

std::string_view HostErrorTypeName(HostErrorKind kind)
{
    switch (kind) {
    case HostErrorKind::Argument: return "System.ArgumentException";
    case HostErrorKind::ArgumentNull: return "System.ArgumentNullException";
    case HostErrorKind::ArgumentOutOfRange: return "System.ArgumentOutOfRangeException";
    case HostErrorKind::EndOfStream: return "System.IO.EndOfStreamException";
    case HostErrorKind::IO: return "System.IO.IOException";
    case HostErrorKind::NotImplemented: return "System.NotImplementedException";
    case HostErrorKind::NotSupported: return "System.NotSupportedException";
    case HostErrorKind::UnauthorizedAccess: return "System.UnauthorizedAccessException";
    case HostErrorKind::FileNotFound: return "System.IO.FileNotFoundException";
    case HostErrorKind::InvalidOperation: return "System.InvalidOperationException";
    case HostErrorKind::InvalidCast: return "System.InvalidCastException";
    case HostErrorKind::Verification: return "System.Security.VerificationException";
    }
    // Reached only for a value outside the kinds listed above; a new kind needs its own case.
    return "System.Exception";
}

}
