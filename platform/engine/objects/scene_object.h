#pragma once

#include "platform/engine/objects/component.h"
#include "platform/engine/objects/notification_args.h"
#include "platform/engine/objects/object.h"
#include "platform/engine/scenes/scene.h"
#include "platform/engine/objects/transform.h"

#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace Engine {

namespace Detail {
struct SceneData;
struct Lifecycle;
struct SceneBuilder;
}

enum class TransformKind { Plain, Rect };

// Whether a message sent by name must find a native receiver; the managed enumeration's values.
enum class SendMessageOptions : int32_t { RequireReceiver = 0, DontRequireReceiver = 1 };

// An object of the scene hierarchy: a name, an active flag, a transform and components. Its scene
// owns it when it is a root, else its parent does; it owns its components and children.
// Main thread.
class SceneObject final : public Object {
public:
    std::string_view TypeName() const override { return "Engine.GameObject"; }

    // Parent chains are at most this long: hierarchy walks recurse once per level.
    static constexpr size_t kMaxDepth = 1000;

    // A new active object under `parent`, or a root of the active scene. Valid until destroyed.
    static SceneObject* Create(std::string name, Transform* parent = nullptr, TransformKind kind = TransformKind::Plain);
    // The first active object of the loaded scenes with this name (depth-first), or null.
    static SceneObject* Find(std::string_view name);
    // Every object with this name.
    static std::vector<SceneObject*> FindAll(std::string_view name, FindInactive inactive = FindInactive::Exclude);
    // Counts the changes that may change some object's activeInHierarchy or end an object
    // (activation changes, re-parenting, destruction). Code that cached such answers compares it;
    // the reference stays valid for the process. Main thread.
    static uint64_t const& HierarchyVersion();

    // A word per object that equals ActiveStamp() exactly while the object is active in the
    // hierarchy, and never again once it is destroyed; code outside the engine (the scheduler's
    // managed loop) tests activity with one load. Words are indexed by ActiveSlot(); the array may
    // move when objects are created, so readers go through ActiveWords() each time. Slot 0 is
    // never active. Main thread.
    static uint64_t const* const* ActiveWords();
    uint32_t ActiveSlot() const { return _activeSlot; }
    uint64_t ActiveStamp() const { return _activeStamp; }

    bool activeSelf() const { return _activeSelf; }
    // Active itself, all its parents active, and its scene open (not being built or closed).
    bool activeInHierarchy() const;
    // Activation and deactivation notifications for the object and its children follow at once.
    void SetActive(bool active);

    Transform* transform() const { return _transform; }
    // The RectTransform, or null for a plain transform.
    RectTransform* rectTransform() const;
    Scene scene() const;

    // Adds a component. Adding to an object active in the hierarchy runs Awake and OnEnable inside
    // the call. Adding a Transform returns the existing one; adding a RectTransform turns a plain
    // transform into one (keeping position, parent and children). Null when the component destroyed
    // itself inside the call.
    template<typename T>
    T* AddComponent() requires std::is_base_of_v<Component, T>;
    // Adds a component of a registered type by its name; null (logged) when unknown.
    Component* AddComponent(std::string_view typeName);
    // Adds a component made by the caller (registry factories, managed carriers).
    Component* AddComponent(std::unique_ptr<Component> component);

    template<typename T>
    T* GetComponent() const;
    Component* GetComponent(std::string_view typeName) const;
    template<typename T>
    std::vector<T*> GetComponents() const;
    template<typename T>
    T* GetComponentInChildren(FindInactive inactive = FindInactive::Exclude) const;
    template<typename T>
    std::vector<T*> GetComponentsInChildren(FindInactive inactive = FindInactive::Exclude) const;
    template<typename T>
    T* GetComponentInParent() const;
    // Components in order (the transform first); valid until components are added or removed.
    std::vector<Component*> GetAllComponents() const;

    // Delivers OnNotification(name, args) to every script component of this object (disabled ones
    // included) when the object is active in the hierarchy. With RequireReceiver, a message that no
    // script component receives (ReceivesNotification) is logged as an error.
    void SendMessage(std::string_view methodName, NotificationArgs const& args = {}, SendMessageOptions options = SendMessageOptions::DontRequireReceiver);
    // Whether SendMessage(methodName) may reach a script component that acts on it: the object is
    // active and not all of its script components ignore the name (IgnoresNotification).
    bool MayReceive(std::string_view methodName) const;
    // The same for this object, then each parent up to the root.
    void SendMessageUpwards(std::string_view methodName, NotificationArgs const& args = {}, SendMessageOptions options = SendMessageOptions::DontRequireReceiver);
    // The same for this object and every active descendant.
    void BroadcastMessage(std::string_view methodName, NotificationArgs const& args = {}, SendMessageOptions options = SendMessageOptions::DontRequireReceiver);

    // Hierarchy, depth-first, this object first.
    template<typename F>
    void ForEachInHierarchy(F&& visit, FindInactive inactive = FindInactive::Include);

    ~SceneObject() override;

private:
    friend class Transform;
    friend class Object;
    friend struct Detail::SceneData;
    friend struct Detail::SceneBuilder;
    friend struct Detail::Lifecycle;
    SceneObject(std::string objectName, TransformKind kind);

    Component* Attach(std::unique_ptr<Component> component);
    // The message to this object's script components; how many receive it.
    size_t Deliver(std::string_view methodName, NotificationArgs const& args);
    SceneObject* Root() const;

    std::vector<std::unique_ptr<Component>> _components; // [0] is the transform
    std::vector<std::unique_ptr<SceneObject>> _children;
    SceneObject* _parent = nullptr;
    Detail::SceneData* _scene = nullptr; // set on roots
    Transform* _transform = nullptr;
    // Refreshes this object's word from activeInHierarchy().
    void SyncActiveWord();

    uint32_t _activeSlot = 0;
    uint64_t _activeStamp = 0;
    bool _activeSelf = true;
    bool _destroying = false;
};

template<typename T>
T* SceneObject::AddComponent() requires std::is_base_of_v<Component, T>
{
    if constexpr (std::is_same_v<T, Transform>) {
        return _transform;
    } else if constexpr (std::is_same_v<T, RectTransform>) {
        if (auto* rect = rectTransform())
            return rect;
        return static_cast<RectTransform*>(Attach(std::make_unique<RectTransform>()));
    } else {
        return static_cast<T*>(Attach(std::make_unique<T>()));
    }
}

template<typename T>
T* SceneObject::GetComponent() const
{
    // Script components are asked for on every notification; their own query spares the cast.
    if constexpr (std::is_same_v<T, ScriptComponent>) {
        for (auto& component : _components)
            if (auto* found = component->AsScript())
                return found;
        return nullptr;
    } else {
        for (auto& component : _components)
            if (auto* found = dynamic_cast<T*>(component.get()))
                return found;
        return nullptr;
    }
}

template<typename T>
std::vector<T*> SceneObject::GetComponents() const
{
    std::vector<T*> found;
    for (auto& component : _components)
        if (auto* typed = dynamic_cast<T*>(component.get()))
            found.push_back(typed);
    return found;
}

template<typename F>
void SceneObject::ForEachInHierarchy(F&& visit, FindInactive inactive)
{
    if (inactive == FindInactive::Exclude && !activeInHierarchy())
        return;
    visit(this);
    for (size_t i = 0; i < _children.size(); ++i)
        _children[i]->ForEachInHierarchy(visit, inactive);
}

template<typename T>
T* SceneObject::GetComponentInChildren(FindInactive inactive) const
{
    T* result = nullptr;
    const_cast<SceneObject*>(this)->ForEachInHierarchy([&](SceneObject* object) {
        if (!result)
            result = object->GetComponent<T>();
    },
        inactive);
    return result;
}

template<typename T>
std::vector<T*> SceneObject::GetComponentsInChildren(FindInactive inactive) const
{
    std::vector<T*> result;
    const_cast<SceneObject*>(this)->ForEachInHierarchy([&](SceneObject* object) {
        for (auto* component : object->GetComponents<T>())
            result.push_back(component);
    },
        inactive);
    return result;
}

template<typename T>
T* SceneObject::GetComponentInParent() const
{
    for (auto* object = this; object; object = object->_parent)
        if (auto* found = object->GetComponent<T>())
            return found;
    return nullptr;
}

template<typename T>
T* Component::GetComponent() const
{
    return _gameObject->GetComponent<T>();
}

template<typename T>
std::vector<T*> Component::GetComponents() const
{
    return _gameObject->GetComponents<T>();
}

namespace Detail {
// Every root object of the loaded scenes, scenes in load order, the surviving scene last.
std::vector<SceneObject*> AllLoadedRoots();
}

template<typename T>
std::vector<T*> Object::FindObjectsOfType(FindInactive inactive)
{
    std::vector<T*> result;
    for (auto* root : Detail::AllLoadedRoots()) {
        root->ForEachInHierarchy([&](SceneObject* object) {
            if constexpr (std::is_same_v<T, SceneObject>)
                result.push_back(object);
            else
                for (auto* component : object->GetComponents<T>())
                    result.push_back(component);
        },
            inactive);
    }
    return result;
}

template<typename T>
T* Object::FindObjectOfType(FindInactive inactive)
{
    auto all = FindObjectsOfType<T>(inactive);
    return all.empty() ? nullptr : all.front();
}

}
