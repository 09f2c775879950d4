#include "platform/interp/runtime.h"

#include "platform/core/utf8.h"
#include "platform/interp/bridge_internal.h"
#include "platform/interp/domain.h"

#include <mono/jit/jit.h>
#include <mono/metadata/appdomain.h>
#include <mono/metadata/assembly.h>
#include <mono/metadata/class.h>
#include <mono/metadata/exception.h>
#include <mono/metadata/mono-config.h>
#include <mono/metadata/mono-debug.h>
#include <mono/metadata/mono-gc.h>
#include <mono/metadata/object.h>
#include <mono/metadata/threads.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <unistd.h>
#include <unordered_set>

#ifndef VELMOR_MANAGED_BUILD_DIR
#define VELMOR_MANAGED_BUILD_DIR ""
#endif

namespace Interp {

using Internal::t_domain;

namespace {

struct RuntimeState {
    bool started = false;
    SuspendMode suspendMode = SuspendMode::Preemptive;
    std::filesystem::path bindingDirectory;
    std::vector<std::string> bindingAssemblies { "Velmor.Interop.dll", "Engine.dll", "Velmor.Core.dll", "Game.dll" };
    MonoDomain* root = nullptr;
    Internal::BridgeMethods bridge;
    std::mutex hotImagesMutex;
    std::unordered_set<MonoImage*> hotImages;
    bool inlining = true;
};

RuntimeState& State()
{
    static RuntimeState state;
    return state;
}


}

std::filesystem::path Runtime::LocateBindingDirectory()
{
    if (char const* env = std::getenv("VELMOR_MANAGED_DIR"); env && *env)
        return env;
    std::filesystem::path built = VELMOR_MANAGED_BUILD_DIR;
    std::error_code error;
    if (!built.empty() && std::filesystem::exists(built / "Velmor.Interop.dll", error))
        return built;
    std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", error);
    return exe.parent_path() / "managed";
}

namespace {

std::filesystem::path FindBindingDirectory(RuntimeOptions const& options)
{
    return options.bindingDirectory.empty() ? Runtime::LocateBindingDirectory() : options.bindingDirectory;
}

MonoMethod* BridgeMethod(MonoClass* bridge, char const* name, int parameters)
{
    // Passes a missing class on as a missing method, so that Start can look up every helper first
    // and test them all in one condition.
    return bridge ? mono_class_get_method_from_name(bridge, name, parameters) : nullptr;
}

}

Result<void> Runtime::Start(RuntimeOptions const& options)
{
    RuntimeState& state = State();
    if (state.started)
        return {};

    // The suspend mode is read by Mono at its start, from the environment only. A value already set
    // by the user wins.
    if (char const* env = std::getenv("MONO_THREADS_SUSPEND"); env && *env) {
        state.suspendMode = std::strcmp(env, "preemptive") == 0 ? SuspendMode::Preemptive : SuspendMode::Hybrid;
    } else {
        state.suspendMode = options.suspendMode;
        setenv("MONO_THREADS_SUSPEND", options.suspendMode == SuspendMode::Preemptive ? "preemptive" : "hybrid", 1);
    }

    // On a fault in native code Mono's crash handler would start gdb on the process and write crash
    // report files into the working directory; the host reports the fault and ends instead. Both
    // are read from the environment at start; options the user set stay.
    std::string debug = std::getenv("MONO_DEBUG") ? std::getenv("MONO_DEBUG") : "";
    if (debug.find("no-gdb-backtrace") == std::string::npos)
        setenv("MONO_DEBUG", (debug.empty() ? std::string() : debug + ",").append("no-gdb-backtrace").c_str(), 1);
    setenv("MONO_CRASH_NOFILE", "1", 0);

    state.bindingDirectory = FindBindingDirectory(options);
    for (std::string const& name : state.bindingAssemblies) {
        std::error_code error;
        if (!std::filesystem::exists(state.bindingDirectory / name, error))
            return Error::Bridge("binding assembly not found: " + (state.bindingDirectory / name).string());
    }

    // Symbol reading must be on before the first image loads, or stack traces lose file and line.
    mono_debug_init(MONO_DEBUG_FORMAT_MONO);
    mono_config_parse(nullptr);
    state.root = mono_jit_init_version("Velmor", "v4.0.30319");
    if (!state.root)
        return Error::Bridge("the Mono runtime did not start");
    t_domain = state.root;

    Internal::RegisterRedirectionCalls();
    Internal::RegisterAddedCalls();

    std::string interopPath = (state.bindingDirectory / "Velmor.Interop.dll").string();
    MonoAssembly* interop = mono_domain_assembly_open(state.root, interopPath.c_str());
    if (!interop)
        return Error::Bridge("cannot load " + interopPath);
    MonoImage* image = mono_assembly_get_image(interop);
    MonoClass* bridge = mono_class_from_name(image, "Velmor.Interop", "Bridge");
    Internal::BridgeMethods& methods = state.bridge;
    methods.image = image;
    methods.describe = BridgeMethod(bridge, "Describe", 1);
    methods.inner = BridgeMethod(bridge, "Inner", 1);
    methods.stackText = BridgeMethod(bridge, "StackText", 0);
    methods.initType = BridgeMethod(bridge, "InitType", 1);
    methods.genericArguments = BridgeMethod(bridge, "GenericArguments", 1);
    methods.genericArity = BridgeMethod(bridge, "GenericArity", 1);
    methods.makeGeneric = BridgeMethod(bridge, "MakeGeneric", 2);
    methods.typeText = BridgeMethod(bridge, "TypeText", 1);
    methods.text = BridgeMethod(bridge, "Text", 1);
    if (!methods.describe || !methods.inner || !methods.stackText || !methods.initType || !methods.genericArguments
        || !methods.genericArity || !methods.makeGeneric || !methods.typeText || !methods.text)
        return Error::Bridge(interopPath + " lacks the bridge helpers");
    if (MonoMethod* listen = BridgeMethod(bridge, "ListenForUnhandled", 0)) {
        MonoObject* failure = nullptr;
        mono_runtime_invoke(listen, nullptr, nullptr, &failure);
    }

    // The other binding assemblies load into the root domain too, so that their images (shared by
    // every domain) are known from the start.
    for (size_t i = 1; i < state.bindingAssemblies.size(); i++) {
        std::string path = (state.bindingDirectory / state.bindingAssemblies[i]).string();
        MonoAssembly* assembly = mono_domain_assembly_open(state.root, path.c_str());
        if (!assembly)
            return Error::Bridge("cannot load " + path);
        if (state.bindingAssemblies[i] == "Engine.dll") {
            MonoImage* engine = mono_assembly_get_image(assembly);
            methods.engineObject = mono_class_from_name(engine, "Engine", "Object");
            methods.engineId = methods.engineObject ? mono_class_get_field_from_name(methods.engineObject, "_id") : nullptr;
            methods.engineSceneObject = mono_class_from_name(engine, "Engine", "SceneObject");
            methods.engineComponent = mono_class_from_name(engine, "Engine", "Component");
            methods.engineBehaviour = mono_class_from_name(engine, "Engine", "Behaviour");
            methods.engineScriptComponent = mono_class_from_name(engine, "Engine", "ScriptComponent");
            methods.engineTransform = mono_class_from_name(engine, "Engine", "Transform");
            if (!methods.engineId || !methods.engineSceneObject || !methods.engineComponent || !methods.engineBehaviour
                || !methods.engineScriptComponent || !methods.engineTransform)
                return Error::Bridge(path + " lacks the engine proxy classes");
        }
    }

    state.started = true;
    return {};
}

void Runtime::RequestThreadDump()
{
    if (State().started)
        mono_threads_request_thread_dump();
}

bool Runtime::IsStarted()
{
    return State().started;
}

SuspendMode Runtime::GetSuspendMode()
{
    return State().suspendMode;
}

std::filesystem::path const& Runtime::BindingDirectory()
{
    return State().bindingDirectory;
}

std::vector<std::string> const& Runtime::BindingAssemblies()
{
    return State().bindingAssemblies;
}

void Runtime::SetInlining(bool enabled)
{
    RuntimeState& state = State();
    // Leaves Mono's options alone when nothing changes, since domains may ask for the same setting
    // repeatedly.
    if (state.inlining == enabled)
        return;
    state.inlining = enabled;
    // Applies to every method compiled from now on; the hot code compiles lazily after its load.
    char option[32];
    // Gives "--optimize=inline" or "--optimize=-inline"; the longer has 18 characters, so 32 bytes
    // are enough.
    std::snprintf(option, sizeof option, "--optimize=%sinline", enabled ? "" : "-");
    char* argv[] = { option };
    mono_jit_parse_options(1, argv);
}

bool Runtime::Inlining()
{
    return State().inlining;
}

void Runtime::CollectGarbage()
{
    // Collecting the oldest generation includes the younger ones, so this is a full collection.
    mono_gc_collect(mono_gc_max_generation());
}

bool Runtime::IsThreadAttached()
{
    return IsStarted() && mono_domain_get() != nullptr;
}

Runtime::ThreadAttachment::ThreadAttachment()
{
    // Into the root domain, which is never unloaded: Mono's unload waits for every thread inside the
    // domain to leave it, which an idle attached thread never does. The bridge's calls switch the
    // thread into their own domain for their length.
    _thread = mono_thread_attach(State().root);
    t_domain = State().root;
}

Runtime::ThreadAttachment::~ThreadAttachment()
{
    if (_thread)
        mono_thread_detach(static_cast<MonoThread*>(_thread));
    // With no domain set, HelperDomain falls back to the root domain.
    t_domain = nullptr;
}

namespace Internal {

BridgeMethods const& Bridge()
{
    return State().bridge;
}

MonoDomain* RootDomain()
{
    return State().root;
}

void SwitchThreadDomain(MonoDomain* domain)
{
    // Mono's current domain and t_domain must change together, because HelperDomain looks only at
    // t_domain.
    mono_domain_set(domain, false);
    t_domain = domain;
}

MonoDomain* HelperDomain()
{
    return t_domain ? t_domain : State().root;
}

std::string ToUtf8(MonoString* string)
{
    // A null managed string and an empty one both give empty text, so callers cannot tell them
    // apart.
    if (!string)
        return {};
    auto const* chars = reinterpret_cast<char16_t const*>(mono_string_chars(string));
    // The length is passed explicitly, in UTF-16 units, so embedded zero characters survive.
    return Velmor::Utf16ToUtf8(std::u16string_view(chars, size_t(mono_string_length(string))));
}

MonoString* NewString(MonoDomain* domain, std::string_view utf8)
{
    // Text that is not UTF-8 crosses with U+FFFD in place of each invalid sequence.
    std::u16string units = Velmor::Utf8ToUtf16(utf8);
    // The length counts UTF-16 units, not bytes: a character outside the basic plane takes four
    // UTF-8 bytes but two units.
    return mono_string_new_utf16(domain, reinterpret_cast<mono_unichar2 const*>(units.data()), int32_t(units.size()));
}

Error ErrorFromException(MonoObject* exception)
{
    Error error;
    error.typeName = "System.Exception";
    BridgeMethods const& bridge = Bridge();
    void* args[] = { exception };
    MonoObject* failure = nullptr;
    // The managed helper returns a flat string array: type name, message and stack text, followed
    // by alternating keys and values of the Data dictionary.
    MonoArray* parts = reinterpret_cast<MonoArray*>(mono_runtime_invoke(bridge.describe, nullptr, args, &failure));
    if (!failure && parts) {
        uintptr_t count = mono_array_length(parts);
        auto part = [&](uintptr_t i) {
            return ToUtf8(*reinterpret_cast<MonoString**>(mono_array_addr_with_size(parts, sizeof(void*), i)));
        };
        if (count >= 3) {
            error.typeName = part(0);
            error.message = part(1);
            error.stackTrace = part(2);
        }
        // With 7 parts the pairs are (3, 4) and (5, 6). The bound i + 1 < count drops a last key
        // that has no value, so nothing past the array is read.
        for (uintptr_t i = 3; i + 1 < count; i += 2)
            error.data.emplace_back(part(i), part(i + 1));
    } else {
        // When the helper itself fails, the class name can still be read natively, and the message
        // stays empty.
        error.typeName = Type(mono_object_get_class(exception)).FullName();
    }
    // The managed stack text goes under the key the logger reads too, as the interpreter records it
    // for an exception that passed through interpreted code.
    if (!error.stackTrace.empty() && !error.Data("StackTrace"))
        error.data.emplace_back("StackTrace", error.stackTrace);
    MonoObject* inner = mono_runtime_invoke(bridge.inner, nullptr, args, &failure);
    // Recurses along the chain of inner exceptions, so each one carries its own type, message,
    // stack and data.
    if (!failure && inner)
        error.inner = std::make_shared<Error>(ErrorFromException(inner));
    return error;
}

MonoException* ExceptionFor(Error const& error)
{
    std::string typeName = error.typeName.empty() ? "System.Exception" : error.typeName;
    // Splits at the last dot: "System.IO.IOException" gives namespace "System.IO" and name
    // "IOException". A name without a dot gets an empty namespace.
    size_t dot = typeName.rfind('.');
    std::string ns = dot == std::string::npos ? "" : typeName.substr(0, dot);
    std::string name = dot == std::string::npos ? typeName : typeName.substr(dot + 1);
    MonoClass* klass = mono_class_from_name(mono_get_corlib(), ns.c_str(), name.c_str());
    // Only the core library is searched. A type that lives elsewhere, or one that is not an
    // exception such as System.String, is raised as System.Exception with the message kept.
    if (!klass || !mono_class_is_subclass_of(klass, mono_get_exception_class(), false))
        ns = "System", name = "Exception";
    return mono_exception_from_name_msg(mono_get_corlib(), ns.c_str(), name.c_str(), error.message.c_str());
}

void RaisePending(Error const& error)
{
    // The exception is thrown when the running internal call returns to managed code, so callers
    // should return promptly. The second argument lets it replace one that is already pending.
    mono_runtime_set_pending_exception(ExceptionFor(error), true);
}

void AddHotImage(MonoImage* image)
{
    RuntimeState& state = State();
    std::lock_guard lock(state.hotImagesMutex);
    // A set, so adding the same image twice has no further effect.
    state.hotImages.insert(image);
}

bool IsHotImage(MonoImage* image)
{
    RuntimeState& state = State();
    std::lock_guard lock(state.hotImagesMutex);
    return state.hotImages.contains(image);
}

}

}
