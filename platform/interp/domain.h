#pragma once

#include "platform/interp/assembly.h"
#include "platform/interp/call_cache.h"
#include "platform/interp/cross_binding_adaptors.h"
#include "platform/interp/delegate_convertors.h"
#include "platform/interp/delegate_shapes.h"
#include "platform/interp/engine_proxies.h"
#include "platform/interp/fwd.h"
#include "platform/interp/hot_assemblies.h"
#include "platform/interp/instance.h"
#include "platform/interp/redirection.h"
#include "platform/interp/redirection_table.h"
#include "platform/interp/result.h"
#include "platform/interp/stream.h"
#include "platform/interp/type.h"
#include "platform/interp/value.h"
#include "platform/interp/value_type_binders.h"
#include "platform/crypto/sha256.h"

#include <any>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <vector>

namespace Interp {

// The JIT flags a domain is created with (the boot controller's setting, as an integer).
namespace JitFlags {
inline constexpr int None = 0;
inline constexpr int JITOnDemand = 1;
// Compiles every method of a hot assembly right after it loads.
inline constexpr int JITImmediately = 2;
// Accepted; methods compile on demand.
inline constexpr int NoJIT = 4;
inline constexpr int ForceInline = 8;
}

// Switches the calling thread to `domain` while it lives (and back after), for native code that calls
// managed entry points of its own, such as thunks of static methods. Main thread or an attached thread.
class ThreadDomainScope {
public:
    explicit ThreadDomainScope(Domain& domain);
    ~ThreadDomainScope();
    ThreadDomainScope(ThreadDomainScope const&) = delete;
    ThreadDomainScope& operator=(ThreadDomainScope const&) = delete;

private:
    MonoDomain* _previous = nullptr;
};

// An interpreter domain: a Mono application domain with the binding assemblies and the hot
// assemblies loaded into it, and the registrations made for it (adaptors, delegate shapes and
// converters, value type binders, redirections), each kept by a registry of its own that the domain
// owns and delegates to. Domains are created per boot; an unloaded one stays behind as an empty husk
// for the process, so a Domain* stays valid (and reads IsUnloaded()). Main thread, except where said.
class Domain {
public:
    // Creates a domain, loads the binding assemblies into it and makes it current. Starts the runtime
    // with default options when it is not running.
    static Result<Domain*> Create(int jitFlags = JitFlags::JITOnDemand);
    // The current domain: the one the redirection tables and lookups use; the last created or made
    // current. Null before the first domain.
    static Domain* Current();
    // The Domain of a Mono domain, or null.
    static Domain* FromRaw(MonoDomain* domain);
    // The domain with that Id() (an unloaded one too), or null.
    static Domain* WithId(int id);
    // The domain of the managed code on the calling thread (inside an internal call, its caller's);
    // null on a thread the runtime does not know or in a domain the bridge did not create.
    static Domain* Calling();
    // Makes this the current domain (and the calling thread's Mono domain).
    void MakeCurrent();
    // Unloads `domain`: drops its registrations and caches, asks the object binding to let go of what
    // the engine side holds of it, and unloads Mono's domain with every managed object in it (handles
    // to them read as none from then on). Callers first drop their own handles, callables and thunks
    // of it. Refuses the current domain; an unloaded one stays unloaded. Main thread, with no managed
    // code of the domain on the stack.
    static Result<void> Unload(Domain& domain);
    // Whether Unload ran; an unloaded domain finds no type and runs nothing.
    bool IsUnloaded() const { return _domain == nullptr; }
    // GC handles (Instance) made for objects of this domain and not yet freed, process-wide.
    int64_t LiveHandles() const;

    Domain(Domain const&) = delete;
    Domain& operator=(Domain const&) = delete;

    // Mono's domain; the JIT flags it was created with.
    MonoDomain* Raw() const { return _domain; }
    int JitFlag() const { return _jitFlags; }
    // 1 for the first domain created, counting up.
    int Id() const { return _id; }

    // Reads an assembly image through `code` (from its start, whole) and loads it, with its symbol file
    // (Mono's .mdb, or a portable PDB) read through `symbols` when given. A bad image, a truncated or
    // corrupt one, or unusable symbols fail and leave the domain as it was; so does an image whose
    // SHA-256 is not `required`, when given (the digest a signed statement names).
    Result<Assembly> LoadAssembly(Stream& code, Stream* symbols = nullptr, Crypto::Sha256Digest const* required = nullptr);
    // The binding assemblies (the engine's, the framework's, the bridge's), in load order.
    std::vector<Assembly> const& BindingAssemblies() const { return _bindingAssemblies; }
    // The binding assemblies as "Name:module id" joined by ",": what the verifier's verdict on a hot
    // image depends on besides the image (a rebuilt binding assembly has another module id).
    std::string BindingsIdentity() const;
    // Records that the image with this SHA-256 passed the verifier elsewhere (a statement the
    // publisher signed vouches for it): loading exactly those bytes skips the verifier. Process-wide.
    static void AcceptVerifiedImage(Crypto::Sha256Digest const& image);
    // Whether an image with this SHA-256 passed the verifier in this process or was vouched for.
    static bool IsVerifiedImage(Crypto::Sha256Digest const& image);
    // The hot assemblies, in load order.
    std::vector<Assembly> const& HotAssemblies() const { return _hot.All(); }
    // Every type of the hot assemblies, in load and definition order. Listed on first use: a boot
    // that never asks does not load every class of a large assembly.
    std::vector<Type> const& HotTypes() const { return _hot.Types(); }
    // A hot type by full name, or none.
    Type FindHotType(std::string_view fullName) const { return _hot.Find(fullName); }
    // A type by full name: the hot assemblies first, then the binding assemblies, then the standard
    // library (mscorlib, System, System.Core). None when no assembly has it.
    Type FindType(std::string_view fullName) const;

    // The System.Reflection.MethodInfo of a method in this domain; none for none.
    Instance ReflectionOf(Method method);
    // The native entry point of a static method, called with the method's parameters and a last
    // MonoException** that receives what it threw; null when Mono cannot make one. Call it with the
    // thread in this domain (ThreadDomainScope).
    void* UnmanagedThunk(Method method);

    // Invokes a static method by type and method name with these arguments (the first overload with
    // that many parameters). None, and nothing run, when the type or the method is missing.
    Result<Value> InvokeStatic(std::string_view typeName, std::string_view methodName, std::span<Value const> arguments = {});
    // Invokes `method` on `target` (none for a static method; an Instance or an engine object
    // otherwise). Virtual methods dispatch on the target's class. Runs to completion before returning.
    Result<Value> Invoke(Method method, Value const& target, std::span<Value const> arguments = {});
    // Invokes the method of that name and argument count found on the target's class or its bases.
    Result<Value> Invoke(Value const& target, std::string_view methodName, std::span<Value const> arguments = {});

    // A new instance, its constructor with that many parameters run with the arguments.
    Result<Instance> CreateInstance(Type type, std::span<Value const> arguments = {});
    // A new instance with every field zero and no constructor run.
    Result<Instance> CreateUninitialized(Type type);
    // A shallow copy (field values copied) of a managed object.
    Result<Instance> Clone(Instance const& instance);

    // Field and property access; `target` is none for static members.
    Result<Value> GetField(Field field, Value const& target);
    Result<void> SetField(Field field, Value const& target, Value const& value);
    Result<Value> GetProperty(Property property, Value const& target);
    Result<void> SetProperty(Property property, Value const& target, Value const& value);
    // A field or else a property of that name on the target's class or its bases.
    Result<Value> GetMember(Value const& target, std::string_view name);
    Result<void> SetMember(Value const& target, std::string_view name, Value const& value);

    // A new one-dimensional array of `elementType` holding these values.
    Result<Instance> CreateArray(Type elementType, std::span<Value const> elements);
    // The elements of a managed array (any element type), in order.
    Result<std::vector<Value>> ArrayElements(Value const& array);

    // The managed object for a Value (an engine object's proxy, a boxed number, a string...), for
    // callers that need an Instance. None for none.
    Result<Instance> ToInstance(Value const& value);
    // The engine object a managed engine proxy (or an interpreted component) stands for; none when the
    // instance is no engine object.
    std::optional<Velmor::ObjectId> EngineIdOf(Instance const& instance) const;
    // Makes `instance` the managed object of an engine object (a carrier's interpreted component):
    // writes the id into it and returns it for that id from now on.
    Result<void> BindEngineObject(Velmor::ObjectId id, Instance const& instance);

    // The managed call stack of the current managed caller (inside an internal call), as text.
    std::string StackText();

    // Registrations.
    // Refuses an adaptor whose base type the domain does not know or that already has one.
    Result<void> RegisterCrossBindingAdaptor(std::shared_ptr<CrossBindingAdaptor> adaptor);
    // The adaptor registered for `type` or its nearest base with one; null when none.
    CrossBindingAdaptor* FindCrossBindingAdaptor(Type type) const { return _adaptors.Find(type); }
    // Every adaptor registered, in order.
    std::vector<std::shared_ptr<CrossBindingAdaptor>> const& CrossBindingAdaptors() const { return _adaptors.All(); }

    // A blittable managed struct of that full name holds the bytes of a T: values of it cross the
    // bridge as T. Fails when the type is unknown, not blittable, or of another size.
    template<typename T>
    Result<void> RegisterValueTypeBinder(std::string_view managedTypeName)
    {
        static_assert(std::is_trivially_copyable_v<T>);
        return RegisterValueTypeBinder(std::type_index(typeid(T)), sizeof(T), managedTypeName);
    }
    Result<void> RegisterValueTypeBinder(std::type_index cppType, size_t size, std::string_view managedTypeName);
    // The managed struct bound to a C++ type, or none.
    Type BoundValueType(std::type_index cppType) const { return _valueTypes.BoundType(cppType); }

    // Delegate shapes: a managed delegate or method becomes a C++ callable only of a registered shape.
    // RegisterMethodDelegate<bool>() registers action(bool); RegisterFunctionDelegate<bool(std::string)>()
    // registers function(string) -> bool. Registering a shape again changes nothing.
    template<typename... Args>
    void RegisterMethodDelegate() { _delegateShapes.Add(DelegateShape::Of<void(Args...)>()); }
    template<typename Signature>
    void RegisterFunctionDelegate()
    {
        static_assert(!std::is_void_v<typename std::function<Signature>::result_type>);
        _delegateShapes.Add(DelegateShape::Of<Signature>());
    }
    // Whether the shape (void(bool), bool(std::string), ...) is registered.
    template<typename Signature>
    bool HasDelegateShape() const { return _delegateShapes.Has(DelegateShape::Of<Signature>()); }

    // A C++ callable invoking a managed delegate. A managed error inside a call goes to the unhandled
    // error handler and the call returns a default result. Fails when the shape is not registered or
    // the delegate's parameters do not match it. The callable keeps the delegate alive.
    template<typename Signature>
    Result<std::function<Signature>> MakeCallable(Value const& managedDelegate);
    // A C++ callable invoking `method` on `target` (none for a static method).
    template<typename Signature>
    Result<std::function<Signature>> MakeCallable(Value const& target, Method method);

    // Delegate converters: when a `Target` callback is needed for a managed delegate, the delegate
    // first becomes the generic callable of `Signature`, which `convertor` wraps. Registering a target
    // again replaces its converter.
    template<typename Target, typename Signature>
    void RegisterDelegateConvertor(std::function<Target(std::function<Signature>)> convertor)
    {
        _convertors.Set(std::type_index(typeid(Target)), [convertor = std::move(convertor)](Domain& domain, Value const& managedDelegate) -> Result<std::any> {
            auto callable = TRY(domain.MakeCallable<Signature>(managedDelegate));
            return std::any(convertor(std::move(callable)));
        });
    }
    // The `Target` callback of a managed delegate, through its converter.
    template<typename Target>
    Result<Target> ConvertDelegate(Value const& managedDelegate)
    {
        auto const* convertor = _convertors.Find(std::type_index(typeid(Target)));
        if (!convertor)
            return Error::Managed("System.InvalidCastException", std::string("no delegate converter for ") + typeid(Target).name());
        auto converted = TRY((*convertor)(*this, managedDelegate));
        return std::any_cast<Target>(std::move(converted));
    }

    // Redirections: calls of a redirectable binding method go to `handler` while this domain is
    // current. Registering a method again replaces its handler.
    void RegisterRedirection(Method method, RedirectionHandler handler);
    void RegisterRedirection(std::string_view key, RedirectionHandler handler) { _redirections.Register(key, std::move(handler)); }
    // The keys of every redirection registered in this domain, sorted.
    std::vector<std::string> RedirectionKeys() const { return _redirections.Keys(); }
    // The handler of a point, or null.
    RedirectionHandler const* FindRedirection(int point) { return _redirections.Find(point); }

    // Where managed errors go that no caller can receive (errors inside callables made by
    // MakeCallable). Process-wide; the default writes to stderr.
    static void SetUnhandledErrorHandler(std::function<void(Error const&)> handler);
    // Hands an error to that handler.
    static void ReportUnhandled(Error const& error);

private:
    Domain(MonoDomain* domain, int jitFlags, int id);
    Result<void> LoadBindings();
    void CompileAll(Assembly assembly);

    friend class Marshal;
    friend class BoundCall;

    MonoDomain* _domain = nullptr;
    int _jitFlags = 0;
    int _id = 0;
    // Mono's id of the domain, kept past the unload.
    int32_t _monoId = 0;
    std::vector<Assembly> _bindingAssemblies;
    Interp::HotAssemblies _hot;
    Interp::CrossBindingAdaptors _adaptors;
    ValueTypeBinders _valueTypes;
    DelegateShapes _delegateShapes;
    DelegateConvertors _convertors;
    RedirectionTable _redirections;
    EngineProxies _proxies;
    CallCache _calls;
};

template<typename Signature>
Result<std::function<Signature>> Domain::MakeCallable(Value const& managedDelegate)
{
    Instance const* instance = managedDelegate.AsInstance();
    if (!instance)
        return Error::Managed("System.ArgumentException", "not a delegate: " + managedDelegate.Describe());
    Type type = instance->GetType();
    Type delegateBase = FindType("System.Delegate");
    if (!delegateBase.IsAssignableFrom(type))
        return Error::Managed("System.ArgumentException", "not a delegate: " + type.FullName());
    auto invoke = type.FindMethod("Invoke", -1, MemberScope::Declared);
    if (!invoke)
        return Error::Managed("System.ArgumentException", "delegate without Invoke: " + type.FullName());
    return MakeCallable<Signature>(managedDelegate, *invoke);
}

namespace Detail {
template<typename Signature>
struct CallableFactory;
template<typename R, typename... Args>
struct CallableFactory<R(Args...)> {
    static std::function<R(Args...)> Make(Domain* domain, Value target, Method method)
    {
        return [domain, target = std::move(target), method](Args... args) -> R {
            Value values[sizeof...(Args) + 1] = { ValueTraits<std::decay_t<Args>>::To(args)... };
            auto result = domain->Invoke(method, target, std::span<Value const>(values, sizeof...(Args)));
            if (!result) {
                Domain::ReportUnhandled(result.GetError());
                if constexpr (!std::is_void_v<R>)
                    return R {};
                else
                    return;
            }
            if constexpr (!std::is_void_v<R>) {
                auto converted = ValueTraits<std::decay_t<R>>::From(result.Value());
                if (!converted) {
                    Domain::ReportUnhandled(Error::Managed("System.InvalidCastException", "delegate result " + result.Value().Describe() + " is not of the callable's result type"));
                    return R {};
                }
                return *converted;
            }
        };
    }
};
}

template<typename Signature>
Result<std::function<Signature>> Domain::MakeCallable(Value const& target, Method method)
{
    auto checkedMethod = TRY(_delegateShapes.Check(DelegateShape::Of<Signature>(), method, "callable", _valueTypes));
    return Detail::CallableFactory<Signature>::Make(this, target, checkedMethod);
}

}
