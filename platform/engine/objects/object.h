#pragma once

#include "platform/engine/math_types.h"
#include "platform/core/object_id.h"
#include "platform/core/result.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace Engine {

class SceneObject;
class Transform;

using ObjectId = Velmor::ObjectId;

// Base of every engine object (scene objects, components, assets). Created and destroyed on the main
// thread only. Whoever owns an object (a scene its scene objects, a scene object its components, a
// bundle its assets) deletes it; everyone else refers to it through Ref<T>.
class Object {
public:
    Object();
    virtual ~Object();
    Object(Object const&) = delete;
    Object& operator=(Object const&) = delete;

    ObjectId GetId() const { return _id; }
    // Type name as stored in scene files and shown to managed code, e.g. "Engine.Transform".
    virtual std::string_view TypeName() const { return "Engine.Object"; }

    std::string name;

    // The live object with this id, or null once it is gone.
    static Object* Find(ObjectId id);
    // Number of live objects (tests, leak checks).
    static size_t LiveCount();

    // Destroys a scene object (with its children) or a component at the end of the frame in which
    // `delaySeconds` of scaled time have passed. Until then it stays usable; afterwards every handle
    // to it reads as none. A transform cannot be destroyed on its own (logged). Main thread.
    static void Destroy(Object* object, float delaySeconds = 0);
    // Destroys at once, inside the call: disable and destroy notifications, children first
    // disabled with their parent, then the memory. The caller must not touch the object afterwards.
    // An object that holds one whose destruction is under way goes at the end of the frame.
    static void DestroyImmediate(Object* object);
    // DestroyImmediate for callers inside a script's callback (scripts of the hot assembly): an
    // object whose hierarchy holds a script with a callback on the stack also goes at the end of
    // the frame, since the code that called that callback still uses it.
    static void DestroyImmediateWhenIdle(Object* object);
    // Moves the root of the object's hierarchy to the scene that survives scene changes.
    static void DontDestroyOnLoad(Object* object);

    // A copy of `original` and its hierarchy, components copied through the component registry
    // (references inside the copied hierarchy point into the copy). Named original's name +
    // "(Clone)"; placed under `parent` (or in the active scene), keeping its local values or, with
    // InWorldSpace::Yes, its world position. Null for a null original.
    enum class InWorldSpace { No, Yes };
    static SceneObject* Instantiate(SceneObject* original, Transform* parent = nullptr, InWorldSpace inWorldSpace = InWorldSpace::No);
    static SceneObject* Instantiate(SceneObject* original, Vector3 position, Quaternion rotation, Transform* parent = nullptr);
    // Builds a template object (the scene file's object form with exactly one root object) under
    // `parent`, or in the active scene. The error names the place in the text.
    static Velmor::Result<SceneObject*> InstantiateFromJson(std::string_view json, Transform* parent = nullptr, std::string_view sourceName = "template");
    // The same, `adjust` run on the root once it is in place and before any of its components
    // hears of it (a copy's name and placement).
    static Velmor::Result<SceneObject*> InstantiateFromJson(std::string_view json, Transform* parent, std::string_view sourceName, std::function<void(SceneObject&)> const& adjust);

    // Every T of the loaded scenes (the surviving scene included), scenes in load order, objects
    // depth-first in hierarchy order, components in object order. T is SceneObject or a component
    // type. Defined in scene_object.h.
    enum class FindInactive { Exclude, Include };
    template<typename T>
    static std::vector<T*> FindObjectsOfType(FindInactive inactive = FindInactive::Exclude);
    template<typename T>
    static T* FindObjectOfType(FindInactive inactive = FindInactive::Exclude);

private:
    ObjectId _id;
};

// A handle to an engine object that reads as none once the object is destroyed.
template<typename T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) { }
    Ref(T* object)
        : _id(object ? object->GetId() : ObjectId {})
    {
    }
    template<typename U>
    Ref(Ref<U> const& other) requires std::is_convertible_v<U*, T*>
        : _id(other.GetId())
    {
    }

    // The object, or null when it is gone. An id keeps its type for its whole life, so the cast
    // is exact.
    T* Get() const { return static_cast<T*>(Object::Find(_id)); }
    T* operator->() const { return Get(); }
    T& operator*() const { return *Get(); }
    explicit operator bool() const { return Get() != nullptr; }
    bool IsNone() const { return Get() == nullptr; }
    ObjectId GetId() const { return _id; }

    // A handle to the same object as U, or none when it is not a U.
    template<typename U>
    Ref<U> As() const
    {
        return Ref<U>(dynamic_cast<U*>(Get()));
    }

    friend bool operator==(Ref const& a, Ref const& b) { return a._id == b._id; }

private:
    ObjectId _id;
};

}
