#pragma once

#include "platform/engine/objects/object.h"
#include "platform/engine/objects/scene_object.h"
#include "platform/interp/type.h"

#include <string>
#include <string_view>
#include <vector>

namespace Velmor::Core {
class ClassBind;
}

namespace Velmor::Pro::Runtime::Core {

// One wiring of a UI event to a method of an interpreted class, as stored in a scene: the class
// binding that makes the object, the class and the method. The choice lists and Refresh serve
// editing tools; the UI binders read the fields when they wire. Main thread.
class HotEventBase {
public:
    virtual ~HotEventBase() = default;

    Engine::Ref<Velmor::Core::ClassBind> classBind;
    std::string className;
    std::string methodName;
    // The scene object of classBind, where the target object is looked up.
    Engine::Ref<Engine::SceneObject> sceneObject;

    // The full names of classBind's records, in record order (empty records left out); empty
    // without a binding.
    std::vector<std::string> Classes() const;
    // The names of the methods className declares itself (instance and static, any visibility),
    // in the runtime's order, without constructors, generic methods and methods that fail
    // MethodRequirement; empty when className names no loaded interpreted type.
    std::vector<std::string> Methods() const;
    // Whether a method may be chosen: any method here.
    virtual bool MethodRequirement(Interp::Method method) const;
    // Keeps configured arguments in step with the method; nothing here.
    virtual void CheckParam() { }
    // sceneObject from classBind (when set); className and methodName emptied.
    void Refresh();
    // sceneObject from classBind (when set); methodName emptied.
    void RefreshMethod();
};

// Methods with exactly one parameter of the event's value type (compared after Tools::GetRealType).
class DropdownHotEvent : public HotEventBase {
public:
    bool MethodRequirement(Interp::Method method) const override;
};

class InputFieldHotEvent : public HotEventBase {
public:
    bool MethodRequirement(Interp::Method method) const override;
};

class SliderHotEvent : public HotEventBase {
public:
    bool MethodRequirement(Interp::Method method) const override;
};

class ToggleHotEvent : public HotEventBase {
public:
    bool MethodRequirement(Interp::Method method) const override;
};

}
