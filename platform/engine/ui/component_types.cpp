#include "platform/engine/assets/asset_bundle.h"
#include "platform/engine/component_registry.h"
#include "platform/engine/debug.h"
#include "platform/engine/ui/button.h"
#include "platform/engine/ui/canvas.h"
#include "platform/engine/ui/content_size_fitter.h"
#include "platform/engine/ui/dropdown.h"
#include "platform/engine/ui/event_system.h"
#include "platform/engine/ui/event_trigger.h"
#include "platform/engine/ui/image.h"
#include "platform/engine/ui/input_field.h"
#include "platform/engine/ui/scroll_rect.h"
#include "platform/engine/ui/slider.h"
#include "platform/engine/ui/text.h"
#include "platform/engine/ui/toggle.h"
#include "platform/engine/ui/toolkit.h"
#include "platform/engine/ui/ui_context.h"

#include <nlohmann/json.hpp>

#include <cmath>

namespace Engine::UI {

namespace {

using nlohmann::json;

struct FieldError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

template<typename T>
inline constexpr bool kIsRef = false;
template<typename T>
inline constexpr bool kIsRef<Ref<T>> = true;

template<typename T>
inline constexpr bool kIsEvent = false;
template<typename... A>
inline constexpr bool kIsEvent<UIEvent<A...>> = true;

float ReadFloat(json const& v, char const* name)
{
    if (!v.is_number())
        throw FieldError(std::string("\"") + name + "\" must be a number");
    float f = v.get<float>();
    if (!std::isfinite(f))
        throw FieldError(std::string("\"") + name + "\" must be finite");
    return f;
}

NotificationValue ReadArgument(json const& v)
{
    if (v.is_null())
        return std::monostate {};
    if (v.is_boolean())
        return v.get<bool>();
    if (v.is_number_integer())
        return v.get<int64_t>();
    if (v.is_number())
        return v.get<double>();
    if (v.is_string())
        return v.get<std::string>();
    throw FieldError("a call's \"argument\" must be null, a bool, a number or a string");
}

json WriteArgument(NotificationValue const& v)
{
    if (auto* b = std::get_if<bool>(&v))
        return *b;
    if (auto* i = std::get_if<int64_t>(&v))
        return *i;
    if (auto* d = std::get_if<double>(&v))
        return *d;
    if (auto* s = std::get_if<std::string>(&v))
        return *s;
    return nullptr;
}

struct Reading {
    json const& fields;
    FieldReader& reader;
    Component& component;

    json const* Find(char const* name)
    {
        auto it = fields.find(name);
        return it == fields.end() || it->is_null() ? nullptr : &*it;
    }

    template<typename T>
    void Read(json const& v, char const* name, T& value)
    {
        if constexpr (std::is_same_v<T, bool>) {
            if (!v.is_boolean())
                throw FieldError(std::string("\"") + name + "\" must be true or false");
            value = v.get<bool>();
        } else if constexpr (std::is_enum_v<T>) {
            if (!v.is_number_integer())
                throw FieldError(std::string("\"") + name + "\" must be a whole number");
            value = T(v.get<int32_t>());
        } else if constexpr (std::is_integral_v<T>) {
            if (!v.is_number_integer())
                throw FieldError(std::string("\"") + name + "\" must be a whole number");
            value = v.get<T>();
        } else if constexpr (std::is_floating_point_v<T>) {
            value = ReadFloat(v, name);
        } else if constexpr (std::is_same_v<T, std::string>) {
            if (!v.is_string())
                throw FieldError(std::string("\"") + name + "\" must be a string");
            value = v.get<std::string>();
        } else if constexpr (std::is_same_v<T, Vector2>) {
            if (!v.is_array() || v.size() != 2)
                throw FieldError(std::string("\"") + name + "\" must be [x, y]");
            value = { ReadFloat(v[0], name), ReadFloat(v[1], name) };
        } else if constexpr (std::is_same_v<T, Color>) {
            if (!v.is_array() || (v.size() != 3 && v.size() != 4))
                throw FieldError(std::string("\"") + name + "\" must be [r, g, b] or [r, g, b, a]");
            value = { ReadFloat(v[0], name), ReadFloat(v[1], name), ReadFloat(v[2], name), v.size() == 4 ? ReadFloat(v[3], name) : 1.f };
        } else if constexpr (kIsRef<T>) {
            using Target = std::remove_pointer_t<decltype(value.Get())>;
            value = reader.ResolveAs<Target>(v);
        } else if constexpr (kIsEvent<T>) {
            if (!v.is_array())
                throw FieldError(std::string("\"") + name + "\" must be a list of calls");
            value.persistentCalls.clear();
            for (auto const& call : v) {
                if (!call.is_object())
                    throw FieldError(std::string("a call of \"") + name + "\" must be an object");
                PersistentCall persistent;
                if (auto t = call.find("target"); t != call.end())
                    persistent.target = reader.Resolve(*t);
                if (auto m = call.find("method"); m != call.end() && m->is_string())
                    persistent.method = m->get<std::string>();
                else
                    throw FieldError(std::string("a call of \"") + name + "\" needs a \"method\"");
                if (auto a = call.find("argument"); a != call.end())
                    persistent.argument = ReadArgument(*a);
                value.persistentCalls.push_back(std::move(persistent));
            }
        } else {
            static_assert(sizeof(T) == 0, "no reader for this field type");
        }
    }

    template<typename T>
    void operator()(char const* name, T& value)
    {
        if (auto* v = Find(name))
            Read(*v, name, value);
    }
    template<typename T, typename Get, typename Set>
    void Property(char const* name, Get&&, Set&& set)
    {
        if (auto* v = Find(name)) {
            T value {};
            Read(*v, name, value);
            set(value);
        }
    }
    void SpriteField(Image& image)
    {
        auto* v = Find("sprite");
        if (!v)
            return;
        if (!v->is_object())
            throw FieldError("\"sprite\" must be {\"bundle\": file, \"asset\": path}, a reference or null");
        if (v->contains("$ref") || v->contains("$handle")) {
            image.sprite = reader.ResolveAs<Sprite>(*v);
            return;
        }
        auto bundle = v->find("bundle");
        auto asset = v->find("asset");
        if (bundle == v->end() || asset == v->end() || !bundle->is_string() || !asset->is_string())
            throw FieldError("\"sprite\" needs \"bundle\" and \"asset\" strings");
        image.spriteBundle = bundle->get<std::string>();
        image.spritePath = asset->get<std::string>();
        std::string problem;
        if (auto found = Toolkit::ResolveSprite(image.spriteBundle, image.spritePath))
            image.sprite = found.Value();
        else
            problem = found.GetError().message;
        if (!problem.empty())
            Debug::LogError("UI: " + Detail::PathOf(image.gameObject()) + ": Engine.UI.Image: sprite \"" + image.spritePath + "\" of bundle \""
                    + image.spriteBundle + "\" not found: " + problem + "; the image is not drawn",
                &image);
    }
    void Options(Dropdown& dropdown)
    {
        auto* v = Find("options");
        if (!v)
            return;
        if (!v->is_array())
            throw FieldError("\"options\" must be a list");
        dropdown.options.clear();
        for (auto const& option : *v) {
            Dropdown::OptionData data;
            if (option.is_string())
                data.text = option.get<std::string>();
            else if (option.is_object() && option.contains("text") && option["text"].is_string())
                data.text = option["text"].get<std::string>();
            else
                throw FieldError("an option must be a string or {\"text\": ...}");
            dropdown.options.push_back(std::move(data));
        }
    }
    void Triggers(EventTrigger& trigger)
    {
        auto* v = Find("triggers");
        if (!v)
            return;
        if (!v->is_array())
            throw FieldError("\"triggers\" must be a list");
        trigger.triggers.clear();
        for (auto const& entry : *v) {
            if (!entry.is_object() || !entry.contains("eventID") || !entry["eventID"].is_number_integer())
                throw FieldError("a trigger entry needs an \"eventID\" 0..16");
            int id = entry["eventID"].get<int>();
            if (id < 0 || id >= kEventTriggerTypeCount)
                throw FieldError("a trigger entry needs an \"eventID\" 0..16");
            auto& callback = trigger.AddEntry(EventTriggerType(id));
            if (auto calls = entry.find("callback"); calls != entry.end() && !calls->is_null())
                Read(*calls, "callback", callback);
        }
    }
};

struct Writing {
    json& fields;
    FieldWriter& writer;

    template<typename T>
    json Write(T const& value)
    {
        if constexpr (std::is_enum_v<T>)
            return int32_t(value);
        else if constexpr (std::is_same_v<T, Vector2>)
            return json::array({ value.x, value.y });
        else if constexpr (std::is_same_v<T, Color>)
            return json::array({ value.r, value.g, value.b, value.a });
        else if constexpr (kIsRef<T>)
            return writer.Reference(value.Get());
        else if constexpr (kIsEvent<T>) {
            json calls = json::array();
            for (auto const& call : value.persistentCalls)
                calls.push_back({ { "target", writer.Reference(call.target.Get()) }, { "method", call.method }, { "argument", WriteArgument(call.argument) } });
            return calls;
        } else
            return value;
    }
    template<typename T>
    void operator()(char const* name, T const& value)
    {
        fields[name] = Write(value);
    }
    template<typename T, typename Get, typename Set>
    void Property(char const* name, Get&& get, Set&&)
    {
        fields[name] = Write(T(get()));
    }
    void SpriteField(Image const& image)
    {
        if (!image.spritePath.empty())
            fields["sprite"] = { { "bundle", image.spriteBundle }, { "asset", image.spritePath } };
        else
            fields["sprite"] = writer.Reference(image.sprite.Get());
    }
    void Options(Dropdown const& dropdown)
    {
        json options = json::array();
        for (auto const& option : dropdown.options)
            options.push_back({ { "text", option.text } });
        fields["options"] = options;
    }
    void Triggers(EventTrigger const& trigger)
    {
        json entries = json::array();
        for (auto const& entry : trigger.triggers)
            entries.push_back({ { "eventID", int32_t(entry.eventID) }, { "callback", Write(entry.callback) } });
        fields["triggers"] = entries;
    }
};

template<typename IO, typename C>
void GraphicFields(IO& io, C& c)
{
    io("color", c.color);
    io("raycastTarget", c.raycastTarget);
}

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
void Fields(IO& io, Canvas& c)
{
    io("referenceResolution", c.referenceResolution);
    io("matchWidthOrHeight", c.matchWidthOrHeight);
    io("scaleFactor", c.scaleFactor);
    io("sortingOrder", c.sortingOrder);
    io("overrideSorting", c.overrideSorting);
}

template<typename IO>
void Fields(IO& io, Image& c)
{
    GraphicFields(io, c);
    io.SpriteField(c);
    io("type", c.type);
    io("fillMethod", c.fillMethod);
    io("fillOrigin", c.fillOrigin);
    io("fillAmount", c.fillAmount);
}

template<typename IO>
void Fields(IO& io, Text& c)
{
    GraphicFields(io, c);
    io("text", c.text);
    io("font", c.font);
    io("fontSize", c.fontSize);
    io("fontStyle", c.fontStyle);
    io("alignment", c.alignment);
    io("horizontalOverflow", c.horizontalOverflow);
    io("verticalOverflow", c.verticalOverflow);
    io("lineSpacing", c.lineSpacing);
    io("supportRichText", c.supportRichText);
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
    io.template Property<bool>("isOn", [&] { return c.isOn(); }, [&](bool on) { c.SetIsOnWithoutNotify(on); });
    io.template Property<Ref<ToggleGroup>>("group", [&] { return Ref<ToggleGroup>(c.group()); }, [&](Ref<ToggleGroup> g) { c.SetGroup(g.Get()); });
    io("onValueChanged", c.onValueChanged);
}

template<typename IO>
void Fields(IO& io, ToggleGroup& c)
{
    io("allowSwitchOff", c.allowSwitchOff);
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
    io.template Property<float>("value", [&] { return c.value(); }, [&](float v) { c.SetValueWithoutNotify(v); });
    io("onValueChanged", c.onValueChanged);
}

template<typename IO>
void Fields(IO& io, Dropdown& c)
{
    SelectableFields(io, c);
    io("captionText", c.captionText);
    io.Options(c);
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
    io.template Property<std::string>("text", [&] { return c.text(); }, [&](std::string const& t) { c.SetTextWithoutNotify(t); });
    io("onValueChanged", c.onValueChanged);
    io("onEndEdit", c.onEndEdit);
}

template<typename IO>
void Fields(IO& io, ScrollRect& c)
{
    io("content", c.content);
    io("viewport", c.viewport);
    io("horizontal", c.horizontal);
    io("vertical", c.vertical);
    io("movementType", c.movementType);
    io("scrollSensitivity", c.scrollSensitivity);
    io("onValueChanged", c.onValueChanged);
}

template<typename IO>
void Fields(IO& io, EventTrigger& c)
{
    io.Triggers(c);
}

template<typename IO>
void Fields(IO& io, ContentSizeFitter& c)
{
    io("horizontalFit", c.horizontalFit);
    io("verticalFit", c.verticalFit);
}

template<typename IO>
void Fields(IO& io, EventSystem& c)
{
    io("pixelDragThreshold", c.pixelDragThreshold);
    io("sendNavigationEvents", c.sendNavigationEvents);
}

template<typename T>
void RegisterWithFields(std::string name)
{
    ComponentRegistry::Register<T>(
        std::move(name),
        [](T& component, json const& fields, FieldReader& reader) {
            Reading io { fields, reader, component };
            try {
                Fields(io, component);
            } catch (FieldError const& error) {
                reader.Fail(error.what());
            }
        },
        [](T const& component, json& fields, FieldWriter& writer) {
            Writing io { fields, writer };
            Fields(io, const_cast<T&>(component));
        });
}

}

void Toolkit::RegisterComponents()
{
    RegisterWithFields<Canvas>("Engine.UI.Canvas");
    ComponentRegistry::Register<RectMask2D>("Engine.UI.RectMask2D");
    RegisterWithFields<Image>("Engine.UI.Image");
    RegisterWithFields<Text>("Engine.UI.Text");
    RegisterWithFields<Button>("Engine.UI.Button");
    RegisterWithFields<Toggle>("Engine.UI.Toggle");
    RegisterWithFields<ToggleGroup>("Engine.UI.ToggleGroup");
    RegisterWithFields<Slider>("Engine.UI.Slider");
    RegisterWithFields<Dropdown>("Engine.UI.Dropdown");
    RegisterWithFields<InputField>("Engine.UI.InputField");
    RegisterWithFields<ScrollRect>("Engine.UI.ScrollRect");
    RegisterWithFields<EventTrigger>("Engine.UI.EventTrigger");
    RegisterWithFields<EventSystem>("Engine.UI.EventSystem");
    RegisterWithFields<ContentSizeFitter>("Engine.UI.ContentSizeFitter");
}

Velmor::Result<Sprite*> Toolkit::ResolveSprite(std::string const& bundle, std::string const& path)
{
    auto& resolve = Detail::State().spriteResolver;
    if (!resolve)
        return Velmor::Error { "no sprite source is set up for scene files" };
    return resolve(bundle, path);
}

void Toolkit::SetSpriteResolver(SpriteResolver resolver)
{
    Detail::State().spriteResolver = std::move(resolver);
}

}
