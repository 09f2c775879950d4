/*
 * Bridges managed calls to the native colour table and debug switch. The instance calls wrap the
 * current component in a managed object; the other calls turn such an object back into its
 * component and answer with a managed exception when that gives null.
 */
#include "game/global/global_calls.h"

#include "game/global/color_prefab.h"
#include "game/global/develop_state_config.h"
#include "game/managed_proxy.h"
#include "platform/interp/internal_calls.h"

namespace Game::Global {

namespace {

Interp::Error Missing()
{
    return Interp::Error::Managed("Engine.MissingReferenceException", "the engine object no longer exists");
}

MonoObject* ColorPrefabInstance()
{
    return ProxyOf(ColorPrefab::Instance());
}

// The colour goes out through `color`, which stays unwritten when the component is gone.
Interp::Result<void> ColorPrefabGetColor(MonoObject* proxy, std::string key, Engine::Color* color)
{
    auto* prefab = NativeOf<ColorPrefab>(proxy);
    if (!prefab)
        return Missing();
    *color = prefab->GetColor(key);
    return {};
}

MonoObject* DevelopStateConfigInstance()
{
    return ProxyOf(DevelopStateConfig::Instance());
}

Interp::Result<bool> DevelopStateConfigGetIsDebug(MonoObject* proxy)
{
    auto* config = NativeOf<DevelopStateConfig>(proxy);
    if (!config)
        return Missing();
    return config->isDebug;
}

Interp::Result<void> DevelopStateConfigSetIsDebug(MonoObject* proxy, bool value)
{
    auto* config = NativeOf<DevelopStateConfig>(proxy);
    if (!config)
        return Missing();
    // This writes to the component itself, so DevelopStateConfig::IsDebugSet sees the new value if
    // this config is the current instance.
    config->isDebug = value;
    return {};
}

}

void RegisterGlobalCalls()
{
    using Interp::InternalCalls;
    // Each string has to match the managed class and method name, because the runtime finds the
    // body by it.
    InternalCalls::Add<&ColorPrefabInstance>("Game.Global.ColorPrefab::GetInstanceNative");
    InternalCalls::Add<&ColorPrefabGetColor>("Game.Global.ColorPrefab::GetColorNative");
    InternalCalls::Add<&DevelopStateConfigInstance>("Game.Global.DevelopStateConfig::GetInstanceNative");
    InternalCalls::Add<&DevelopStateConfigGetIsDebug>("Game.Global.DevelopStateConfig::GetIsDebug");
    InternalCalls::Add<&DevelopStateConfigSetIsDebug>("Game.Global.DevelopStateConfig::SetIsDebug");
}

}
