#include "platform/engine/assets/asset_bundle.h"
#include "platform/engine/fields/component_fields.h"
#include "platform/engine/log/debug.h"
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
#include "platform/engine/ui/sprite_source.h"
#include "platform/engine/ui/text.h"
#include "platform/engine/ui/toggle.h"
#include "platform/engine/ui/control_fields.h"
#include "platform/engine/ui/ui_event_fields.h"
#include "platform/engine/ui/toolkit.h"
#include "platform/engine/ui/ui_context.h"

#include <nlohmann/json.hpp>

#include <cmath>

namespace Engine::UI {

namespace {

using nlohmann::json;

// {"bundle": file, "asset": path} names a sprite of a package; a reference names one of the scene.
template<typename IO>
void SpriteField(IO& io, Image& image)
{
    io.Custom(
        "sprite",
        [&](json const& v, FieldReader& reader) {
            SpriteSource source;
            FieldCodec<SpriteSource>::Read(v, source, reader);
            image.sprite = source.sprite;
            image.spriteBundle = source.bundle;
            image.spritePath = source.path;
            if (source.IsUnresolved())
                Debug::LogError("UI: " + Detail::PathOf(image.gameObject()) + ": Engine.UI.Image: sprite \"" + image.spritePath + "\" of bundle \""
                        + image.spriteBundle + "\" not found: " + source.error + "; the image is not drawn",
                    &image);
        },
        [&](FieldWriter& writer) -> json {
            return FieldCodec<SpriteSource>::Write({ image.sprite, image.spriteBundle, image.spritePath, {} }, writer);
        });
}


}



// Shared by Image and Text. The strings are the JSON keys, so renaming one makes data saved under
// the old key be passed over without an error.
template<typename IO, typename C>
void GraphicFields(IO& io, C& c)
{
    io("color", c.color);
    io("raycastTarget", c.raycastTarget);
}


// The Fields overload is chosen by component type. Calls run in the order written, which is also
// the order of loading; this matters wherever a setter depends on earlier fields.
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
    SpriteField(io, c);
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
void Fields(IO& io, ToggleGroup& c)
{
    io("allowSwitchOff", c.allowSwitchOff);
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

void Toolkit::RegisterComponents()
{
    RegisterComponent<Canvas>("Engine.UI.Canvas");
    RegisterComponent<RectMask2D>("Engine.UI.RectMask2D", StoredFields::None);
    RegisterComponent<Image>("Engine.UI.Image");
    RegisterComponent<Text>("Engine.UI.Text");
    RegisterComponent<Button>("Engine.UI.Button");
    RegisterComponent<Toggle>("Engine.UI.Toggle");
    RegisterComponent<ToggleGroup>("Engine.UI.ToggleGroup");
    RegisterComponent<Slider>("Engine.UI.Slider");
    RegisterComponent<Dropdown>("Engine.UI.Dropdown");
    RegisterComponent<InputField>("Engine.UI.InputField");
    RegisterComponent<ScrollRect>("Engine.UI.ScrollRect");
    RegisterComponent<EventTrigger>("Engine.UI.EventTrigger");
    RegisterComponent<EventSystem>("Engine.UI.EventSystem");
    RegisterComponent<ContentSizeFitter>("Engine.UI.ContentSizeFitter");
}

Velmor::Result<Sprite*> Toolkit::ResolveSprite(std::string const& bundle, std::string const& path)
{
    // Taken by reference to avoid copying the function. With none set the result is an error,
    // which the Image reader logs.
    auto& resolve = Detail::State().spriteResolver;
    if (!resolve)
        return Velmor::Error { "no sprite source is set up for scene files" };
    return resolve(bundle, path);
}

// Replaces any earlier resolver. Passing an empty one puts ResolveSprite back to returning its
// error. Images already loaded keep the sprites they have.
void Toolkit::SetSpriteResolver(SpriteResolver resolver)
{
    Detail::State().spriteResolver = std::move(resolver);
}

}
