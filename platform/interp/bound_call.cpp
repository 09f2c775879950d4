/*
 * Binds a parameterless managed method, with its target if it has one, to a native thunk that can
 * be called repeatedly. Create does the checking, virtual lookup and pinning once, so Invoke only
 * enters the domain, calls and converts an exception. The object owns its pin handle, and moving
 * hands it over.
 */
#include "platform/interp/bound_call.h"

#include "platform/interp/bridge_internal.h"
#include "platform/interp/domain.h"
#include "platform/interp/marshal.h"

#include <mono/metadata/appdomain.h>
#include <mono/metadata/class.h>
#include <mono/metadata/object.h>

#include <utility>

namespace Interp {

Result<BoundCall> BoundCall::Create(Domain& domain, Value const& target, Method method)
{
    if (method.IsNone())
        return Error::Managed("System.ArgumentNullException", "no method to bind");
    if (method.ParameterCount() != 0)
        return Error::Managed("System.ArgumentException", method.Key() + " takes parameters");
    if (method.DeclaringType().IsValueType())
        return Error::Managed("System.NotSupportedException", "cannot bind a method of a struct: " + method.Key());
    // The thunk is called as returning nothing: fine for a result in a register, not for a struct.
    Type result = method.ReturnType();
    // Primitives and enums pass, because their result can simply be ignored.
    if (!method.ReturnsVoid() && result.IsValueType() && !result.IsPrimitive() && !result.IsEnum())
        return Error::Managed("System.NotSupportedException", "cannot bind a method returning a struct: " + method.Key());

    Internal::DomainScope scope(domain.Raw());
    BoundCall call;
    call._domain = domain.Raw();
    call._method = method;
    MonoMethod* called = method.Raw();
    // A static method keeps _target null, which is how Invoke picks the call signature.
    if (!method.IsStatic()) {
        auto object = TRY(Marshal::TargetObject(domain, target));
        // The thunk receives a raw pointer, so the target's type has to be settled here.
        if (!mono_object_isinst(object, method.DeclaringType().Raw()))
            return Error::Managed("System.Reflection.TargetException", "the target " + Type(mono_object_get_class(object)).FullName() + " has no method " + method.Key());
        // The override is chosen now, from the target's own class, because the thunk is made for
        // one specific method.
        if (method.IsVirtual())
            called = mono_object_get_virtual_method(object, called);
        // A pinned object never moves, so its address can be kept beside the handle.
        call._pin = mono_gchandle_new(object, true);
        call._target = mono_gchandle_get_target(call._pin);
    }
    call._thunk = mono_method_get_unmanaged_thunk(called);
    // On this return the destructor of call frees the pin taken above.
    if (!call._thunk)
        return Error::Managed("System.ExecutionEngineException", "cannot compile " + method.Key());
    return call;
}

BoundCall::~BoundCall()
{
    // Zero means no handle: a static method, an empty call or one moved from.
    if (_pin)
        mono_gchandle_free(_pin);
}

// The source is left empty, so the handle is freed once and invoking the source gives an error.
BoundCall::BoundCall(BoundCall&& other) noexcept
    : _domain(std::exchange(other._domain, nullptr))
    , _method(std::exchange(other._method, Method()))
    , _pin(std::exchange(other._pin, 0))
    , _target(std::exchange(other._target, nullptr))
    , _thunk(std::exchange(other._thunk, nullptr))
{
}

BoundCall& BoundCall::operator=(BoundCall&& other) noexcept
{
    if (this != &other) {
        // The old pin is released before its handle is overwritten, or its object would stay
        // pinned. The self check keeps an object from freeing the handle it is about to keep.
        if (_pin)
            mono_gchandle_free(_pin);
        _domain = std::exchange(other._domain, nullptr);
        _method = std::exchange(other._method, Method());
        _pin = std::exchange(other._pin, 0);
        _target = std::exchange(other._target, nullptr);
        _thunk = std::exchange(other._thunk, nullptr);
    }
    return *this;
}

Result<void> BoundCall::Invoke() const
{
    if (!_thunk)
        return Error::Managed("System.NullReferenceException", "an empty bound call");
    Internal::DomainScope scope(_domain);
    // The thunk reports a managed exception through this last argument, so it starts null and is
    // read after the call.
    MonoException* thrown = nullptr;
    // An instance thunk takes the target first; a static one takes only the exception slot.
    // Calling with the wrong shape would misplace the arguments.
    if (_target)
        reinterpret_cast<void (*)(MonoObject*, MonoException**)>(_thunk)(_target, &thrown);
    else
        reinterpret_cast<void (*)(MonoException**)>(_thunk)(&thrown);
    if (thrown)
        return Internal::ErrorFromException(reinterpret_cast<MonoObject*>(thrown));
    return {};
}

}
