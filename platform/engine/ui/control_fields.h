/*
 * Maps the stored field names of the controls to their members through one list per control, which
 * a templated IO object walks both for reading and for writing. Plain members are passed by
 * reference, values that need a setter go through Property, and lists with a shape of their own go
 * through Custom with a read and a write function. The part common to the selectable controls is
 * in SelectableFields, which each of their lists calls first. Setters of the no-notify kind are
 * used, so loading a value does not announce a change.
 */
#pragma once

#include "platform/engine/fields/component_fields.h"
#include "platform/engine/ui/button.h"
#include "platform/engine/ui/dropdown.h"
#include "platform/engine/ui/event_trigger.h"
#include "platform/engine/ui/image.h"
#include "platform/engine/ui/input_field.h"
#include "platform/engine/ui/slider.h"
#include "platform/engine/ui/text.h"
#include "platform/engine/ui/toggle.h"
#include "platform/engine/ui/ui_event_fields.h"

#include <nlohmann/json.hpp>

// The stored fields of the controls, in a header so that components extending a control store the
// control's fields through the same lists and add their own.
namespace Engine::UI {

template<typename IO>
void OptionsField(IO& io, Dropdown& dropdown)
{
    io.Custom(
        "options",
        [&](nlohmann::json const& v, FieldReader&) {
            if (!v.is_array())
                throw FieldError("must be a list");
            dropdown.options.clear();
            for (auto const& option : v) {
                Dropdown::OptionData data;
                // An option is a bare string or an object whose sole key is "text"; the size test
                // refuses {"text": "A", "other": 1} instead of dropping the extra key.
                if (option.is_string())
                    data.text = option.template get<std::string>();
                else if (option.is_object() && option.size() == 1 && option.contains("text") && option["text"].is_string())
                    data.text = option["text"].template get<std::string>();
                else
                    throw FieldError("an option must be a string or {\"text\": ...}");
                dropdown.options.push_back(std::move(data));
            }
        },
        [&](FieldWriter&) {
            // The object form is written whichever form was read, so ["A", "B"] comes back as
            // [{"text": "A"}, {"text": "B"}]. An option's image is not part of the stored form.
            nlohmann::json options = nlohmann::json::array();
            for (auto const& option : dropdown.options)
                options.push_back({ { "text", option.text } });
            return options;
        });
}

// An entry of an event trigger: {"eventID": 0..16, "callback": calls}.
template<typename IO>
void Fields(IO& io, EventTrigger::Entry& entry)
{
    io("eventID", entry.eventID);
    io("callback", entry.callback);
}

template<typename IO>
void TriggersField(IO& io, EventTrigger& trigger)
{
    io.Custom(
        "triggers",
        [&](nlohmann::json const& v, FieldReader& reader) {
            // Decoded into a local list first, so a malformed list or a missing id throws while
            // the component still has its old triggers.
            std::vector<EventTrigger::Entry> entries;
            FieldCodec<std::vector<EventTrigger::Entry>>::Read(v, entries, reader);
            // The record's default kind would stand in for a missing one.
            for (auto const& entry : v)
                if (!entry.contains("eventID") || entry["eventID"].is_null())
                    throw FieldError("a trigger entry needs an \"eventID\" 0..16");
            trigger.triggers.clear();
            for (auto& entry : entries) {
                // The kinds run from 0 to kEventTriggerTypeCount - 1, so 16 passes and 17 or -1 is
                // refused.
                if (int32_t(entry.eventID) < 0 || int32_t(entry.eventID) >= kEventTriggerTypeCount)
                    throw FieldError("a trigger entry needs an \"eventID\" 0..16");
                // Entries are made by the component's own AddEntry, and just the stored calls are
                // moved into the callback it returns.
                trigger.AddEntry(entry.eventID).persistentCalls = std::move(entry.callback.persistentCalls);
            }
        },
        [&](FieldWriter& writer) { return FieldCodec<std::vector<EventTrigger::Entry>>::Write(trigger.triggers, writer); });
}

// C is the concrete control, so components that extend a control can pass themselves. The colours
// sit in a nested struct in memory but are stored flat, beside the other fields.
template<typename IO, typename C>
void SelectableFields(IO& io, C& c)
{
    io("interactable", c.interactable);
    io("targetGraphic", c.targetGraphic);
    io("transition", c.transition);
    io("normalColor", c.colors.normalColor);
    io("highlightedColor", c.colors.highlightedColor);
    io("pressedColor", c.colors.pressedColor);
    io("selectedColor", c.colors.selectedColor);
    io("disabledColor", c.colors.disabledColor);
    io("colorMultiplier", c.colors.colorMultiplier);
}

template<typename IO>
void Fields(IO& io, Button& c)
{
    SelectableFields(io, c);
    io("onClick", c.onClick);
}

template<typename IO>
void Fields(IO& io, Toggle& c)
{
    SelectableFields(io, c);
    io("graphic", c.graphic);
    // isOn is reached through accessors, so reading it runs the toggle's setter instead of writing
    // a member.
    io.template Property<bool>("isOn", [&] { return c.isOn(); }, [&](bool on) { c.SetIsOnWithoutNotify(on); });
    io.template Property<Ref<ToggleGroup>>("group", [&] { return Ref<ToggleGroup>(c.group()); }, [&](Ref<ToggleGroup> g) { c.SetGroup(g.Get()); });
    io("onValueChanged", c.onValueChanged);
}

template<typename IO>
void Fields(IO& io, Slider& c)
{
    SelectableFields(io, c);
    io("fillRect", c.fillRect);
    io("handleRect", c.handleRect);
    io("direction", c.direction);
    io("minValue", c.minValue);
    io("maxValue", c.maxValue);
    io("wholeNumbers", c.wholeNumbers);
    // Listed after minValue, maxValue and wholeNumbers, so a reader that takes the fields in order
    // has the range in place when the setter runs.
    io.template Property<float>("value", [&] { return c.value(); }, [&](float v) { c.SetValueWithoutNotify(v); });
    io("onValueChanged", c.onValueChanged);
}

template<typename IO>
void Fields(IO& io, Dropdown& c)
{
    SelectableFields(io, c);
    io("captionText", c.captionText);
    OptionsField(io, c);
    // Must stay below the options and captionText: the setter clamps to the options present and
    // rewrites the caption. A stored 2 survives with three options loaded but would become 0 with
    // none.
    io.template Property<int>("value", [&] { return c.value(); }, [&](int v) { c.SetValueWithoutNotify(v); });
    io("onValueChanged", c.onValueChanged);
    io("itemHeight", c.itemHeight);
    io("listColor", c.listColor);
    io("itemColor", c.itemColor);
    io("itemSelectedColor", c.itemSelectedColor);
    io("itemTextColor", c.itemTextColor);
}

template<typename IO>
void Fields(IO& io, InputField& c)
{
    SelectableFields(io, c);
    io("textComponent", c.textComponent);
    io("placeholder", c.placeholder);
    io("characterLimit", c.characterLimit);
    io("lineType", c.lineType);
    io("readOnly", c.readOnly);
    io("caretBlinkRate", c.caretBlinkRate);
    io("caretWidth", c.caretWidth);
    io("caretColor", c.caretColor);
    // Follows textComponent, characterLimit and lineType, so these are already loaded when the
    // setter receives the text.
    io.template Property<std::string>("text", [&] { return c.text(); }, [&](std::string const& t) { c.SetTextWithoutNotify(t); });
    io("onValueChanged", c.onValueChanged);
    io("onEndEdit", c.onEndEdit);
}

template<typename IO>
void Fields(IO& io, EventTrigger& c)
{
    TriggersField(io, c);
}

}
