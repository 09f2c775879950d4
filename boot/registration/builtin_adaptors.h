#pragma once

#include "platform/interp/cross_binding_adaptor.h"

namespace Velmor::Core {

// Interpreted iterator methods implement the enumerator interfaces; the engine runs them as routines
// (Engine.ScriptComponent.StartCoroutine), calling MoveNext and Current through the interface.
class IteratorAdapter final : public Interp::CrossBindingAdaptor {
public:
    std::string BaseTypeName() const override { return "System.Collections.IEnumerator"; }
    std::string AdaptorTypeName() const override { return "IteratorAdapter"; }
};

// Interpreted exceptions derive from the standard exception base; their overrides are called by the
// runtime's own virtual dispatch.
class ExceptionAdapter final : public Interp::CrossBindingAdaptor {
public:
    std::string BaseTypeName() const override { return "System.Exception"; }
    std::string AdaptorTypeName() const override { return "ExceptionAdapter"; }
};

// Interpreted asynchronous methods compile to state machines of the awaitable state-machine interface.
class AsyncStateMachineAdapter final : public Interp::CrossBindingAdaptor {
public:
    std::string BaseTypeName() const override { return "System.Runtime.CompilerServices.IAsyncStateMachine"; }
    std::string AdaptorTypeName() const override { return "AsyncStateMachineAdapter"; }
};

}
