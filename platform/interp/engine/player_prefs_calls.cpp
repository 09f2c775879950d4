// Internal calls of Engine.dll's PlayerPrefs, forwarding to the engine's settings.

#include "platform/engine/settings/player_prefs.h"
#include "platform/interp/bridge_internal.h"
#include "platform/interp/engine/engine_call_support.h"
#include "platform/interp/internal_calls.h"

#include <mono/metadata/appdomain.h>

namespace Interp {

namespace {

// The key is a managed UTF-16 string and is converted to UTF-8 before the lookup, as in every
// keyed call here. The default travels along, so the fallback is decided in PlayerPrefs.
int32_t GetInt(MonoString* key, int32_t defaultValue)
{
    return Engine::PlayerPrefs::GetInt(Internal::ToUtf8(key), defaultValue);
}

float GetFloat(MonoString* key, float defaultValue)
{
    return Engine::PlayerPrefs::GetFloat(Internal::ToUtf8(key), defaultValue);
}

MonoString* GetString(MonoString* key, MonoString* defaultValue)
{
    // The text and the default both pass through UTF-8, and the result is built as a string in the
    // current domain. The caller should compare it by content, not by reference.
    return Internal::NewString(mono_domain_get(), Engine::PlayerPrefs::GetString(Internal::ToUtf8(key), Internal::ToUtf8(defaultValue)));
}

void SetInt(MonoString* key, int32_t value)
{
    Engine::PlayerPrefs::SetInt(Internal::ToUtf8(key), value);
}

void SetFloat(MonoString* key, float value)
{
    Engine::PlayerPrefs::SetFloat(Internal::ToUtf8(key), value);
}

// Both strings are converted, so the settings hold UTF-8 text and no pointer into the managed
// heap.
void SetString(MonoString* key, MonoString* value)
{
    Engine::PlayerPrefs::SetString(Internal::ToUtf8(key), Internal::ToUtf8(value));
}

bool HasKey(MonoString* key)
{
    return Engine::PlayerPrefs::HasKey(Internal::ToUtf8(key));
}

void DeleteKey(MonoString* key)
{
    Engine::PlayerPrefs::DeleteKey(Internal::ToUtf8(key));
}

void DeleteAll()
{
    Engine::PlayerPrefs::DeleteAll();
}

// Passes on the success flag of PlayerPrefs::Save, the one call here through which a failed write
// can be reported; the setters return nothing.
bool Save()
{
    return Engine::PlayerPrefs::Save();
}

}

namespace Internal {

// The managed names carry the suffix Native, which the C++ functions leave out.
void RegisterPlayerPrefsCalls()
{
    InternalCalls::Add<&GetInt>("Engine.PlayerPrefs::GetIntNative");
    InternalCalls::Add<&GetFloat>("Engine.PlayerPrefs::GetFloatNative");
    InternalCalls::Add<&GetString>("Engine.PlayerPrefs::GetStringNative");
    InternalCalls::Add<&SetInt>("Engine.PlayerPrefs::SetIntNative");
    InternalCalls::Add<&SetFloat>("Engine.PlayerPrefs::SetFloatNative");
    InternalCalls::Add<&SetString>("Engine.PlayerPrefs::SetStringNative");
    InternalCalls::Add<&HasKey>("Engine.PlayerPrefs::HasKeyNative");
    InternalCalls::Add<&DeleteKey>("Engine.PlayerPrefs::DeleteKeyNative");
    InternalCalls::Add<&DeleteAll>("Engine.PlayerPrefs::DeleteAllNative");
    InternalCalls::Add<&Save>("Engine.PlayerPrefs::SaveNative");
}

}

}
