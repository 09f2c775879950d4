/*
 * Implements the scene hierarchy: creating, placing and destroying objects, attaching components,
 * working out activity and sending messages by name. Ownership runs down from a scene through its
 * roots to children and components, while only a root knows its scene, so questions about scene or
 * activity climb the parent chain. Each object also mirrors its activity in a word of a shared
 * table. Callbacks may destroy or rearrange anything, so code that calls scripts first collects
 * handles and resolves each one just before use.
 */
#include "platform/engine/objects/scene_object.h"

#include "platform/core/verify.h"
#include "platform/engine/fields/component_registry.h"
#include "platform/engine/log/debug.h"
#include "platform/engine/engine_context.h"

#include <array>
#include <span>
#include <tuple>

namespace Engine {

using Detail::Ctx;
using Detail::Lifecycle;

namespace Detail {

// Takes scenes in the Loaded state only, so objects still being built in a staging scene are not
// found. The result is a snapshot of plain pointers, valid only while the roots live.
std::vector<SceneObject*> AllLoadedRoots()
{
    auto& ctx = Ctx();
    std::vector<SceneObject*> roots;
    auto add = [&](uint32_t index) {
        if (auto* scene = ctx.SceneAt(index); scene && scene->state == SceneData::State::Loaded)
            for (auto& root : scene->roots)
                roots.push_back(root.get());
    };
    for (auto index : ctx.loadOrder)
        add(index);
    add(ctx.survivorScene);
    return roots;
}

// The active scene, made when there is none so that objects always have a scene to go to.
SceneData* ActiveSceneOrNew()
{
    auto& ctx = Ctx();
    if (auto* scene = ctx.SceneAt(ctx.activeScene))
        return scene;
    auto* scene = ctx.NewScene("", "", -1);
    // Without this state activeInHierarchy() would be false for everything placed in the new
    // scene.
    scene->state = SceneData::State::Loaded;
    ctx.loadOrder.push_back(scene->index);
    ctx.activeScene = scene->index;
    return scene;
}

// Levels count objects from the root down, the root being 1 and kMaxDepth the last one allowed.
// Under a parent at level 998 the object lies at 999 and its children at 1000, which fits; a
// grandchild at 1001 makes it fail. Without a parent no level changes, so nothing is walked.
bool Lifecycle::FitsUnder(SceneObject const& object, SceneObject const* parent)
{
    size_t depth = 0;
    for (auto const* at = parent; at; at = at->_parent)
        if (++depth >= SceneObject::kMaxDepth)
            return false;
    if (depth == 0)
        return true;
    // The deepest child of `object`, walked without recursion.
    std::vector<std::pair<SceneObject const*, size_t>> open { { &object, depth + 1 } };
    while (!open.empty()) {
        auto [at, level] = open.back();
        open.pop_back();
        if (level > SceneObject::kMaxDepth)
            return false;
        for (auto const& child : at->_children)
            open.emplace_back(child.get(), level + 1);
    }
    return true;
}

// Hands over ownership and links the object, but notifies nobody and leaves its activity word
// alone; the caller does that next, as Create and BuildAndPlace do.
void Lifecycle::Place(std::unique_ptr<SceneObject> object, Transform* parent)
{
    if (parent && !FitsUnder(*object, parent->gameObject())) {
        Debug::LogError("'" + object->name + "' would lie deeper than " + std::to_string(SceneObject::kMaxDepth)
                + " parents under '" + parent->gameObject()->name + "'; it becomes a root instead",
            object.get());
        parent = nullptr;
    }
    if (parent) {
        object->_parent = parent->gameObject();
        parent->gameObject()->_children.push_back(std::move(object));
    } else {
        ActiveSceneOrNew()->AddRoot(std::move(object));
    }
}

}

namespace {

// Live for the process: words of destroyed objects must stay readable by stale entries.
struct ActiveWordTable {
    std::vector<uint64_t> words { 0 };
    // Must be set again whenever `words` grows, since growing may move the array and outside
    // readers load this pointer.
    uint64_t* base = words.data();
    std::vector<uint32_t> free;

    // A slot and its stamp (the generation, shifted, with the low bit set).
    std::pair<uint32_t, uint64_t> Take()
    {
        uint32_t slot;
        if (!free.empty()) {
            slot = free.back();
            free.pop_back();
        } else {
            slot = uint32_t(words.size());
            words.push_back(0);
            base = words.data();
        }
        // A fresh slot holds 0, so its first stamp is 3 and its word starts at 2, meaning
        // inactive. Released, the word becomes 4, and the next owner gets stamp 7 and word 6. The
        // old stamp 3 no longer matches.
        uint64_t stamp = ((words[slot] >> 1) + 1) << 1 | 1;
        words[slot] = stamp & ~uint64_t(1);
        return { slot, stamp };
    }
    void Release(uint32_t slot)
    {
        // Gives the next even number whether the word was active or not: 2 and 3 both become 4.
        // Stamps are odd, so a released word matches none.
        words[slot] = (words[slot] | 1) + 1;
        free.push_back(slot);
    }
};

ActiveWordTable& Words()
{
    static auto* table = new ActiveWordTable();
    return *table;
}

}

uint64_t const* const* SceneObject::ActiveWords()
{
    return const_cast<uint64_t const* const*>(&Words().base);
}

void SceneObject::SyncActiveWord()
{
    // The word differs from the stamp only in its low bit: with stamp 7 it is 7 while active and 6
    // while not.
    Words().words[_activeSlot] = activeInHierarchy() ? _activeStamp : _activeStamp & ~uint64_t(1);
}

SceneObject::SceneObject(std::string objectName, TransformKind kind)
{
    std::tie(_activeSlot, _activeStamp) = Words().Take();
    this->name = std::move(objectName);
    std::unique_ptr<Transform> transform;
    if (kind == TransformKind::Rect)
        transform = std::make_unique<RectTransform>();
    else
        transform = std::make_unique<Transform>();
    transform->_gameObject = this;
    _transform = transform.get();
    // The transform goes in first and stays at index 0; Attach relies on that when it swaps in a
    // rectangle transform.
    _components.push_back(std::move(transform));
}

SceneObject::~SceneObject()
{
    Words().Release(_activeSlot);
    // Children go before components, and both lists are emptied from the back, so the transform at
    // index 0 dies last and the other components can still reach it in their destructors.
    while (!_children.empty())
        _children.pop_back();
    while (!_components.empty())
        _components.pop_back();
}

SceneObject* SceneObject::Create(std::string name, Transform* parent, TransformKind kind)
{
    std::unique_ptr<SceneObject> object(Lifecycle::NewObject(std::move(name), kind));
    auto* raw = object.get();
    Lifecycle::Place(std::move(object), parent);
    // Only now are parent and scene known, which the word depends on. A new object has no scripts
    // yet, so no notification is needed.
    raw->SyncActiveWord();
    return raw;
}

SceneObject* SceneObject::Find(std::string_view name)
{
    auto all = FindAll(name, FindInactive::Exclude);
    return all.empty() ? nullptr : all.front();
}

std::vector<SceneObject*> SceneObject::FindAll(std::string_view name, FindInactive inactive)
{
    std::vector<SceneObject*> found;
    for (auto* object : Object::FindObjectsOfType<SceneObject>(inactive))
        if (object->name == name)
            found.push_back(object);
    return found;
}

SceneObject* SceneObject::Root() const
{
    auto* object = this;
    while (object->_parent)
        object = object->_parent;
    return const_cast<SceneObject*>(object);
}

uint64_t const& SceneObject::HierarchyVersion()
{
    return Detail::HierarchyCounter();
}

// Computed by climbing to the root on each call. A root without a scene, such as one just
// detached, counts as inactive.
bool SceneObject::activeInHierarchy() const
{
    auto* object = this;
    for (;;) {
        if (!object->_activeSelf)
            return false;
        if (!object->_parent)
            break;
        object = object->_parent;
    }
    return object->_scene && object->_scene->state == Detail::SceneData::State::Loaded;
}

void SceneObject::SetActive(bool active)
{
    if (_activeSelf == active)
        return;
    // Under an inactive parent the flag changes but the answer stays false before and after, so no
    // refresh runs; the new flag takes effect once the parent becomes active.
    bool before = activeInHierarchy();
    _activeSelf = active;
    if (activeInHierarchy() != before)
        Lifecycle::RefreshHierarchy(*this);
}

RectTransform* SceneObject::rectTransform() const
{
    return dynamic_cast<RectTransform*>(_transform);
}

Scene SceneObject::scene() const
{
    auto* root = Root();
    return root->_scene ? root->_scene->Handle() : Scene();
}

Component* SceneObject::Attach(std::unique_ptr<Component> component)
{
    VERIFY(component && !component->_gameObject, "a component is attached to one scene object once");
    auto* raw = component.get();
    // Set before Register and Refresh, because script callbacks may ask for their scene object.
    raw->_gameObject = this;
    if (auto* rect = dynamic_cast<RectTransform*>(raw)) {
        // A rectangle transform takes the place of the plain one, keeping its values.
        auto* old = _transform;
        rect->localPosition = old->localPosition;
        rect->localRotation = old->localRotation;
        rect->localScale = old->localScale;
        // Deletes the old transform, so its values are copied first. Handles to it read as none
        // from here on. Parent and children are kept by the scene object and are not affected.
        _components[0] = std::move(component);
        _transform = rect;
        return rect;
    }
    _components.push_back(std::move(component));
    if (auto* script = raw->AsScript()) {
        // Its creation notification may destroy it at once: then the caller gets none, not a
        // pointer to freed memory.
        Ref<Component> alive(raw);
        Lifecycle::Register(*script);
        Lifecycle::Refresh(*script);
        return alive.Get();
    }
    return raw;
}

Component* SceneObject::AddComponent(std::string_view typeName)
{
    auto const* type = ComponentRegistry::Find(typeName);
    if (!type) {
        Debug::LogError("AddComponent: unknown component type '" + std::string(typeName) + "' on '" + name + "'", this);
        return nullptr;
    }
    // Both transform names are handled before Attach, which would append a second plain transform
    // or replace an existing rectangle one.
    if (type->name == "Engine.Transform")
        return _transform;
    if (type->name == "Engine.RectTransform")
        return AddComponent<RectTransform>();
    return Attach(type->create());
}

Component* SceneObject::AddComponent(std::unique_ptr<Component> component)
{
    return Attach(std::move(component));
}

Component* SceneObject::GetComponent(std::string_view typeName) const
{
    for (auto& component : _components)
        if (component->TypeName() == typeName)
            return component.get();
    // The first pass compares the reported names and works for unregistered types too. This one
    // finds a component that reports another name but belongs to the same registry entry.
    auto const* type = ComponentRegistry::Find(typeName);
    if (!type)
        return nullptr;
    for (auto& component : _components)
        if (ComponentRegistry::FindFor(*component) == type)
            return component.get();
    return nullptr;
}

std::vector<Component*> SceneObject::GetAllComponents() const
{
    std::vector<Component*> all;
    for (auto& component : _components)
        all.push_back(component.get());
    return all;
}

// Works on handles collected beforehand, since a callback may add or remove components and so
// change the list. Scripts added meanwhile do not get this message. Activity is checked once at
// the start, not again between scripts.
size_t SceneObject::Deliver(std::string_view methodName, NotificationArgs const& args)
{
    if (!activeInHierarchy())
        return 0;
    // Only script components take notifications; most objects have a few, whose handles stay
    // on the stack.
    constexpr size_t kInline = 8;
    std::array<Ref<ScriptComponent>, kInline> inlined;
    std::vector<Ref<ScriptComponent>> spilled;
    size_t count = 0;
    for (auto& component : _components)
        if (auto* script = component->AsScript()) {
            if (count < kInline) {
                inlined[count++] = Ref<ScriptComponent>(script);
                continue;
            }
            // Up to eight scripts need no heap memory. The ninth copies the first eight into
            // `spilled` and is added behind them, so order is kept and `spilled` alone holds the
            // full list.
            if (spilled.empty())
                spilled.assign(inlined.begin(), inlined.end());
            spilled.emplace_back(script);
        }
    std::span<Ref<ScriptComponent>> components = spilled.empty() ? std::span(inlined.data(), count) : std::span(spilled);
    size_t receivers = 0;
    for (auto& ref : components) {
        // If a callback destroyed this object, the remaining handles read as none and the loop
        // runs out without reading a member of it.
        if (auto* script = ref.Get(); script && script->_gameObject == this) {
            // Asked before Notify, because the script may destroy itself in the callback.
            if (script->ReceivesNotification(methodName))
                receivers++;
            Lifecycle::Notify(*script, methodName, args);
        }
    }
    return receivers;
}

// Answers without calling a script; one script that does not ignore the name is enough.
bool SceneObject::MayReceive(std::string_view methodName) const
{
    if (!activeInHierarchy())
        return false;
    for (auto const& component : _components)
        if (auto* script = component->AsScript(); script && !script->IgnoresNotification(methodName))
            return true;
    return false;
}

namespace {

void ReportNoReceiver(std::string_view kind, std::string_view methodName, size_t receivers, SendMessageOptions options)
{
    // An inactive object delivers to nobody and returns 0, so with RequireReceiver it is reported
    // as well.
    if (receivers == 0 && options == SendMessageOptions::RequireReceiver)
        Debug::LogError(std::string(kind) + " " + std::string(methodName) + " has no receiver!");
}

}

void SceneObject::SendMessage(std::string_view methodName, NotificationArgs const& args, SendMessageOptions options)
{
    ReportNoReceiver("SendMessage", methodName, Deliver(methodName, args), options);
}

void SceneObject::SendMessageUpwards(std::string_view methodName, NotificationArgs const& args, SendMessageOptions options)
{
    // The chain is fixed before the first delivery, so re-parenting in a callback does not change
    // who is asked. An object switched off itself is passed over, yet its active parents still get
    // the message.
    std::vector<Ref<SceneObject>> chain;
    for (auto* object = this; object; object = object->_parent)
        chain.emplace_back(object);
    size_t receivers = 0;
    for (auto& ref : chain)
        if (auto* object = ref.Get())
            receivers += object->Deliver(methodName, args);
    ReportNoReceiver("SendMessageUpwards", methodName, receivers, options);
}

void SceneObject::BroadcastMessage(std::string_view methodName, NotificationArgs const& args, SendMessageOptions options)
{
    std::vector<Ref<SceneObject>> all;
    // Inactive branches are left out with all below them. An object that an earlier callback
    // switches off is still in the list, but Deliver then turns it away.
    ForEachInHierarchy([&](SceneObject* object) { all.emplace_back(object); }, FindInactive::Exclude);
    size_t receivers = 0;
    for (auto& ref : all)
        if (auto* object = ref.Get())
            receivers += object->Deliver(methodName, args);
    ReportNoReceiver("BroadcastMessage", methodName, receivers, options);
}

}
