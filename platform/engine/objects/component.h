#pragma once

#include "platform/engine/objects/object.h"

#include <string_view>
#include <vector>

namespace Engine {

class ScriptComponent;

namespace Detail {
struct Lifecycle;
struct SceneBuilder;
}

// Something attached to a scene object. The scene object owns it; it lives until it or its scene
// object is destroyed. Main thread.
class Component : public Object {
public:
    std::string_view TypeName() const override { return "Engine.Component"; }

    // The scene object this is attached to (never null while the component lives).
    SceneObject* gameObject() const { return _gameObject; }
    Transform* transform() const;

    // Shorthands for the same calls on gameObject().
    template<typename T>
    T* GetComponent() const;
    template<typename T>
    std::vector<T*> GetComponents() const;

protected:
    Component() = default;
    virtual ScriptComponent* AsScript() { return nullptr; }

private:
    friend class SceneObject;
    friend struct Detail::Lifecycle;

    SceneObject* _gameObject = nullptr;
};

// A component that can be switched on and off.
class Behaviour : public Component {
public:
    std::string_view TypeName() const override { return "Engine.Behaviour"; }

    bool enabled() const { return _enabled; }
    // Switches the component; a script component gets its enable or disable notification at once
    // when its scene object is active in the hierarchy.
    void SetEnabled(bool enabled);
    // Enabled and on a scene object that is active in the hierarchy.
    bool isActiveAndEnabled() const;

private:
    friend struct Detail::SceneBuilder;
    friend struct Detail::Lifecycle;
    bool _enabled = true;
};

}
