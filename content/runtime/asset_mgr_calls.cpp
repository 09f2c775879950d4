/*
 * Connects the managed AssetMgr to the native one through a table of internal calls. Loads pick a
 * typed AssetMgr overload from an integer type code, and the asset goes back to managed code by
 * its object id, not by its pointer. A synchronous load returns the proxy directly, while an
 * asynchronous one returns at once and later invokes a managed callback from a task of its own.
 * Both need a calling domain to reach the managed side.
 */
#include "content/runtime/asset_mgr_calls.h"

#include "content/runtime/asset_mgr.h"
#include "platform/engine/log/debug.h"
#include "platform/interp/domain.h"
#include "platform/interp/engine/engine_exception_info.h"
#include "platform/interp/instance.h"
#include "platform/interp/internal_calls.h"
#include "platform/interp/value.h"
#include "platform/tasks/task.h"

namespace Velmor::Core {

namespace {

using Tolva::PackageName;

// The flag carries what a plain string cannot: with hasPackage false the text is ignored and no
// package is named, while an empty string with the flag set stays a present, empty name.
PackageName PackageOf(std::string package, bool hasPackage)
{
    return hasPackage ? PackageName(std::move(package)) : std::nullopt;
}

// The proxy of a loaded asset in the calling domain; null for none.
MonoObject* ProxyOf(Engine::Object const* asset)
{
    auto* domain = Interp::Domain::Calling();
    if (!domain || !asset)
        return nullptr;
    // A failed conversion is treated like an absent asset, so the caller gets null and no error.
    auto instance = domain->ToInstance(Interp::Value(asset->GetId()));
    return instance ? instance.Value().Get() : nullptr;
}

bool RuntimeModeCall()
{
    return AssetMgr::RuntimeMode();
}

// The asset as the managed type code asks (Velmor.Core.AssetMgr.TypeCode: 0 any, else the bundle
// entry type), loaded synchronously.
Engine::Ref<Engine::Asset> LoadTyped(std::string const& path, PackageName const& package, int32_t type)
{
    // Codes without a case of their own, such as those of Texture2D, Shader or Scene, take the
    // default branch: the load is untyped and the asset's type is not checked against the code.
    switch (Engine::AssetType(type)) {
    case Engine::AssetType::TextAsset:
        return AssetMgr::Load<Engine::TextAsset>(path, package).Get();
    case Engine::AssetType::Sprite:
        return AssetMgr::Load<Engine::Sprite>(path, package).Get();
    case Engine::AssetType::AudioClip:
        return AssetMgr::Load<Engine::AudioClip>(path, package).Get();
    case Engine::AssetType::Template:
        return AssetMgr::Load<Engine::TemplateObject>(path, package).Get();
    default:
        return AssetMgr::Load(path, package);
    }
}

// Brings loads of different T to one task type, so that LoadAsyncTyped can return any of them.
// Path and package are taken by value because the coroutine may outlive the call that supplied
// them.
template<typename T>
Tasks::Task<Engine::Ref<Engine::Asset>> LoadAsyncAs(std::string path, PackageName package)
{
    // The untyped case goes to the plain LoadAsync overload, whose result already has the wanted
    // type and needs no conversion.
    if constexpr (std::is_same_v<T, Engine::Asset>) {
        co_return co_await AssetMgr::LoadAsync(std::move(path), std::move(package));
    } else {
        Engine::Ref<T> loaded = co_await AssetMgr::LoadAsync<T>(std::move(path), std::move(package));
        co_return Engine::Ref<Engine::Asset>(loaded.Get());
    }
}

Tasks::Task<Engine::Ref<Engine::Asset>> LoadAsyncTyped(std::string path, PackageName package, int32_t type)
{
    switch (Engine::AssetType(type)) {
    case Engine::AssetType::TextAsset:
        return LoadAsyncAs<Engine::TextAsset>(std::move(path), std::move(package));
    case Engine::AssetType::Sprite:
        return LoadAsyncAs<Engine::Sprite>(std::move(path), std::move(package));
    case Engine::AssetType::AudioClip:
        return LoadAsyncAs<Engine::AudioClip>(std::move(path), std::move(package));
    case Engine::AssetType::Template:
        return LoadAsyncAs<Engine::TemplateObject>(std::move(path), std::move(package));
    default:
        return LoadAsyncAs<Engine::Asset>(std::move(path), std::move(package));
    }
}

Interp::Result<MonoObject*> LoadCall(std::string path, std::string package, bool hasPackage, int32_t type)
{
    // A type mismatch becomes a managed InvalidCastException here; other exception types are not
    // caught by this handler.
    try {
        return ProxyOf(LoadTyped(path, PackageOf(std::move(package), hasPackage), type).Get());
    } catch (Tolva::AssetTypeError const& error) {
        return Interp::Error::Managed("System.InvalidCastException", error.what());
    }
}

// Hands the loaded asset (or null) to the managed callback, which completes the managed task.
Tasks::Task<> LoadThenCall(Tasks::Task<Engine::Ref<Engine::Asset>> loading, Interp::Domain* domain, Interp::Instance done)
{
    // Declared outside the try, so a load that throws leaves it null and the callback below still
    // runs; otherwise the managed task would never complete.
    Engine::Ref<Engine::Asset> asset;
    try {
        asset = co_await std::move(loading);
    } catch (std::exception const& error) {
        Engine::Debug::LogError(std::string("AssetMgr.LoadAsync: ") + error.what());
    }
    Interp::Value argument = asset ? Interp::Value(asset.GetId()) : Interp::Value();
    // The load runs detached, so nobody is left to take an error returned by the callback; it is
    // logged instead.
    auto called = domain->Invoke(Interp::Value(done), "Invoke", std::span<Interp::Value const>(&argument, 1));
    if (!called)
        Engine::Debug::LogException(Interp::ToExceptionInfo(called.GetError()));
}

Interp::Result<void> LoadAsyncCall(std::string path, std::string package, bool hasPackage, int32_t type, MonoObject* done)
{
    // Checked before the load is started, because without a domain or a callback its result could
    // not be delivered.
    auto* domain = Interp::Domain::Calling();
    if (!domain || !done)
        return Interp::Error::Managed("System.ArgumentNullException", "LoadAsync needs a callback");
    Tasks::Adopt(LoadThenCall(LoadAsyncTyped(std::move(path), PackageOf(std::move(package), hasPackage), type), domain, Interp::Instance(done)));
    return {};
}

void UnloadCall(std::string path, std::string package)
{
    // A null package arrives as empty, which Unload takes as the default package too.
    AssetMgr::Unload(path, package);
}

void RemoveUnusedAssetsCall()
{
    AssetMgr::RemoveUnusedAssets();
}

}

// Each name is the managed type and method joined by "::" and has to match the managed declaration
// exactly; renaming one side means renaming the other.
void RegisterAssetMgrCalls()
{
    using Interp::InternalCalls;
    InternalCalls::Add<&RuntimeModeCall>("Velmor.Core.AssetMgr::GetRuntimeMode");
    InternalCalls::Add<&LoadCall>("Velmor.Core.AssetMgr::LoadNative");
    InternalCalls::Add<&LoadAsyncCall>("Velmor.Core.AssetMgr::LoadAsyncNative");
    InternalCalls::Add<&UnloadCall>("Velmor.Core.AssetMgr::UnloadNative");
    InternalCalls::Add<&RemoveUnusedAssetsCall>("Velmor.Core.AssetMgr::RemoveUnusedAssetsNative");
}

}
