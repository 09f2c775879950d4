#pragma once

#include "platform/engine/object.h"
#include "platform/engine/component_registry.h"
#include "platform/engine/script_component.h"

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace Engine {
class Component;
class SceneObject;
}

// The few widget operations the start-up screens and the dialog use, on the UI components their
// scenes reference: a label's text, a slider's value, a button's click listeners, and showing or
// hiding the object a widget sits on. A null component is ignored (reads give empty values).
// Main thread.
namespace Velmor::Widgets {

// The widget component on an object (its text, button or slider), or null.
Engine::Component* WidgetOn(Engine::SceneObject const* object);

void SetText(Engine::Component* text, std::string_view value);
std::string GetText(Engine::Component const* text);
void SetValue(Engine::Component* slider, float value);
float GetValue(Engine::Component const* slider);
uint64_t AddClickListener(Engine::Component* button, std::function<void()> listener);
// Removes the listeners added from code; the scene's own calls stay.
void RemoveAllClickListeners(Engine::Component* button);
size_t ClickListenerCount(Engine::Component const* button);
// Raises the button's click as the event system does for a press and release over it; nothing
// when its object is not active in the hierarchy.
void Click(Engine::Component* button);
// Shows or hides the widget's object.
void SetVisible(Engine::Component* widget, bool visible);
bool IsVisible(Engine::Component const* widget);

// An event whose listeners are set in the scene (a method name, with an optional text argument,
// delivered to a script component through OnNotification) or added from code; scene listeners run
// first, each in the order added. A listener that throws is logged; the others still run.
class SceneEvent {
public:
    struct Call {
        Engine::Ref<Engine::Object> target;
        std::string method;
        std::string argument;
    };
    std::vector<Call> calls;

    uint64_t AddListener(std::function<void()> listener);
    void RemoveAllListeners() { _listeners.clear(); }
    size_t ListenerCount() const { return _listeners.size(); }
    bool HasListeners() const { return !calls.empty() || !_listeners.empty(); }
    void Invoke(Engine::Object* context = nullptr);

    // Reads and writes the scene form: [{"target": {"$ref": id}, "method": "...", "argument": "..."}].
    void Read(nlohmann::json const& stored, Engine::FieldReader& reader);
    nlohmann::json Write(Engine::FieldWriter& writer) const;

private:
    struct Listener {
        uint64_t id;
        std::function<void()> call;
    };
    std::vector<Listener> _listeners;
    uint64_t _nextId = 1;
};

// A widget for scenes drawn without the UI toolkit: a text, a value and a click event.
class WidgetStandIn final : public Engine::ScriptComponent {
public:
    std::string_view TypeName() const override { return "Velmor.WidgetStandIn"; }

    std::string text;
    float value = 0;
    SceneEvent onClick;
};

// Registers "Velmor.WidgetStandIn" (fields "text", "value", "onClick": [{"target", "method",
// "argument"}]). Once at start-up.
void RegisterWidgetTypes();

}
