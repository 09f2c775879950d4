/*
 * Creates, tracks and unloads Mono application domains, loads assembly images into them, and
 * carries calls, field and property access and arrays between C++ values and managed objects. A
 * process-wide registry owns the Domain objects and points at the current one. Work on managed
 * data switches the thread into the domain for its scope, converts through Marshal and reports
 * failures as an Error. Access by name resolves the member first and then takes the same path as
 * access by Method, Field or Property. A domain can be unloaded only while it is not the current
 * one.
 */
#include "platform/interp/domain.h"

#include "platform/core/verify.h"
#include "platform/interp/object_binding.h"
#include "platform/interp/bridge_internal.h"
#include "platform/interp/hot_image_cache.h"
#include "platform/interp/internal_calls.h"
#include "platform/interp/verified_images.h"
#include "platform/interp/verify/image_check.h"
#include "platform/interp/marshal.h"
#include "platform/interp/runtime.h"
#include "platform/crypto/sha256.h"

#include <mono/metadata/appdomain.h>
#include <mono/metadata/assembly.h>
#include <mono/metadata/attrdefs.h>
#include <mono/metadata/class.h>
#include <mono/metadata/image.h>
#include <mono/metadata/loader.h>
#include <mono/metadata/metadata.h>
#include <mono/metadata/mono-debug.h>
#include <mono/metadata/object.h>
#include <mono/metadata/tokentype.h>

#include <array>
#include <cstring>
#include <cstdio>

namespace Interp {

namespace {

// State shared by the whole process rather than by one domain.
struct Domains {
    // Entries are only appended, and an unloaded domain keeps its place, because a domain's id is
    // its index plus one.
    std::vector<std::unique_ptr<Domain>> all;
    // Points into `all` without owning; null until a domain has been made current.
    Domain* current = nullptr;
    std::function<void(Error const&)> unhandled;
};

Domains& Registry()
{
    static Domains domains;
    return domains;
}

// Reads a stream from its start, wherever its position was, and fails unless it delivers as many
// bytes as its length promises.
Result<std::vector<std::byte>> ReadWhole(Stream& stream, char const* what)
{
    int64_t length = stream.Length();
    if (length <= 0)
        return Error::Managed("System.BadImageFormatException", std::string(what) + " is empty");
    // Both length checks come before the allocation, which takes its size from the stream.
    if (length > (int64_t(1) << 31))
        return Error::Managed("System.BadImageFormatException", std::string(what) + " is too large");
    TRY(stream.Seek(0, SeekOrigin::Begin));
    std::vector<std::byte> bytes(static_cast<size_t>(length));
    size_t done = 0;
    // One read may return less than was asked for. With 100 bytes and a first read of 60, the
    // second asks for 40 and writes from offset 60.
    while (done < bytes.size()) {
        auto read = TRY(stream.Read(std::span<std::byte>(bytes.data() + done, bytes.size() - done)));
        if (read == 0)
            break;
        done += read;
    }
    // Without this check a stream that ends early would pass on an image whose tail is only the
    // vector's zero fill.
    if (done != bytes.size())
        return Error::Managed("System.IO.EndOfStreamException", std::string(what) + " ended after " + std::to_string(done) + " of " + std::to_string(bytes.size()) + " bytes");
    return bytes;
}

Error Unloaded()
{
    return Error::Managed("System.AppDomainUnloadedException", "the domain was unloaded");
}

Error Missing(std::string what)
{
    return Error::Managed("System.MissingMemberException", std::move(what));
}

// Runs the static constructor of a type through managed code, so that its failure is an exception of
// this call rather than an abort inside a native static field access.
Result<void> InitType(Domain& domain, Type type)
{
    // The managed helper is invoked without a target and receives the type as a reflection object,
    // its one argument.
    void* args[] = { mono_type_get_object(domain.Raw(), type.RawType()) };
    MonoObject* exception = nullptr;
    mono_runtime_invoke(Internal::Bridge().initType, nullptr, args, &exception);
    if (exception)
        return Internal::ErrorFromException(exception);
    return {};
}

}

std::string const* Error::Data(std::string_view key) const
{
    // A linear search; when a key occurs twice, the first entry wins.
    for (auto const& [k, v] : data) {
        if (k == key)
            return &v;
    }
    return nullptr;
}

// Inner errors are expanded recursively and come before this error's own stack trace. A type name
// "A" with the message "x" starts the text as "A: x"; without a type name the message stands
// alone.
std::string Error::FullText() const
{
    std::string text = typeName.empty() ? message : typeName + ": " + message;
    if (inner)
        text += " ---> " + inner->FullText() + "\n  --- End of inner exception stack trace ---";
    if (!stackTrace.empty())
        text += "\n" + stackTrace;
    return text;
}

Domain::Domain(MonoDomain* domain, int jitFlags, int id)
    : _domain(domain)
    , _jitFlags(jitFlags)
    , _id(id)
    , _monoId(mono_domain_get_id(domain))
{
}

// Starts the runtime if needed, makes the Mono domain, loads the binding assemblies, lets the
// installed object binding attach, and only then makes the domain current. An error on the way
// returns before MakeCurrent is reached.
Result<Domain*> Domain::Create(int jitFlags)
{
    if (!Runtime::IsStarted()) {
        TRY(Runtime::Start());
    }
    Domains& registry = Registry();
    // Ids start at 1 and follow the registry's length: with two domains made so far, unloaded or
    // not, the next one is 3.
    int id = int(registry.all.size()) + 1;
    std::string name = "Velmor domain " + std::to_string(id);
    MonoDomain* raw = nullptr;
    {
        // The new domain is created from the root domain, whichever domain the thread was in; the
        // scope ends before the bindings load.
        Internal::DomainScope root(Internal::RootDomain());
        raw = mono_domain_create_appdomain(name.data(), nullptr);
    }
    if (!raw)
        return Error::Bridge("cannot create the domain " + name);
    registry.all.push_back(std::unique_ptr<Domain>(new Domain(raw, jitFlags, id)));
    Domain* domain = registry.all.back().get();
    // The bindings must be in place before the object binding attaches and before the domain is
    // offered to others as the current one.
    TRY(domain->LoadBindings());
    if (auto* binding = ObjectBinding::Installed())
        TRY(binding->BindDomain(*domain));
    domain->MakeCurrent();
    return domain;
}

Domain* Domain::Current()
{
    return Registry().current;
}

// The domain Mono has set on this thread, which can differ from Current() inside a domain scope.
// Null when that is a domain the registry does not hold, such as the root.
Domain* Domain::Calling()
{
    return FromRaw(mono_domain_get());
}

Domain* Domain::WithId(int id)
{
    auto const& all = Registry().all;
    // Id 3 is entry 2. The lower bound is tested first, so zero and negative ids do not reach the
    // unsigned conversion. An unloaded domain is still returned.
    return id >= 1 && size_t(id) <= all.size() ? all[size_t(id) - 1].get() : nullptr;
}

Domain* Domain::FromRaw(MonoDomain* raw)
{
    // Unloaded domains hold a null pointer, so a null `raw` would otherwise match one of them.
    if (!raw)
        return nullptr;
    // Newest first: the running domain is the last made, behind the husks of the unloaded ones.
    auto const& all = Registry().all;
    for (auto it = all.rbegin(); it != all.rend(); ++it) {
        if ((*it)->_domain == raw)
            return it->get();
    }
    return nullptr;
}

void Domain::MakeCurrent()
{
    // Unload sets the pointer to null, and the thread must not be switched to that.
    VERIFY(_domain, "an unloaded domain cannot become current");
    Registry().current = this;
    Internal::SetThreadDomain(_domain);
}

// Refuses the current domain and calls made from inside a host call, then releases what belongs to
// the domain, and only then asks Mono to unload it. Unloading twice succeeds without doing
// anything. The Domain object itself stays in the registry, so pointers to it and its id remain
// usable.
Result<void> Domain::Unload(Domain& domain)
{
    if (domain.IsUnloaded())
        return {};
    Domains& registry = Registry();
    if (registry.current == &domain)
        return Error::Bridge("cannot unload the current domain");
    // Mono would abort the thread running the domain's frames.
    if (InternalCalls::InCall())
        return Error::Bridge("cannot unload a domain from inside a host call");
    // The object binding lets go first, while the domain's own registries are still filled and its
    // Mono domain is loaded.
    if (auto* binding = ObjectBinding::Installed())
        binding->UnbindDomain(domain);
    // The registries hold handles, callables and thunks of the domain: they go while it is loaded.
    domain._proxies = {};
    domain._calls = {};
    domain._convertors = {};
    domain._redirections = {};
    domain._delegateShapes = {};
    domain._valueTypes = {};
    domain._adaptors = {};
    domain._hot = {};
    domain._bindingAssemblies.clear();
    // From here on the domain counts as unloaded: methods that test `_domain` return their
    // unloaded result. The raw pointer lives on in the local for the steps below.
    MonoDomain* raw = std::exchange(domain._domain, nullptr);
    // Mono unloads a domain from outside it.
    if (Internal::t_domain == raw || mono_domain_get() == raw)
        Internal::SwitchThreadDomain(registry.current ? registry.current->Raw() : Internal::RootDomain());
    MonoObject* exception = nullptr;
    mono_domain_try_unload(raw, &exception);
    if (exception)
        return Internal::ErrorFromException(exception);
    return {};
}

int64_t Domain::LiveHandles() const
{
    // Goes by the Mono id saved in the constructor, so handles can still be counted after
    // `_domain` has become null.
    return Internal::LiveHandlesOf(_monoId);
}

Result<void> Domain::LoadBindings()
{
    // Binding assemblies are opened for each domain separately, in the order the runtime lists
    // them; FindType searches them in that order too.
    Internal::DomainScope scope(_domain);
    for (std::string const& name : Runtime::BindingAssemblies()) {
        std::string path = (Runtime::BindingDirectory() / name).string();
        MonoAssembly* assembly = mono_domain_assembly_open(_domain, path.c_str());
        if (!assembly)
            return Error::Bridge("cannot load the binding assembly " + path);
        _bindingAssemblies.emplace_back(assembly);
    }
    return {};
}

// Joins name and image GUID of the bindings in load order, as in "A:guid1,B:guid2". A rebuilt
// binding with a new GUID, or another load order, changes the string. An image without a GUID
// leaves nothing after its colon.
std::string Domain::BindingsIdentity() const
{
    std::string identity;
    for (Assembly const& binding : _bindingAssemblies) {
        if (!identity.empty())
            identity += ',';
        char const* guid = mono_image_get_guid(binding.Image());
        identity += binding.Name() + ":" + (guid ? guid : "");
    }
    return identity;
}

void Domain::AcceptVerifiedImage(Crypto::Sha256Digest const& image)
{
    VerifiedImages::Accept(image);
}

bool Domain::IsVerifiedImage(Crypto::Sha256Digest const& image)
{
    return VerifiedImages::Contains(image);
}

// Reads and checks the bytes, takes the image from the process-wide cache or opens it, loads an
// assembly from it, verifies its code if these bytes were not accepted before, and records it in
// the domain. Error paths up to the assembly load must give back the image reference taken here.
Result<Assembly> Domain::LoadAssembly(Stream& code, Stream* symbols, Crypto::Sha256Digest const* required)
{
    if (!_domain)
        return Unloaded();
    auto bytes = TRY(ReadWhole(code, "the assembly image"));
    auto digestOf = [](std::vector<std::byte> const& data) {
        return Crypto::Sha256Of(std::span<uint8_t const>(reinterpret_cast<uint8_t const*>(data.data()), data.size()));
    };
    Crypto::Sha256Digest codeDigest = digestOf(bytes);
    // The digest covers the whole image and is compared before Mono parses any of it. A null
    // `required` skips the comparison.
    if (required && codeDigest != *required)
        return Error::Managed("System.Security.VerificationException", "the image is not the one its signed statement names");
    // Bytes that passed the verifier passed this check before it.
    bool verified = VerifiedImages::Contains(codeDigest);
    if (!verified)
        TRY(Internal::CheckImage(bytes));
    std::vector<std::byte> symbolBytes;
    // Symbols are read in full before Mono is touched, so a bad symbol stream leaves no image to
    // close.
    if (symbols) {
        auto read = TRY(ReadWhole(*symbols, "the symbol file"));
        symbolBytes = std::move(read);
    }

    // Symbols are asked for to see where code failed: no frame may be inlined away.
    Runtime::SetInlining(symbols == nullptr);
    Internal::DomainScope scope(_domain);
    Crypto::Sha256Digest symbolDigest {};
    if (symbols)
        symbolDigest = digestOf(symbolBytes);
    // The lookup takes both digests, so the same code with different symbols is not the same
    // request.
    MonoImage* image = HotImageCache::Find(codeDigest, symbolDigest);
    bool const known = image != nullptr;
    MonoImageOpenStatus status = MONO_IMAGE_OK;
    // A cached image may come from an earlier domain, which is fine; the same image already loaded
    // in this domain is an error.
    if (known) {
        if (Assembly loaded = _hot.WithImage(image); !loaded.IsNone())
            return Error::Managed("System.IO.FileLoadException", "an assembly named " + loaded.Name() + " is already loaded in this domain");
        // The load takes a reference as an open would.
        mono_image_addref(image);
    } else {
        std::string name = HotImageCache::NewImageName(_id);
        // The `true` makes Mono copy the data, which it must, since `bytes` is freed when this
        // method returns while the image lives on.
        image = mono_image_open_from_data_with_name(reinterpret_cast<char*>(bytes.data()),
            uint32_t(bytes.size()), true, &status, false, name.c_str());
        if (!image)
            return Error::Managed("System.BadImageFormatException", std::string("invalid assembly image: ") + mono_image_strerror(status));
        if (symbols) {
            mono_debug_open_image_from_memory(image, reinterpret_cast<mono_byte const*>(symbolBytes.data()), int(symbolBytes.size()));
            // Opening the symbols returns no status, so the debug handle is examined instead: it
            // must have either a symbol file or a portable PDB attached.
            MonoDebugHandle* handle = mono_debug_get_handle(image);
            if (!handle || (!handle->symfile && !handle->ppdb)) {
                mono_debug_close_image(image);
                mono_image_close(image);
                return Error::Managed("System.BadImageFormatException", "the symbol file does not fit the assembly");
            }
        }
    }
    MonoAssembly* assembly = mono_assembly_load_from_full(image, mono_image_get_filename(image), &status, false);
    // Mono may answer with an assembly of the same name that is already loaded. It then belongs to
    // another image, which this comparison catches.
    if (!assembly || mono_assembly_get_image(assembly) != image) {
        // Debug data is closed only if this call opened it; that of a cached image is still in use
        // with the image.
        if (!known && symbols)
            mono_debug_close_image(image);
        // Gives back the one reference held here, from the open or from mono_image_addref.
        mono_image_close(image);
        if (assembly)
            return Error::Managed("System.IO.FileLoadException", "an assembly named " + Assembly(assembly).Name() + " is already loaded in this domain");
        return Error::Managed("System.BadImageFormatException", std::string("cannot load the assembly: ") + mono_image_strerror(status));
    }
    if (!known) {
        // The cache keeps the image open for later boots; the assembly holds it too.
        HotImageCache::Add(codeDigest, symbolDigest, image);
    } else {
        // Drops the reference added above for the load; the cache still keeps the image open.
        mono_image_close(image);
        // Mono hands back the assembly an earlier domain loaded without announcing it to this one:
        // the load hook lists it among this domain's assemblies (type lookups by name, reflection).
        mono_assembly_invoke_load_hook(assembly);
    }
    // The verifier loads every method of the image, which costs time and memory that a domain never
    // gives back; the same bytes, verified once in this process (a hot reload loads the same build
    // again) or vouched for by a signed statement of the tool that verified them, are not verified
    // again. Only the digest is kept.
    if (!verified) {
        // A failure returns here, so the digest is not accepted and the same bytes are verified
        // again next time. The assembly is also not added to `_hot`.
        TRY(Internal::VerifyCode(image));
        VerifiedImages::Accept(codeDigest);
    }
    Internal::AddHotImage(image);
    Assembly loaded(assembly);
    _hot.Add(loaded);
    // This comes after verification, so methods are compiled ahead only for code that got through
    // it.
    if (_jitFlags & JitFlags::JITImmediately)
        CompileAll(loaded);
    return loaded;
}

// Walks the method table of the image and compiles each method that has a body and is not generic,
// instead of leaving it to the first call.
void Domain::CompileAll(Assembly assembly)
{
    MonoImage* image = assembly.Image();
    int rows = mono_image_get_table_rows(image, MONO_TABLE_METHOD);
    // Metadata rows count from 1, hence the inclusive bound. Row 3 gives the token 0x06000003.
    for (int row = 1; row <= rows; row++) {
        MonoMethod* method = mono_get_method(image, MONO_TOKEN_METHOD_DEF | uint32_t(row), nullptr);
        if (!method)
            continue;
        uint32_t implementation = 0;
        // Mono returns the attributes and writes the implementation flags through the pointer;
        // both are needed to tell which methods have no IL body.
        uint32_t flags = mono_method_get_flags(method, &implementation);
        if ((flags & (MONO_METHOD_ATTR_ABSTRACT | MONO_METHOD_ATTR_PINVOKE_IMPL))
            || (implementation & (MONO_METHOD_IMPL_ATTR_INTERNAL_CALL | MONO_METHOD_IMPL_ATTR_RUNTIME)))
            continue;
        // Open generic code has nothing to compile until it is instantiated.
        Method m(method);
        // Metadata names of generic types end in a backtick and their arity, as in List`1.
        if (m.GenericArity() > 0 || m.DeclaringType().Name().find('`') != std::string::npos)
            continue;
        mono_compile_method(method);
    }
}

// Searches the hot-loaded assemblies, then the bindings, then the framework libraries. The first
// match wins, so a hot type hides a binding or framework type of the same full name. An empty Type
// means not found.
Type Domain::FindType(std::string_view fullName) const
{
    if (Type type = FindHotType(fullName))
        return type;
    for (Assembly binding : _bindingAssemblies) {
        if (Type type = binding.FindType(fullName))
            return type;
    }
    for (char const* library : { "mscorlib", "System", "System.Core" }) {
        // mono_image_loaded loads nothing: a framework library that is not in the process yet is
        // passed over.
        MonoImage* image = std::string_view(library) == "mscorlib" ? mono_get_corlib() : mono_image_loaded(library);
        if (image) {
            if (Type type = Assembly(mono_image_get_assembly(image)).FindType(fullName))
                return type;
        }
    }
    return {};
}

// Gives an empty Instance, not an error, for an unloaded domain or a None method.
Instance Domain::ReflectionOf(Method method)
{
    if (!_domain)
        return {};
    if (method.IsNone())
        return {};
    ThreadDomainScope scope(*this);
    return Instance(reinterpret_cast<MonoObject*>(mono_method_get_object(_domain, method.Raw(), nullptr)));
}

// Null stands for an unloaded domain or a None method. The thread is switched first because the
// thunk is made for the domain it is in.
void* Domain::UnmanagedThunk(Method method)
{
    if (!_domain)
        return nullptr;
    if (method.IsNone())
        return nullptr;
    ThreadDomainScope scope(*this);
    return mono_method_get_unmanaged_thunk(method.Raw());
}

// A type or method that is not found gives a default Value rather than an error, so callers can
// probe for optional entry points. Errors come from an unloaded domain or from the call itself.
Result<Value> Domain::InvokeStatic(std::string_view typeName, std::string_view methodName, std::span<Value const> arguments)
{
    if (!_domain)
        return Unloaded();
    Type type = FindType(typeName);
    if (!type)
        return Value();
    // Each level is searched for its own methods only, so an instance method with the same name
    // and count does not end the search: the loop goes on to the base type.
    for (Type t = type; t; t = t.BaseType()) {
        auto method = t.FindMethod(methodName, int(arguments.size()), MemberScope::Declared);
        if (method && method->IsStatic())
            return Invoke(*method, Value(), arguments);
    }
    return Value();
}

// Checks the arguments, resolves the target and the method that really runs, then calls through a
// cached thunk or through mono_runtime_invoke. The other calls by name and the property accessors
// end up here.
Result<Value> Domain::Invoke(Method method, Value const& target, std::span<Value const> arguments)
{
    if (!_domain)
        return Unloaded();
    if (method.IsNone())
        return Error::Managed("System.ArgumentNullException", "no method to invoke");
    Internal::DomainScope scope(_domain);
    CallCache::CallInfo const* info = _calls.InfoOf(method.Raw());
    if (!info)
        return Error::Managed("System.TypeLoadException", "cannot load the signature of " + method.Key());
    if (arguments.size() != info->parameterCount)
        return Error::Managed("System.Reflection.TargetParameterCountException", method.Key() + " takes " + std::to_string(info->parameterCount) + " arguments, not " + std::to_string(arguments.size()));
    // This bound protects the fixed-size `slots` and `params` arrays below.
    if (arguments.size() > Marshal::kMaxArguments)
        return Error::Managed("System.NotSupportedException", "too many arguments");

    Marshal::Slot thisSlot;
    // Object pointers stay in locals and in the argument slots on the native stack while the call is
    // prepared: the collector scans native stacks conservatively and pins what they point to.
    MonoObject* targetObject = nullptr;
    // The default runs the given method itself without a thunk. It stands for struct methods and
    // for static methods with parameters or a result.
    CallCache::Dispatch dispatch { method.Raw(), nullptr };
    if (info->valueTypeThis) {
        TRY(Marshal::ToArgument(*this, target, mono_class_get_type(info->declaring), thisSlot));
    } else if (!info->isStatic) {
        auto object = TRY(Marshal::TargetObject(*this, target));
        targetObject = object;
        MonoClass* klass = mono_object_get_class(targetObject);
        // The key is the target's actual class, so the type check and the virtual lookup run once
        // for a class and method and later calls reuse the outcome.
        auto [entry, added] = _calls.DispatchOf(klass, method.Raw());
        if (added) {
            if (!mono_object_isinst(targetObject, info->declaring)) {
                // The entry must go: left in place, it would be found by the next call with this
                // class, which would skip the check and run a null method.
                _calls.Forget(klass, method.Raw());
                return Error::Managed("System.Reflection.TargetException", "the target " + Type(klass).FullName() + " has no method " + method.Key());
            }
            // An override can exist only if the method is virtual and the object is of another
            // class than the declaring one.
            entry->called = info->isVirtual && klass != info->declaring ? mono_object_get_virtual_method(targetObject, method.Raw()) : method.Raw();
        }
        dispatch = *entry;
        // The thunk belongs to the resolved override, not to `method`, and is stored in the entry
        // for later calls as well as in the local copy.
        if (!dispatch.thunk && info->parameterCount == 0 && info->returnsVoid)
            dispatch.thunk = entry->thunk = mono_method_get_unmanaged_thunk(dispatch.called);
    } else if (info->parameterCount == 0 && info->returnsVoid) {
        // Static methods have no target class, so their entries are kept under a null class.
        auto [entry, added] = _calls.DispatchOf(nullptr, method.Raw());
        if (added)
            *entry = CallCache::Dispatch { method.Raw(), mono_method_get_unmanaged_thunk(method.Raw()) };
        dispatch = *entry;
    }

    // A parameterless method returning nothing goes through its unmanaged thunk, the cheapest way in.
    if (dispatch.thunk) {
        // A thunk takes the method's own arguments plus a trailing exception pointer. The casts
        // must match that: nothing else for a static method, the object first for an instance
        // method.
        MonoException* thrown = nullptr;
        if (info->isStatic)
            reinterpret_cast<void (*)(MonoException**)>(dispatch.thunk)(&thrown);
        else
            reinterpret_cast<void (*)(MonoObject*, MonoException**)>(dispatch.thunk)(targetObject, &thrown);
        if (thrown)
            return Internal::ErrorFromException(reinterpret_cast<MonoObject*>(thrown));
        return Value();
    }

    // The slots must outlive the invoke below, because entries of `params` can point into them.
    std::array<Marshal::Slot, Marshal::kMaxArguments> slots;
    std::array<void*, Marshal::kMaxArguments> params {};
    void* iter = nullptr;
    for (size_t i = 0; i < arguments.size(); i++) {
        // The iterator moves one parameter type per call, so it has to be called exactly once per
        // argument to stay in step with `i`.
        MonoType* type = mono_signature_get_params(info->signature, &iter);
        auto argument = Marshal::ToArgument(*this, arguments[i], type, slots[i]);
        if (!argument) {
            Error error = std::move(argument).TakeError();
            // Counted from 1 for the reader: a failure at index 0 reads "argument 1 of ...".
            error.message = "argument " + std::to_string(i + 1) + " of " + method.Key() + ": " + error.message;
            return error;
        }
        params[i] = argument.Value();
    }
    // Mono expects a struct method's `this` as a pointer to the raw value and a class method's as
    // the object. For static methods it stays null.
    void* self = info->valueTypeThis ? static_cast<void*>(thisSlot.bytes) : static_cast<void*>(targetObject);
    MonoObject* exception = nullptr;
    // mono_runtime_invoke does no virtual dispatch of its own, so it has to be given the resolved
    // method.
    MonoObject* result = mono_runtime_invoke(dispatch.called, self, params.data(), &exception);
    if (exception)
        return Internal::ErrorFromException(exception);
    return Marshal::FromObject(*this, result);
}

Result<Value> Domain::Invoke(Value const& target, std::string_view methodName, std::span<Value const> arguments)
{
    if (!_domain)
        return Unloaded();
    Internal::DomainScope scope(_domain);
    auto object = TRY(Marshal::TargetObject(*this, target));
    Type type(mono_object_get_class(object));
    // Looked up on the object's actual class by name and argument count only; argument types play
    // no part in choosing between overloads.
    auto method = type.FindMethod(methodName, int(arguments.size()));
    if (!method)
        return Missing(type.FullName() + " has no method " + std::string(methodName) + " with " + std::to_string(arguments.size()) + " parameters");
    return Invoke(*method, target, arguments);
}

// Allocates an object with zeroed fields and runs no constructor. Interfaces and abstract classes
// are refused before Mono is asked.
Result<Instance> Domain::CreateUninitialized(Type type)
{
    if (!_domain)
        return Unloaded();
    if (!type)
        return Error::Managed("System.ArgumentNullException", "no type to create");
    if (type.IsInterface() || type.IsAbstract())
        return Error::Managed("System.MissingMethodException", "cannot create an instance of the abstract type " + type.FullName());
    Internal::DomainScope scope(_domain);
    MonoObject* object = mono_object_new(_domain, type.Raw());
    if (!object)
        return Error::Managed("System.TypeLoadException", "cannot create an instance of " + type.FullName());
    return Instance(object);
}

// Allocates first, then looks for a constructor by argument count and runs it. If it throws, the
// caller gets the error and not the half-built object.
Result<Instance> Domain::CreateInstance(Type type, std::span<Value const> arguments)
{
    auto created = CreateUninitialized(type);
    if (!created)
        return created;
    auto constructor = type.FindConstructor(int(arguments.size()));
    if (!constructor) {
        // A struct need not declare a parameterless constructor; its zeroed value is already the
        // default one.
        if (arguments.empty() && type.IsValueType())
            return created;
        return Error::Managed("System.MissingMethodException", type.FullName() + " has no constructor with " + std::to_string(arguments.size()) + " parameters");
    }
    // Structs cannot go through Invoke, which passes its own local slot as `this`: the constructed
    // value would not end up in the box returned here.
    if (type.IsValueType()) {
        // A struct's constructor runs on the unboxed value inside the box.
        Internal::DomainScope scope(_domain);
        std::array<Marshal::Slot, Marshal::kMaxArguments> slots;
        std::array<void*, Marshal::kMaxArguments> params {};
        void* iter = nullptr;
        MonoMethodSignature* signature = mono_method_signature(constructor->Raw());
        for (size_t i = 0; i < arguments.size(); i++) {
            auto argument = TRY(Marshal::ToArgument(*this, arguments[i], mono_signature_get_params(signature, &iter), slots[i]));
            params[i] = argument;
        }
        MonoObject* exception = nullptr;
        mono_runtime_invoke(constructor->Raw(), mono_object_unbox(created.Value().Get()), params.data(), &exception);
        if (exception)
            return Internal::ErrorFromException(exception);
        return created;
    }
    TRY(Invoke(*constructor, Value(created.Value()), arguments));
    return created;
}

// The copy is shallow: reference fields of both objects point to the same objects, and no
// constructor runs.
Result<Instance> Domain::Clone(Instance const& instance)
{
    if (!_domain)
        return Unloaded();
    if (instance.IsNone())
        return Error::Managed("System.ArgumentNullException", "no object to clone");
    Internal::DomainScope scope(_domain);
    MonoObject* copy = mono_object_clone(instance.Get());
    if (!copy)
        return Error::Managed("System.OutOfMemoryException", "cannot clone " + instance.GetType().FullName());
    return Instance(copy);
}

Result<Value> Domain::GetField(Field field, Value const& target)
{
    if (!_domain)
        return Unloaded();
    if (field.IsNone())
        return Error::Managed("System.ArgumentNullException", "no field");
    Internal::DomainScope scope(_domain);
    MonoObject* object = nullptr;
    if (field.IsStatic()) {
        // A constant lives in metadata and not in static storage, so reading it needs no static
        // constructor.
        if (!field.IsLiteral()) {
            TRY(InitType(*this, field.DeclaringType()));
        }
    } else {
        auto resolved = TRY(Marshal::TargetObject(*this, target));
        object = resolved;
        // Mono reads at the field's offset without looking at the object's class, so a wrong
        // target must be stopped here.
        if (!mono_object_isinst(object, field.DeclaringType().Raw()))
            return Error::Managed("System.ArgumentException", "the target " + Type(mono_object_get_class(object)).FullName() + " has no field " + field.Name());
    }
    // `object` is null for a static field. Values of struct types come back boxed, ready for
    // FromObject.
    MonoObject* value = mono_field_get_value_object(_domain, field.Raw(), object);
    return Marshal::FromObject(*this, value);
}

Result<void> Domain::SetField(Field field, Value const& target, Value const& value)
{
    if (!_domain)
        return Unloaded();
    if (field.IsNone())
        return Error::Managed("System.ArgumentNullException", "no field");
    if (field.IsLiteral())
        return Error::Managed("System.FieldAccessException", "cannot set the constant " + field.Name());
    Internal::DomainScope scope(_domain);
    // Converting the value below may allocate and so move the target; the handle gives its present
    // address when the field is written.
    Instance targetHold;
    if (!field.IsStatic()) {
        auto resolved = TRY(Marshal::TargetObject(*this, target));
        if (!mono_object_isinst(resolved, field.DeclaringType().Raw()))
            return Error::Managed("System.ArgumentException", "the target " + Type(mono_object_get_class(resolved)).FullName() + " has no field " + field.Name());
        targetHold = Instance(resolved);
    } else if (auto init = InitType(*this, field.DeclaringType()); !init) {
        return init;
    }
    Marshal::Slot slot;
    auto argument = Marshal::ToArgument(*this, value, mono_field_get_type(field.Raw()), slot);
    if (!argument) {
        Error error = std::move(argument).TakeError();
        error.message = "field " + field.Name() + ": " + error.message;
        return error;
    }
    // Static fields are stored per domain, so the write goes through this domain's vtable of the
    // declaring type.
    if (field.IsStatic())
        mono_field_static_set_value(mono_class_vtable(_domain, field.DeclaringType().Raw()), field.Raw(), argument.Value());
    else
        mono_field_set_value(targetHold.Get(), field.Raw(), argument.Value());
    return {};
}

// Has no check of its own for an unloaded domain, since Invoke makes it. For a static property the
// target is not looked at.
Result<Value> Domain::GetProperty(Property property, Value const& target)
{
    Method getter = property.Getter();
    if (getter.IsNone())
        return Missing("the property " + property.Name() + " has no getter");
    return Invoke(getter, target);
}

Result<void> Domain::SetProperty(Property property, Value const& target, Value const& value)
{
    Method setter = property.Setter();
    if (setter.IsNone())
        return Missing("the property " + property.Name() + " has no setter");
    // The value is passed as a span of one element over the caller's reference.
    TRY(Invoke(setter, target, std::span<Value const>(&value, 1)));
    return {};
}

Result<Value> Domain::GetMember(Value const& target, std::string_view name)
{
    if (!_domain)
        return Unloaded();
    Internal::DomainScope scope(_domain);
    auto object = TRY(Marshal::TargetObject(*this, target));
    Type type(mono_object_get_class(object));
    // Fields are tried before properties, so a field wins where both carry the name. SetMember
    // keeps the same order, so a read and a write by one name reach the same member.
    if (auto field = type.FindField(name))
        return GetField(*field, target);
    if (auto property = type.FindProperty(name))
        return GetProperty(*property, target);
    return Missing(type.FullName() + " has no field or property " + std::string(name));
}

Result<void> Domain::SetMember(Value const& target, std::string_view name, Value const& value)
{
    if (!_domain)
        return Unloaded();
    Internal::DomainScope scope(_domain);
    auto object = TRY(Marshal::TargetObject(*this, target));
    Type type(mono_object_get_class(object));
    if (auto field = type.FindField(name))
        return SetField(*field, target, value);
    if (auto property = type.FindProperty(name))
        return SetProperty(*property, target, value);
    return Missing(type.FullName() + " has no field or property " + std::string(name));
}

Result<Instance> Domain::CreateArray(Type elementType, std::span<Value const> elements)
{
    if (!_domain)
        return Unloaded();
    if (!elementType)
        return Error::Managed("System.ArgumentNullException", "no element type");
    Internal::DomainScope scope(_domain);
    MonoArray* array = mono_array_new(_domain, elementType.Raw(), elements.size());
    if (!array)
        return Error::Managed("System.TypeLoadException", "cannot make an array of " + elementType.FullName());
    // The array is put in a handle before any element is converted, since each conversion may
    // start a collection.
    Instance held(reinterpret_cast<MonoObject*>(array));
    MonoType* type = elementType.RawType();
    int32_t elementSize = mono_array_element_size(mono_object_get_class(held.Get()));
    for (size_t i = 0; i < elements.size(); i++) {
        Marshal::Slot slot;
        auto argument = Marshal::ToArgument(*this, elements[i], type, slot);
        if (!argument) {
            Error error = std::move(argument).TakeError();
            // Unlike call arguments, elements are counted from 0, as array indexes are.
            error.message = "element " + std::to_string(i) + ": " + error.message;
            return error;
        }
        // The array may have moved while the element was made.
        array = reinterpret_cast<MonoArray*>(held.Get());
        // Struct elements are stored inline, so their bytes are copied: with 4-byte elements,
        // index 3 starts 12 bytes into the data. References go through mono_array_setref, which
        // tells the collector about the store.
        if (elementType.IsValueType())
            std::memcpy(mono_array_addr_with_size(array, elementSize, i), argument.Value(), size_t(elementSize));
        else
            mono_array_setref(array, i, static_cast<MonoObject*>(argument.Value()));
    }
    return held;
}

Result<std::vector<Value>> Domain::ArrayElements(Value const& array)
{
    if (!_domain)
        return Unloaded();
    Instance const* instance = array.AsInstance();
    MonoObject* object = instance ? instance->Get() : nullptr;
    // Rank is 0 for an object that is no array and 2 or more for a multidimensional one, so one
    // test refuses both.
    if (!object || mono_class_get_rank(mono_object_get_class(object)) != 1)
        return Error::Managed("System.ArgumentException", "not a one-dimensional array: " + array.Describe());
    Internal::DomainScope scope(_domain);
    MonoClass* arrayClass = mono_object_get_class(object);
    MonoClass* elementClass = mono_class_get_element_class(arrayClass);
    int32_t elementSize = mono_array_element_size(arrayClass);
    uintptr_t count = mono_array_length(reinterpret_cast<MonoArray*>(object));
    std::vector<Value> values;
    values.reserve(count);
    for (uintptr_t i = 0; i < count; i++) {
        // Boxing may move the array, so it is read again through the handle each time.
        auto* current = reinterpret_cast<MonoArray*>(instance->Get());
        char* address = mono_array_addr_with_size(current, elementSize, i);
        // Struct elements have to be boxed before FromObject can take them; reference elements are
        // already object pointers stored in the array.
        if (mono_class_is_valuetype(elementClass))
            values.push_back(Marshal::FromObject(*this, mono_value_box(_domain, elementClass, address)));
        else
            values.push_back(Marshal::FromObject(*this, *reinterpret_cast<MonoObject**>(address)));
    }
    return values;
}

Result<Instance> Domain::ToInstance(Value const& value)
{
    if (!_domain)
        return Unloaded();
    Internal::DomainScope scope(_domain);
    auto object = TRY(Marshal::ToObject(*this, value, nullptr));
    return Instance(object);
}

std::optional<Velmor::ObjectId> Domain::EngineIdOf(Instance const& instance) const
{
    auto id = Marshal::EngineId(instance.Get());
    // An id field that was never set and an object without an id look alike to the caller: both
    // give nullopt.
    if (id && id->IsNone())
        return std::nullopt;
    return id;
}

ThreadDomainScope::ThreadDomainScope(Domain& domain)
    : _previous(Internal::t_domain)
{
    Internal::SetThreadDomain(domain.Raw());
}

ThreadDomainScope::~ThreadDomainScope()
{
    // With no previous domain there is nothing to go back to, and the thread stays in the one the
    // constructor set.
    if (_previous)
        Internal::SetThreadDomain(_previous);
}

Result<void> Domain::BindEngineObject(Velmor::ObjectId id, Instance const& instance)
{
    if (!_domain)
        return Unloaded();
    Internal::BridgeMethods const& bridge = Internal::Bridge();
    MonoObject* object = instance.Get();
    // The class check must precede the write, because mono_field_set_value stores at the field's
    // offset whatever the object is. If the bridge has no engine object class, every instance is
    // refused.
    if (!object || !bridge.engineObject || !mono_object_isinst(object, bridge.engineObject))
        return Error::Managed("System.ArgumentException", "not an engine object: " + instance.GetType().FullName());
    int64_t packed = int64_t(id.Packed());
    // Mono takes the address of a value type field's new content, hence the local.
    mono_field_set_value(object, bridge.engineId, &packed);
    // Completes the link in the other direction: the field leads from the object to its id, the
    // proxy table from the id to the object.
    _proxies.Set(id, object);
    return {};
}

std::string Domain::StackText()
{
    if (!_domain)
        return {};
    Internal::DomainScope scope(_domain);
    MonoObject* exception = nullptr;
    MonoObject* text = mono_runtime_invoke(Internal::Bridge().stackText, nullptr, nullptr, &exception);
    // The trace is only informative, so a failure to make one gives an empty string and its
    // exception is dropped.
    if (exception || !text)
        return {};
    return Internal::ToUtf8(reinterpret_cast<MonoString*>(text));
}

Result<void> Domain::RegisterCrossBindingAdaptor(std::shared_ptr<CrossBindingAdaptor> adaptor)
{
    if (!adaptor)
        return Error::Managed("System.ArgumentNullException", "no adaptor");
    std::string baseName = adaptor->BaseTypeName();
    // The adaptor names its base by text, but the registry is keyed by class, so the type must be
    // resolvable in this domain by now.
    Type base = FindType(baseName);
    if (!base)
        return Error::Managed("System.TypeLoadException", "the adaptor " + adaptor->AdaptorTypeName() + " adapts the unknown type " + baseName);
    return _adaptors.Register(base, std::move(adaptor));
}

Result<void> Domain::RegisterValueTypeBinder(std::type_index cppType, size_t size, std::string_view managedTypeName)
{
    // An unknown name is not caught here: Bind gets the empty Type together with the name.
    return _valueTypes.Bind(cppType, size, FindType(managedTypeName), managedTypeName);
}

void Domain::SetUnhandledErrorHandler(std::function<void(Error const&)> handler)
{
    // One handler serves all domains and replaces the one before it. Setting an empty function
    // brings back the output to stderr.
    Registry().unhandled = std::move(handler);
}

void Domain::ReportUnhandled(Error const& error)
{
    if (Registry().unhandled)
        Registry().unhandled(error);
    else
        std::fprintf(stderr, "unhandled managed error: %s\n", error.FullText().c_str());
}

}
