#pragma once

#include "platform/interp/redirection.h"

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

typedef struct _MonoMethod MonoMethod;

namespace Engine {
class SceneObject;
}

namespace Velmor::Core {

// The engine-method redirections: handlers of interpreted calls of the engine's operations that must
// see interpreted components. Installed per domain by RegisterMethodRedirection. Main thread, inside
// the interpreted caller's call.
namespace Redirections {

// The separator between a logged message and the interpreted call stack.
inline constexpr std::string_view kStackSeparator = "\n\n==========Ostrel StackTrace==========\n";

// A cancellation source of a pending delayed or repeated call.
struct InvokeToken {
    bool cancelled = false;
    void Cancel() { cancelled = true; }
};

// The pending-call registries, by interpreted method, shared by all instances of its class; kept for
// the process. HotReload cancels and clears them so no call reaches the old domain.
std::unordered_map<MonoMethod*, std::shared_ptr<InvokeToken>>& InvokeTokens();
std::unordered_map<MonoMethod*, std::shared_ptr<InvokeToken>>& InvokeRepeatingTokens();
void CancelAllInvokes();
// Cancels every pending call and drains the main-thread queue until their coroutines have ended,
// so none is left suspended when the engine goes. Main thread.
void EndAllInvokes();
// The delayed and repeated calls whose coroutines have not ended (cancelled ones end at the next
// drain).
size_t RunningInvokeCount();

// The scene object of a receiver: itself, a component's, an interpreted instance's carrier's.
Engine::SceneObject* SceneObjectOf(Interp::Domain& domain, Interp::Value const& receiver);

// Delivers a message to the interpreted components of one scene object (nothing when the object's
// own active flag is off): the one-parameter method with the value, then the parameterless one.
Interp::Result<void> DoSendMessageOnHotCode(Interp::Domain& domain, Engine::SceneObject& object, std::string_view name, Interp::Value const* value);

void InstallLog(Interp::Domain& domain);
void InstallMessages(Interp::Domain& domain);
void InstallInvoke(Interp::Domain& domain);
void InstallComponents(Interp::Domain& domain);
void InstallInstantiate(Interp::Domain& domain);

// Adds a component of `type`: the engine's for a host type, else a carrier with a new interpreted
// instance (activated); the component or the instance.
Interp::Result<Interp::Value> DoAddComponent(Interp::Type type, Engine::SceneObject& object, Interp::Domain& domain);
// Gives a clone of `source` its own interpreted objects: copies of the source carriers' instances in
// the clone's carriers (paired by hierarchy order), activated. The clone, or with `requested` the
// first copy of that type.
Interp::Result<Interp::Value> DoInstantiate(Engine::SceneObject& source, Engine::SceneObject& clone, Interp::Domain& domain, Interp::Type requested);

}

}
