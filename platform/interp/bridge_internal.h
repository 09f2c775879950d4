#pragma once

// The bridge's internals, shared by its sources; not for use outside platform/interp.

#include "platform/core/object_id.h"
#include "platform/interp/fwd.h"
#include "platform/interp/result.h"

#include <string>
#include <string_view>

namespace Interp::Internal {

// UTF-16 managed strings to and from UTF-8; an unpaired surrogate or an invalid UTF-8 sequence
// becomes U+FFFD.
std::string ToUtf8(MonoString* string);
MonoString* NewString(MonoDomain* domain, std::string_view utf8);

// The managed helpers of Velmor.Interop (class Velmor.Interop.Bridge).
struct BridgeMethods {
    MonoImage* image = nullptr;
    MonoMethod* describe = nullptr;
    MonoMethod* inner = nullptr;
    MonoMethod* stackText = nullptr;
    MonoMethod* initType = nullptr;
    MonoMethod* genericArguments = nullptr;
    MonoMethod* genericArity = nullptr;
    MonoMethod* makeGeneric = nullptr;
    MonoMethod* typeText = nullptr;
    MonoMethod* text = nullptr;
    // Engine.Object of the engine binding assembly and its packed-id field.
    MonoClass* engineObject = nullptr;
    MonoClassField* engineId = nullptr;
    // The proxy classes of the engine's object kinds.
    MonoClass* engineSceneObject = nullptr;
    MonoClass* engineComponent = nullptr;
    MonoClass* engineBehaviour = nullptr;
    MonoClass* engineScriptComponent = nullptr;
    MonoClass* engineTransform = nullptr;
};
BridgeMethods const& Bridge();

MonoDomain* RootDomain();
// The thread's Mono domain as the bridge set it (cheaper than asking Mono).
inline thread_local MonoDomain* t_domain = nullptr;
void SwitchThreadDomain(MonoDomain* domain);
inline void SetThreadDomain(MonoDomain* domain)
{
    if (t_domain != domain)
        SwitchThreadDomain(domain);
}

// Runs with the thread's domain switched to `domain`, restoring the previous one after. Costs two
// compares when the domain is already the thread's.
class DomainScope {
public:
    explicit DomainScope(MonoDomain* domain)
        : _previous(t_domain)
    {
        SetThreadDomain(domain);
    }
    ~DomainScope()
    {
        if (_previous)
            SetThreadDomain(_previous);
    }
    DomainScope(DomainScope const&) = delete;
    DomainScope& operator=(DomainScope const&) = delete;

private:
    MonoDomain* _previous = nullptr;
};

// The Error of a managed exception object (type, message, stack text, Data entries, inner chain);
// the stack text is also recorded under the Data key "StackTrace" when the exception has none.
Error ErrorFromException(MonoObject* exception);
// Inside an internal call: makes `error` the managed exception raised when the call returns.
void RaisePending(Error const& error);
// A managed exception object for an error (of its typeName, System.Exception when unknown).
MonoException* ExceptionFor(Error const& error);

// Strong GC handles (Instance) alive for objects of the Mono domain with that id.
int64_t LiveHandlesOf(int32_t monoDomainId);

void AddHotImage(MonoImage* image);
bool IsHotImage(MonoImage* image);

// The domain the bridge's own reflection helpers run in: the current one, else the root.
MonoDomain* HelperDomain();

// Hands the bodies added to InternalCalls before the start to Mono. At the runtime's start.
void RegisterAddedCalls();
// Internal call registrations, made once at the runtime's start.
void RegisterRedirectionCalls();

}
