#include "startup/widgets.h"

#include "platform/engine/component_registry.h"
#include "platform/engine/debug.h"
#include "platform/engine/scene_object.h"

#include <nlohmann/json.hpp>

#include <exception>

namespace Velmor::Widgets {

namespace {
WidgetStandIn* StandIn(Engine::Component const* widget)
{
    return const_cast<WidgetStandIn*>(dynamic_cast<WidgetStandIn const*>(widget));
}
}

Engine::Component* WidgetOn(Engine::SceneObject const* object)
{
    return object ? object->GetComponent<WidgetStandIn>() : nullptr;
}

void SetText(Engine::Component* text, std::string_view value)
{
    if (auto* w = StandIn(text))
        w->text = std::string(value);
}

std::string GetText(Engine::Component const* text)
{
    if (auto* w = StandIn(text))
        return w->text;
    return {};
}

void SetValue(Engine::Component* slider, float value)
{
    if (auto* w = StandIn(slider))
        w->value = value;
}

float GetValue(Engine::Component const* slider)
{
    if (auto* w = StandIn(slider))
        return w->value;
    return 0;
}

uint64_t AddClickListener(Engine::Component* button, std::function<void()> listener)
{
    if (auto* w = StandIn(button))
        return w->onClick.AddListener(std::move(listener));
    return 0;
}

void RemoveAllClickListeners(Engine::Component* button)
{
    if (auto* w = StandIn(button))
        w->onClick.RemoveAllListeners();
}

size_t ClickListenerCount(Engine::Component const* button)
{
    if (auto* w = StandIn(button))
        return w->onClick.ListenerCount();
    return 0;
}

void Click(Engine::Component* button)
{
    if (!button || !button->gameObject()->activeInHierarchy())
        return;
    if (auto* w = StandIn(button))
        w->onClick.Invoke(w);
}

void SetVisible(Engine::Component* widget, bool visible)
{
    if (widget)
        widget->gameObject()->SetActive(visible);
}

bool IsVisible(Engine::Component const* widget)
{
    return widget && widget->gameObject()->activeInHierarchy();
}

uint64_t SceneEvent::AddListener(std::function<void()> listener)
{
    _listeners.push_back({ _nextId, std::move(listener) });
    return _nextId++;
}

void SceneEvent::Invoke(Engine::Object* context)
{
    auto storedCalls = calls;
    for (auto const& call : storedCalls) {
        auto* target = dynamic_cast<Engine::ScriptComponent*>(call.target.Get());
        if (!target)
            continue;
        Engine::NotificationArgs args;
        if (!call.argument.empty())
            args.values.push_back(call.argument);
        try {
            target->OnNotification(call.method, args);
        } catch (...) {
            Engine::Debug::LogException(std::current_exception(), context);
        }
    }
    auto listeners = _listeners;
    for (auto& listener : listeners) {
        try {
            listener.call();
        } catch (...) {
            Engine::Debug::LogException(std::current_exception(), context);
        }
    }
}

void SceneEvent::Read(nlohmann::json const& stored, Engine::FieldReader& reader)
{
    if (!stored.is_array())
        return;
    for (auto const& entry : stored) {
        Call call;
        call.target = Engine::Ref<Engine::Object>(reader.Resolve(entry.value("target", nlohmann::json())));
        call.method = entry.value("method", std::string());
        call.argument = entry.value("argument", std::string());
        calls.push_back(std::move(call));
    }
}

nlohmann::json SceneEvent::Write(Engine::FieldWriter& writer) const
{
    auto stored = nlohmann::json::array();
    for (auto const& call : calls)
        stored.push_back({ { "target", writer.Reference(call.target.Get()) }, { "method", call.method }, { "argument", call.argument } });
    return stored;
}

void RegisterWidgetTypes()
{
    Engine::ComponentRegistry::Register<WidgetStandIn>(
        "Velmor.WidgetStandIn",
        [](WidgetStandIn& widget, nlohmann::json const& fields, Engine::FieldReader& reader) {
            widget.text = fields.value("text", std::string());
            widget.value = fields.value("value", 0.f);
            if (auto it = fields.find("onClick"); it != fields.end())
                widget.onClick.Read(*it, reader);
        },
        [](WidgetStandIn const& widget, nlohmann::json& fields, Engine::FieldWriter& writer) {
            fields["text"] = widget.text;
            fields["value"] = widget.value;
            fields["onClick"] = widget.onClick.Write(writer);
        });
}

}
