/*
 * Drives scripts and scene objects through awakening, enabling, starting, frame passes, delayed
 * invokes and destruction. Scripts sit in a slot array beside a parallel array of state bytes,
 * which UpdateState derives from each script's flags so that passes can select by state. Callbacks
 * may destroy or add objects, so the code takes snapshots of Refs and checks them again after
 * calls. Removed scripts leave null slots, which Compact closes only when no pass is running.
 */
#include "platform/engine/log/debug.h"
#include "platform/engine/engine_context.h"

#include <algorithm>

namespace Engine::Detail {

namespace {
// Callbacks may change the list while it is walked, so callers walk this copy; a component
// destroyed meanwhile reads as null through its Ref.
std::vector<Ref<Component>> Snapshot(SceneObject const& object, std::vector<std::unique_ptr<Component>> const& list)
{
    (void)object;
    std::vector<Ref<Component>> refs;
    refs.reserve(list.size());
    for (auto& component : list)
        refs.emplace_back(component.get());
    return refs;
}
}

// A new script starts with state 0, which no pass selects, until UpdateState gives it another.
void Lifecycle::Register(ScriptComponent& script)
{
    auto& ctx = Ctx();
    script._slot = ctx.scripts.size();
    ctx.scripts.push_back(&script);
    ctx.scriptState.push_back(0);
}

// Has to follow each change of _enabledNow or _started, or the passes act on a stale state. After
// Unregister the slot is out of range and the call does nothing.
void Lifecycle::UpdateState(ScriptComponent& script)
{
    auto& ctx = Ctx();
    if (script._slot >= ctx.scripts.size())
        return;
    uint8_t state = 0;
    if (script._enabledNow)
        state = script._started ? EngineContext::kRunnable : EngineContext::kNeedsStart;
    uint8_t& slot = ctx.scriptState[script._slot];
    // The unsigned difference may wrap, and the sum still comes out right: with a count of 3,
    // leaving kNeedsStart adds 0 - 1, which gives 2.
    ctx.scriptsNeedingStart += size_t(state == EngineContext::kNeedsStart) - size_t(slot == EngineContext::kNeedsStart);
    slot = state;
}

void Lifecycle::Unregister(ScriptComponent& script)
{
    auto& ctx = Ctx();
    if (script._slot < ctx.scripts.size() && ctx.scripts[script._slot] == &script) {
        // The slot is emptied, not erased, so the indexes of other scripts and of a running pass
        // stay valid. State 0 keeps passes from dereferencing the null pointer.
        ctx.scripts[script._slot] = nullptr;
        ctx.scriptsNeedingStart -= size_t(ctx.scriptState[script._slot] == EngineContext::kNeedsStart);
        ctx.scriptState[script._slot] = 0;
        ++ctx.deadScripts;
    }
    script._slot = size_t(-1);
}

void Lifecycle::Call(ScriptComponent& script, void (ScriptComponent::*method)())
{
    // A native script may destroy itself at once inside its own callback; only a live one is
    // counted down.
    Ref<ScriptComponent> alive(&script);
    // Counts nested callbacks, so that MustDefer can tell that a script is still on the call
    // stack.
    ++script._running;
    try {
        (script.*method)();
    } catch (...) {
        Debug::LogException(std::current_exception(), alive.Get());
    }
    if (auto* still = alive.Get())
        --still->_running;
}

void Lifecycle::Notify(ScriptComponent& script, std::string_view name, NotificationArgs const& args)
{
    Ref<ScriptComponent> alive(&script);
    ++script._running;
    try {
        script.OnNotification(name, args);
    } catch (...) {
        Debug::LogException(std::current_exception(), alive.Get());
    }
    if (auto* still = alive.Get())
        --still->_running;
}

// Tells whether destruction has to wait. A component waits only when `running` is set and its
// script is inside a callback. An object waits when a descendant is already being destroyed or,
// with `running` set, when a script in its hierarchy is inside a callback or being destroyed.
bool Lifecycle::MustDefer(Object& object, bool running)
{
    if (auto* component = dynamic_cast<Component*>(&object)) {
        auto* script = component->AsScript();
        return running && script && script->_running > 0 && !script->_destroying;
    }
    auto* root = dynamic_cast<SceneObject*>(&object);
    // DestroyObject returns at once for an object already marked, so there is nothing to put off.
    if (!root || root->_destroying)
        return false;
    bool busy = false;
    root->ForEachInHierarchy([&](SceneObject* each) {
        if (busy || each->_destroying) {
            busy = true;
            return;
        }
        if (!running)
            return;
        for (auto const& component : each->_components) {
            if (auto* script = component->AsScript(); script && (script->_running > 0 || script->_destroying)) {
                busy = true;
                return;
            }
        }
    });
    return busy;
}

// Compares what the script should be with what it was last told: Awake runs once, on first
// activation, and OnEnable or OnDisable only on a change.
void Lifecycle::Refresh(ScriptComponent& script)
{
    if (script._destroying || script._gameObject->_destroying)
        return;
    Ref<ScriptComponent> alive(&script);
    bool active = script._gameObject->activeInHierarchy();
    if (active && !script._awoken) {
        // Set before the call, so a nested Refresh from inside Awake does not run it a second
        // time.
        script._awoken = true;
        Call(script, &ScriptComponent::Awake);
        if (!alive || script._destroying)
            return;
        // Awake may have switched the object off, so the value is read again before deciding on
        // OnEnable.
        active = script._gameObject->activeInHierarchy();
    }
    bool wanted = active && script.enabled();
    if (wanted && !script._enabledNow) {
        // Flag and state change before the callback; a nested Refresh then sees the new state and
        // does not repeat OnEnable.
        script._enabledNow = true;
        UpdateState(script);
        Call(script, &ScriptComponent::OnEnable);
    } else if (!wanted && script._enabledNow) {
        script._enabledNow = false;
        UpdateState(script);
        Call(script, &ScriptComponent::OnDisable);
    }
    // Routines stop when the object becomes inactive, not when only the script is disabled.
    if (alive && !active && !Ctx().routines.empty())
        StopRoutinesOf(script);
}

// The count rises at the top of RefreshHierarchy, DestroyObject and DestroyComponent, before their
// early returns, so a new value does not prove that anything changed.
uint64_t& HierarchyCounter()
{
    static uint64_t version = 0;
    return version;
}

void Lifecycle::RefreshHierarchy(SceneObject& object)
{
    ++HierarchyCounter();
    object.SyncActiveWord();
    Ref<SceneObject> alive(&object);
    auto components = Snapshot(object, object._components);
    for (auto& ref : components) {
        auto* component = ref.Get();
        // An earlier callback may have destroyed this component or moved it to another object.
        if (!component || component->_gameObject != &object)
            continue;
        if (auto* script = component->AsScript())
            Refresh(*script);
    }
    if (!alive)
        return;
    // Children are collected after this object's callbacks, so those added by them are included;
    // the loop below skips any that are destroyed or reparented before their turn.
    std::vector<Ref<SceneObject>> children;
    children.reserve(object._children.size());
    for (auto& child : object._children)
        children.emplace_back(child.get());
    for (auto& ref : children)
        if (auto* child = ref.Get(); child && child->_parent == &object)
            RefreshHierarchy(*child);
}

namespace {

// Only collects the hierarchy in walk order; DestroyObject sets the flags.
void MarkDestroying(SceneObject& object, std::vector<Ref<SceneObject>>& order)
{
    object.ForEachInHierarchy([&](SceneObject* each) { order.emplace_back(each); });
}

}

void Lifecycle::DestroyObject(SceneObject& object)
{
    ++HierarchyCounter();
    if (object._destroying)
        return;
    Ref<SceneObject> alive(&object);
    std::vector<Ref<SceneObject>> order;
    MarkDestroying(object, order);
    // The whole hierarchy is marked before the first callback, so that Refresh ignores these
    // objects and a nested DestroyObject on one of them returns at once.
    for (auto& ref : order)
        ref->_destroying = true;

    // Disable first (parents first), then destroy notifications, then the memory.
    for (auto& ref : order) {
        if (!ref)
            continue;
        auto components = Snapshot(*ref, ref->_components);
        for (auto& componentRef : components) {
            auto* script = componentRef ? componentRef->AsScript() : nullptr;
            if (script && script->_enabledNow) {
                script->_enabledNow = false;
                UpdateState(*script);
                Call(*script, &ScriptComponent::OnDisable);
            }
        }
    }
    for (auto& ref : order) {
        if (!ref)
            continue;
        // A fresh snapshot also covers components that were added during the OnDisable round.
        auto components = Snapshot(*ref, ref->_components);
        for (auto& componentRef : components) {
            auto* script = componentRef ? componentRef->AsScript() : nullptr;
            if (!script || script->_destroying)
                continue;
            // Set before OnDestroy, so a nested DestroyComponent on this script returns early.
            script->_destroying = true;
            StopRoutinesOf(*script);
            script->CancelInvoke();
            // A script that never had Awake gets no OnDestroy either.
            if (script->_awoken)
                Call(*script, &ScriptComponent::OnDestroy);
        }
    }
    if (!alive)
        return;
    // The object leaves its parent's list or its scene before its destructor runs. If Detach
    // returns null, nothing is freed here.
    auto owned = Detach(object);
    owned.reset();
}

void Lifecycle::DestroyComponent(Component& component)
{
    ++HierarchyCounter();
    if (&component == component._gameObject->_transform) {
        Debug::LogError("Can't destroy Transform component of '" + component._gameObject->name
            + "'. If you want to destroy the game object, please call 'Destroy' on the game object instead. Destroying the transform component is not allowed.");
        return;
    }
    Ref<Component> alive(&component);
    if (auto* script = component.AsScript()) {
        if (script->_destroying)
            return;
        if (script->_enabledNow) {
            script->_enabledNow = false;
            UpdateState(*script);
            Call(*script, &ScriptComponent::OnDisable);
            // OnDisable may have destroyed this component, or begun to, through a nested call.
            if (!alive || script->_destroying)
                return;
        }
        script->_destroying = true;
        StopRoutinesOf(*script);
        script->CancelInvoke();
        if (script->_awoken)
            Call(*script, &ScriptComponent::OnDestroy);
        if (!alive)
            return;
    }
    auto& list = component._gameObject->_components;
    for (auto it = list.begin(); it != list.end(); ++it) {
        if (it->get() == &component) {
            // Ownership moves out before the erase, so the destructor runs when the list is whole
            // again.
            auto owned = std::move(*it);
            list.erase(it);
            owned.reset();
            return;
        }
    }
}

namespace {

// Runs `step` on each script registered when the pass begins whose state has `flag`; scripts that
// register during the pass wait for the next one.
template<typename Step>
void ForEachScriptIn(uint8_t flag, Step&& step)
{
    auto& ctx = Ctx();
    // While the depth is above zero Compact does nothing, so slots do not shift under the loop.
    ++ctx.passDepth;
    size_t count = ctx.scripts.size();
    for (size_t i = 0; i < count; ++i) {
        // State is read afresh at each index, so a script disabled or destroyed earlier in the
        // pass is skipped. Indexing also survives growth of the arrays.
        if (ctx.scriptState[i] & flag)
            step(*ctx.scripts[i]);
    }
    --ctx.passDepth;
}

}

void Lifecycle::RunStarts()
{
    if (Ctx().scriptsNeedingStart == 0)
        return;
    ForEachScriptIn(EngineContext::kNeedsStart, [](ScriptComponent& script) {
        // Set before Start, so it is not run again even if it throws, and the script is already
        // runnable for the next pass.
        script._started = true;
        UpdateState(script);
        Call(script, &ScriptComponent::Start);
    });
}

template<void (ScriptComponent::*Method)()>
void Lifecycle::RunPass()
{
    // The call is made here, not through Call: a member pointer known at compile time keeps the
    // pass free of an indirect call per script.
    ForEachScriptIn(EngineContext::kRunnable, [](ScriptComponent& script) {
        ++script._running;
        try {
            (script.*Method)();
        } catch (...) {
            Debug::LogException(std::current_exception(), &script);
        }
        --script._running;
    });
}

// The template body is defined here, so a pass called from another source file needs its
// instantiation in this list.
template void Lifecycle::RunPass<&ScriptComponent::FixedUpdate>();
template void Lifecycle::RunPass<&ScriptComponent::Update>();
template void Lifecycle::RunPass<&ScriptComponent::LateUpdate>();

void Lifecycle::RunInvokes()
{
    auto& ctx = Ctx();
    size_t count = ctx.invokes.size();
    for (size_t i = 0; i < count; ++i) {
        auto& invoke = ctx.invokes[i];
        // An invoke stamped with the current frame waits for a later one, even if its due time has
        // come.
        if (invoke.cancelled || invoke.frame >= ctx.clock.frameCount || ctx.clock.time < invoke.due)
            continue;
        auto* owner = invoke.owner.Get();
        if (!owner) {
            invoke.cancelled = true;
            continue;
        }
        std::string name = invoke.name;
        // The next time counts from the old due time, not from now, so repeats do not drift. With
        // due 1.0, repeat 0.5 and time 2.2, this call moves due to 1.5, and later calls catch up
        // one step each.
        if (invoke.repeat > 0)
            invoke.due += invoke.repeat;
        else
            invoke.cancelled = true;
        // The call may add invokes, which moves the list; `invoke` is not used past this point.
        Notify(*owner, name, {});
    }
}

void Lifecycle::StopRoutinesOf(ScriptComponent const& owner)
{
    auto& ctx = Ctx();
    auto id = owner.GetId();
    for (auto& routine : ctx.routines) {
        if (!routine || routine->owner.GetId() != id || routine->stopped)
            continue;
        routine->stopped = true;
        // A coroutine may be destroyed only while suspended. One that is running is just marked,
        // and Resume frees it when control comes back.
        if (!routine->running) {
            routine->handle.destroy();
            routine.reset();
        }
    }
}

void Lifecycle::Compact()
{
    auto& ctx = Ctx();
    if (ctx.passDepth > 0)
        return;
    if (ctx.deadScripts > 0) {
        // `out` never passes `i`, so no unread entry is overwritten. For slots A, null, C, script
        // C moves to slot 1 and both arrays shrink to 2.
        size_t out = 0;
        for (size_t i = 0; i < ctx.scripts.size(); ++i) {
            if (auto* script = ctx.scripts[i]) {
                script->_slot = out;
                ctx.scriptState[out] = ctx.scriptState[i];
                ctx.scripts[out++] = script;
            }
        }
        ctx.scripts.resize(out);
        ctx.scriptState.resize(out);
        ctx.deadScripts = 0;
    }
    std::erase_if(ctx.routines, [](auto const& routine) { return !routine; });
    std::erase_if(ctx.invokes, [](InvokeState const& invoke) { return invoke.cancelled; });
}

SceneObject* Lifecycle::NewObject(std::string name, TransformKind kind)
{
    return new SceneObject(std::move(name), kind);
}

// Hands ownership to the caller, from the parent's list or, for a root, from the scene. Null means
// the object was found in neither.
std::unique_ptr<SceneObject> Lifecycle::Detach(SceneObject& object)
{
    if (auto* parent = object._parent) {
        auto& siblings = parent->_children;
        for (auto it = siblings.begin(); it != siblings.end(); ++it) {
            if (it->get() == &object) {
                auto owned = std::move(*it);
                siblings.erase(it);
                owned->_parent = nullptr;
                return owned;
            }
        }
        return nullptr;
    }
    if (object._scene)
        return object._scene->TakeRoot(&object);
    return nullptr;
}

void Lifecycle::SetScene(SceneObject& root, SceneData* scene)
{
    root._scene = scene;
}

}
