#pragma once

#include "platform/interp/result.h"
#include "platform/interp/type.h"
#include "platform/interp/value.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace Interp {

// One redirected call as its native handler sees it.
struct RedirectionCall {
    Domain& domain;
    // The redirected binding method; none when its key names no method.
    Method method;
    std::string_view key;
    // The type arguments of a generic method's call.
    std::vector<Type> typeArguments;
    // The call's arguments, the receiver first for instance methods.
    std::vector<Value> arguments;

    // The managed call stack of the redirected call, innermost frame first (file and line when the
    // caller's assembly has symbols).
    std::string StackText() const;
};

// A native handler of a redirected method: its result (none for a method returning nothing), or an
// error raised as a managed exception of the error's typeName in the managed caller.
using RedirectionHandler = std::function<Result<Value>(RedirectionCall& call)>;

// The process-wide redirection points: every redirectable binding method declares its key once. Keys
// are the binding methods' Method::Key() texts.
class RedirectionPoints {
public:
    // The point of a key, declaring it when new. Main thread.
    static int Declare(std::string_view key);
    // The key of a point; empty for an unknown point.
    static std::string_view Key(int point);
    // Every declared key, in declaration order.
    static std::vector<std::string> Keys();
};

}
