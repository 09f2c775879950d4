/*
 * Lets callers work on widgets through plain Component pointers. As turns the pointer into the
 * wanted kind or null, and the text, slider and button functions act only when it is not null.
 * Showing and hiding need no particular kind, because they work on the widget's scene object.
 */
#include "startup/widgets.h"

#include "platform/engine/objects/scene_object.h"
#include "platform/engine/ui/button.h"
#include "platform/engine/ui/slider.h"
#include "platform/engine/ui/text.h"

namespace Velmor::Widgets {

namespace {
// Serves const and mutable callers with one cast; the setters rely on the const being removed
// again. dynamic_cast gives null for a null pointer and for another kind of component.
template<typename T>
T* As(Engine::Component const* component)
{
    return const_cast<T*>(dynamic_cast<T const*>(component));
}
}

Engine::Component* WidgetOn(Engine::SceneObject const* object)
{
    if (!object)
        return nullptr;
    if (auto* button = object->GetComponent<Engine::UI::Button>())
        return button;
    if (auto* slider = object->GetComponent<Engine::UI::Slider>())
        return slider;
    return object->GetComponent<Engine::UI::Text>();
}

void SetText(Engine::Component* text, std::string_view value)
{
    if (auto* t = As<Engine::UI::Text>(text))
        t->text = std::string(value);
}

std::string GetText(Engine::Component const* text)
{
    if (auto* t = As<Engine::UI::Text>(text))
        return t->text;
    return {};
}

void SetValue(Engine::Component* slider, float value)
{
    if (auto* s = As<Engine::UI::Slider>(slider))
        s->SetValue(value);
}

float GetValue(Engine::Component const* slider)
{
    if (auto* s = As<Engine::UI::Slider>(slider))
        return s->value();
    return 0;
}

// The result is the listener's id from the event, or 0 when the component is not a button and the
// listener was dropped.
uint64_t AddClickListener(Engine::Component* button, std::function<void()> listener)
{
    if (auto* b = As<Engine::UI::Button>(button))
        return b->onClick.AddListener(std::move(listener));
    return 0;
}

void RemoveAllClickListeners(Engine::Component* button)
{
    if (auto* b = As<Engine::UI::Button>(button))
        b->onClick.RemoveAllListeners();
}

size_t ClickListenerCount(Engine::Component const* button)
{
    if (auto* b = As<Engine::UI::Button>(button))
        return b->onClick.GetListenerCount();
    return 0;
}

void Click(Engine::Component* button)
{
    auto* b = As<Engine::UI::Button>(button);
    if (!b || !b->gameObject()->activeInHierarchy() || !b->enabled() || !b->interactable)
        return;
    b->onClick.Invoke();
}

void SetVisible(Engine::Component* widget, bool visible)
{
    if (widget)
        widget->gameObject()->SetActive(visible);
}

bool IsVisible(Engine::Component const* widget)
{
    // Reads activeInHierarchy and not the object's own flag that SetVisible sets.
    return widget && widget->gameObject()->activeInHierarchy();
}

}
