// The stored form of the UI event descriptors and of the UI binders in scene files and copies.
#include "hotobjects/ui/ui_component_types.h"

#include "hotobjects/class_bind.h"
#include "hotobjects/ui/button.h"
#include "hotobjects/ui/dropdown.h"
#include "hotobjects/ui/event_trigger.h"
#include "hotobjects/ui/input_field.h"
#include "hotobjects/ui/slider.h"
#include "hotobjects/ui/toggle.h"
#include "platform/engine/fields/component_fields.h"
#include "platform/engine/ui/control_fields.h"

namespace Velmor::Pro::Runtime::Core {

// "Type" is the type's full name, or null for none.
template<typename IO>
void Fields(IO& io, Parameter& p)
{
    io.Custom(
        "Type",
        [&](nlohmann::json const& stored, Engine::FieldReader& reader) {
            std::string name;
            Engine::FieldCodec<std::string>::Read(stored, name, reader);
            p.Type = {};
            p.TypeName = std::move(name);
        },
        [&](Engine::FieldWriter&) {
            std::string name = p.TypeFullName();
            return name.empty() ? nlohmann::json(nullptr) : nlohmann::json(name);
        });
    io("name", p.name);
    io("value", p.value);
    io("b", p.b);
    io("obj", p.obj);
    io("v2", p.v2);
    io("v3", p.v3);
    io("v4", p.v4);
    io("q", p.q);
    io("m4", p.m4);
    io("c", p.c);
    io("r", p.r);
    io("lm", p.lm);
    io("enumVal", p.enumVal);
    io("enumActualVal", p.enumActualVal);
}

template<typename IO>
void Fields(IO& io, HotEventBase& e)
{
    io("classBind", e.classBind);
    io("className", e.className);
    io("methodName", e.methodName);
    io("sceneObject", e.sceneObject);
}

template<typename IO>
void Fields(IO& io, ComplexHotEvent& e)
{
    Fields(io, static_cast<HotEventBase&>(e));
    io("parameters", e.parameters);
    io("complexParameters", e.complexParameters);
}

}

namespace Velmor::Pro::Runtime::UI {

template<typename IO>
void Fields(IO& io, Button& c)
{
    Engine::UI::Fields(io, static_cast<Engine::UI::Button&>(c));
    io("hotEvents", c.hotEvents);
}

template<typename IO>
void Fields(IO& io, Dropdown& c)
{
    Engine::UI::Fields(io, static_cast<Engine::UI::Dropdown&>(c));
    io("hotEvents", c.hotEvents);
}

template<typename IO>
void Fields(IO& io, InputField& c)
{
    Engine::UI::Fields(io, static_cast<Engine::UI::InputField&>(c));
    io("hotOnValueChanged", c.hotOnValueChanged);
    io("hotOnEndEdit", c.hotOnEndEdit);
}

template<typename IO>
void Fields(IO& io, Slider& c)
{
    Engine::UI::Fields(io, static_cast<Engine::UI::Slider&>(c));
    io("hotEvents", c.hotEvents);
}

template<typename IO>
void Fields(IO& io, Toggle& c)
{
    Engine::UI::Fields(io, static_cast<Engine::UI::Toggle&>(c));
    io("hotEvents", c.hotEvents);
}

template<typename IO>
void Fields(IO& io, EventTrigger& c)
{
    Engine::UI::Fields(io, static_cast<Engine::UI::EventTrigger&>(c));
    for (size_t kind = 0; kind < EventTrigger::Lists().size(); kind++)
        io(EventTrigger::ListNames()[kind], c.*EventTrigger::Lists()[kind]);
}

void RegisterUIComponentTypes()
{
    Engine::RegisterComponent<Button>("Velmor.Pro.Runtime.UI.Button");
    Engine::RegisterComponent<Dropdown>("Velmor.Pro.Runtime.UI.Dropdown");
    Engine::RegisterComponent<EventTrigger>("Velmor.Pro.Runtime.UI.EventTrigger");
    Engine::RegisterComponent<InputField>("Velmor.Pro.Runtime.UI.InputField");
    Engine::RegisterComponent<Slider>("Velmor.Pro.Runtime.UI.Slider");
    Engine::RegisterComponent<Toggle>("Velmor.Pro.Runtime.UI.Toggle");
}

}
