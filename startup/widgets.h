#pragma once

#include "platform/engine/ui/ui_event.h"


#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace Engine {
class Component;
class SceneObject;
}

// The few widget operations the start-up screens and the dialog use, on the UI components their
// scenes reference: a label's text, a slider's value, a button's click listeners, and showing or
// hiding the object a widget sits on. A null component, or one of another kind, is ignored (reads
// give empty values). Main thread.
namespace Velmor::Widgets {

// The widget component on an object: its button, else its slider, else its text; or null.
Engine::Component* WidgetOn(Engine::SceneObject const* object);

void SetText(Engine::Component* text, std::string_view value);
std::string GetText(Engine::Component const* text);
// Sets a slider's value (raising its change event when it changed).
void SetValue(Engine::Component* slider, float value);
float GetValue(Engine::Component const* slider);
uint64_t AddClickListener(Engine::Component* button, std::function<void()> listener);
// Removes the listeners added from code; the scene's own calls stay.
void RemoveAllClickListeners(Engine::Component* button);
size_t ClickListenerCount(Engine::Component const* button);
// Raises the button's click as a release over it does, when it is on screen and interactable.
void Click(Engine::Component* button);
// Shows or hides the widget's object.
void SetVisible(Engine::Component* widget, bool visible);
bool IsVisible(Engine::Component const* widget);

}
