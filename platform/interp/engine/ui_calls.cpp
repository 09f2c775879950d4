// Internal calls of the UI classes of Engine.dll (RectTransform, Canvas, the graphics, the controls,
// the event system), forwarding to platform/engine/ui. The `which` numbers are the managed classes'
// constants.

#include "platform/engine/assets/asset_bundle.h"
#include "platform/engine/objects/transform.h"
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
#include "platform/interp/bridge_internal.h"
#include "platform/interp/engine/engine_call_support.h"
#include "platform/interp/internal_calls.h"

#include <mono/metadata/object.h>

#include <algorithm>
#include <cmath>
#include <string>

namespace Interp {

namespace {

using namespace EngineCalls;
using Engine::Color;
using Engine::Rect;
using Engine::Vector2;
namespace UI = Engine::UI;

constexpr int kMaxFontSize = 1000;

// The live object of the handle, or the managed missing-reference error naming its kind.
template<typename T>
Result<T*> Live(int64_t id, std::string_view kind)
{
    if (T* object = Find<T>(id))
        return object;
    return Error::Managed("Engine.MissingReferenceException", "the " + std::string(kind) + " no longer exists");
}

Result<void> Finite(float value, std::string_view name)
{
    if (!std::isfinite(value))
        return Error::Managed("System.ArgumentException", std::string(name) + " must be a finite number");
    return {};
}

Result<void> Finite(Vector2 value, std::string_view name)
{
    TRY(Finite(value.x, name));
    return Finite(value.y, name);
}

template<typename E>
Result<E> EnumValue(int32_t value, int32_t last, std::string_view name)
{
    if (value < 0 || value > last)
        return Error::Managed("System.ArgumentOutOfRangeException", std::string(name) + " " + std::to_string(value) + " is not one of its values");
    return E(value);
}

// RectTransform

Result<void> RectGetVector(int64_t id, int32_t which, Vector2* out)
{
    *out = {};
    auto* rect = TRY(Live<Engine::RectTransform>(id, "RectTransform"));
    switch (which) {
    case 0:
        *out = rect->anchorMin;
        break;
    case 1:
        *out = rect->anchorMax;
        break;
    case 2:
        *out = rect->sizeDelta;
        break;
    default:
        *out = rect->pivot;
        break;
    }
    return {};
}

Result<void> RectSetVector(int64_t id, int32_t which, Vector2 const* value)
{
    auto* rect = TRY(Live<Engine::RectTransform>(id, "RectTransform"));
    static constexpr std::string_view names[] { "anchorMin", "anchorMax", "sizeDelta", "pivot" };
    TRY(Finite(*value, names[std::clamp(which, 0, 3)]));
    switch (which) {
    case 0:
        rect->anchorMin = *value;
        break;
    case 1:
        rect->anchorMax = *value;
        break;
    case 2:
        rect->sizeDelta = *value;
        break;
    default:
        rect->pivot = *value;
        break;
    }
    return {};
}

Result<void> RectGetRect(int64_t id, Rect* out)
{
    *out = {};
    *out = TRY(Live<Engine::RectTransform>(id, "RectTransform"))->rect();
    return {};
}

Result<void> RectSetSize(int64_t id, int32_t axis, float size)
{
    auto* rect = TRY(Live<Engine::RectTransform>(id, "RectTransform"));
    TRY(Finite(size, "size"));
    auto which = TRY(EnumValue<Engine::RectTransform::Axis>(axis, 1, "axis"));
    rect->SetSizeWithCurrentAnchors(which, size);
    return {};
}

// Canvas

Result<void> CanvasGetReference(int64_t id, Vector2* out)
{
    *out = {};
    *out = TRY(Live<UI::Canvas>(id, "Canvas"))->referenceResolution;
    return {};
}

Result<void> CanvasSetReference(int64_t id, Vector2 const* value)
{
    auto* canvas = TRY(Live<UI::Canvas>(id, "Canvas"));
    TRY(Finite(*value, "referenceResolution"));
    canvas->referenceResolution = *value;
    return {};
}

Result<float> CanvasGetFloat(int64_t id, int32_t which)
{
    auto* canvas = TRY(Live<UI::Canvas>(id, "Canvas"));
    return which == 0 ? canvas->matchWidthOrHeight : canvas->scaleFactor;
}

Result<void> CanvasSetFloat(int64_t id, int32_t which, float value)
{
    auto* canvas = TRY(Live<UI::Canvas>(id, "Canvas"));
    if (which == 0) {
        TRY(Finite(value, "matchWidthOrHeight"));
        canvas->matchWidthOrHeight = std::clamp(value, 0.f, 1.f);
    } else {
        if (!(value > 0) || !std::isfinite(value))
            return Error::Managed("System.ArgumentOutOfRangeException", "scaleFactor must be above 0");
        canvas->scaleFactor = value;
    }
    return {};
}

Result<int32_t> CanvasGetSortingOrder(int64_t id)
{
    return TRY(Live<UI::Canvas>(id, "Canvas"))->sortingOrder;
}

Result<void> CanvasSetSortingOrder(int64_t id, int32_t value)
{
    TRY(Live<UI::Canvas>(id, "Canvas"))->sortingOrder = value;
    return {};
}

Result<bool> CanvasGetOverrideSorting(int64_t id)
{
    return TRY(Live<UI::Canvas>(id, "Canvas"))->overrideSorting;
}

Result<void> CanvasSetOverrideSorting(int64_t id, bool value)
{
    TRY(Live<UI::Canvas>(id, "Canvas"))->overrideSorting = value;
    return {};
}

Result<bool> CanvasGetIsRoot(int64_t id)
{
    return TRY(Live<UI::Canvas>(id, "Canvas"))->isRootCanvas();
}

Result<MonoObject*> CanvasGetRoot(int64_t id)
{
    return ProxyOf(TRY(Live<UI::Canvas>(id, "Canvas"))->sortingCanvas());
}

Result<float> CanvasScaleFor(int64_t id, int32_t width, int32_t height)
{
    auto* canvas = TRY(Live<UI::Canvas>(id, "Canvas"));
    if (width <= 0 || height <= 0)
        return Error::Managed("System.ArgumentOutOfRangeException", "the screen size must be above 0");
    return canvas->ScaleFor({ float(width), float(height) });
}

// Graphic

Result<void> GraphicGetColor(int64_t id, Color* out)
{
    *out = {};
    *out = TRY(Live<UI::Graphic>(id, "Graphic"))->color;
    return {};
}

Result<void> GraphicSetColor(int64_t id, Color const* value)
{
    TRY(Live<UI::Graphic>(id, "Graphic"))->color = *value;
    return {};
}

Result<bool> GraphicGetRaycastTarget(int64_t id)
{
    return TRY(Live<UI::Graphic>(id, "Graphic"))->raycastTarget;
}

Result<void> GraphicSetRaycastTarget(int64_t id, bool value)
{
    TRY(Live<UI::Graphic>(id, "Graphic"))->raycastTarget = value;
    return {};
}

// Image

Result<MonoObject*> ImageGetSprite(int64_t id)
{
    return ProxyOf(TRY(Live<UI::Image>(id, "Image"))->sprite.Get());
}

Result<void> ImageSetSprite(int64_t id, int64_t sprite)
{
    auto* image = TRY(Live<UI::Image>(id, "Image"));
    Engine::Sprite* value = nullptr;
    if (sprite != 0)
        value = TRY(Live<Engine::Sprite>(sprite, "Sprite"));
    image->sprite = Engine::Ref<Engine::Sprite>(value);
    // A sprite set from code no longer comes from the scene file's bundle.
    image->spriteBundle.clear();
    image->spritePath.clear();
    return {};
}

Result<int32_t> ImageGetInt(int64_t id, int32_t which)
{
    auto* image = TRY(Live<UI::Image>(id, "Image"));
    switch (which) {
    case 0:
        return int32_t(image->type);
    case 1:
        return int32_t(image->fillMethod);
    default:
        return image->fillOrigin;
    }
}

Result<void> ImageSetInt(int64_t id, int32_t which, int32_t value)
{
    auto* image = TRY(Live<UI::Image>(id, "Image"));
    switch (which) {
    case 0:
        if (value != int32_t(UI::Image::Type::Simple) && value != int32_t(UI::Image::Type::Filled))
            return Error::Managed("System.ArgumentOutOfRangeException", "type " + std::to_string(value) + " is neither Simple nor Filled");
        image->type = UI::Image::Type(value);
        break;
    case 1:
        image->fillMethod = TRY(EnumValue<UI::Image::FillMethod>(value, 1, "fillMethod"));
        break;
    default:
        if (value != 0 && value != 1)
            return Error::Managed("System.ArgumentOutOfRangeException", "fillOrigin must be 0 or 1");
        image->fillOrigin = value;
        break;
    }
    return {};
}

Result<float> ImageGetFillAmount(int64_t id)
{
    return TRY(Live<UI::Image>(id, "Image"))->fillAmount;
}

Result<void> ImageSetFillAmount(int64_t id, float value)
{
    auto* image = TRY(Live<UI::Image>(id, "Image"));
    TRY(Finite(value, "fillAmount"));
    image->fillAmount = std::clamp(value, 0.f, 1.f);
    return {};
}

// Text

Result<std::string> TextGetText(int64_t id)
{
    return TRY(Live<UI::Text>(id, "Text"))->text;
}

Result<void> TextSetText(int64_t id, std::string value)
{
    TRY(Live<UI::Text>(id, "Text"))->text = std::move(value);
    return {};
}

Result<std::string> TextGetFont(int64_t id)
{
    return TRY(Live<UI::Text>(id, "Text"))->font;
}

Result<void> TextSetFont(int64_t id, std::string value)
{
    TRY(Live<UI::Text>(id, "Text"))->font = std::move(value);
    return {};
}

Result<int32_t> TextGetInt(int64_t id, int32_t which)
{
    auto* text = TRY(Live<UI::Text>(id, "Text"));
    switch (which) {
    case 0:
        return text->fontSize;
    case 1:
        return int32_t(text->fontStyle);
    case 2:
        return int32_t(text->alignment);
    case 3:
        return int32_t(text->horizontalOverflow);
    default:
        return int32_t(text->verticalOverflow);
    }
}

Result<void> TextSetInt(int64_t id, int32_t which, int32_t value)
{
    auto* text = TRY(Live<UI::Text>(id, "Text"));
    switch (which) {
    case 0:
        // A font opened at any size the script asks for would take memory without bound.
        if (value < 0 || value > kMaxFontSize)
            return Error::Managed("System.ArgumentOutOfRangeException", "fontSize " + std::to_string(value) + " is not from 0 to " + std::to_string(kMaxFontSize));
        text->fontSize = value;
        break;
    case 1:
        text->fontStyle = TRY(EnumValue<UI::FontStyle>(value, 3, "fontStyle"));
        break;
    case 2:
        text->alignment = TRY(EnumValue<UI::TextAnchor>(value, 8, "alignment"));
        break;
    case 3:
        text->horizontalOverflow = TRY(EnumValue<UI::HorizontalWrapMode>(value, 1, "horizontalOverflow"));
        break;
    default:
        text->verticalOverflow = TRY(EnumValue<UI::VerticalWrapMode>(value, 1, "verticalOverflow"));
        break;
    }
    return {};
}

Result<float> TextGetFloat(int64_t id, int32_t which)
{
    auto* text = TRY(Live<UI::Text>(id, "Text"));
    switch (which) {
    case 0:
        return text->lineSpacing;
    case 1:
        return text->preferredWidth();
    default:
        return text->preferredHeight();
    }
}

Result<void> TextSetLineSpacing(int64_t id, float value)
{
    auto* text = TRY(Live<UI::Text>(id, "Text"));
    TRY(Finite(value, "lineSpacing"));
    text->lineSpacing = value;
    return {};
}

Result<bool> TextGetRichText(int64_t id)
{
    return TRY(Live<UI::Text>(id, "Text"))->supportRichText;
}

Result<void> TextSetRichText(int64_t id, bool value)
{
    TRY(Live<UI::Text>(id, "Text"))->supportRichText = value;
    return {};
}

// Sprite

Result<void> SpriteGetRect(int64_t id, Rect* out)
{
    *out = {};
    auto* sprite = TRY(Live<Engine::Sprite>(id, "Sprite"));
    *out = { sprite->rectX, sprite->rectY, sprite->rectWidth, sprite->rectHeight };
    return {};
}

Result<void> SpriteGetPivot(int64_t id, Vector2* out)
{
    *out = {};
    auto* sprite = TRY(Live<Engine::Sprite>(id, "Sprite"));
    *out = { sprite->pivotX, sprite->pivotY };
    return {};
}

}

namespace EngineCalls {

std::string_view UIBaseTypeName(Engine::Object const& object)
{
    // Most derived first; the qualified calls give each base's own name.
    if (auto* o = dynamic_cast<UI::Button const*>(&object))
        return o->UI::Button::TypeName();
    if (auto* o = dynamic_cast<UI::Toggle const*>(&object))
        return o->UI::Toggle::TypeName();
    if (auto* o = dynamic_cast<UI::Slider const*>(&object))
        return o->UI::Slider::TypeName();
    if (auto* o = dynamic_cast<UI::Dropdown const*>(&object))
        return o->UI::Dropdown::TypeName();
    if (auto* o = dynamic_cast<UI::InputField const*>(&object))
        return o->UI::InputField::TypeName();
    if (auto* o = dynamic_cast<UI::Selectable const*>(&object))
        return o->UI::Selectable::TypeName();
    if (auto* o = dynamic_cast<UI::Text const*>(&object))
        return o->UI::Text::TypeName();
    if (auto* o = dynamic_cast<UI::Image const*>(&object))
        return o->UI::Image::TypeName();
    if (auto* o = dynamic_cast<UI::ToggleGroup const*>(&object))
        return o->UI::ToggleGroup::TypeName();
    if (auto* o = dynamic_cast<UI::ScrollRect const*>(&object))
        return o->UI::ScrollRect::TypeName();
    if (auto* o = dynamic_cast<UI::EventTrigger const*>(&object))
        return o->UI::EventTrigger::TypeName();
    if (auto* o = dynamic_cast<UI::ContentSizeFitter const*>(&object))
        return o->UI::ContentSizeFitter::TypeName();
    if (auto* o = dynamic_cast<UI::Canvas const*>(&object))
        return o->UI::Canvas::TypeName();
    if (auto* o = dynamic_cast<UI::EventSystem const*>(&object))
        return o->UI::EventSystem::TypeName();
    if (dynamic_cast<UI::UIBehaviour const*>(&object))
        return "Engine.UI.UIBehaviour";
    return {};
}

}

namespace Internal {

void RegisterUICalls()
{
    InternalCalls::Add<&RectGetVector>("Engine.RectTransform::GetVector2");
    InternalCalls::Add<&RectSetVector>("Engine.RectTransform::SetVector2");
    InternalCalls::Add<&RectGetRect>("Engine.RectTransform::GetRect");
    InternalCalls::Add<&RectSetSize>("Engine.RectTransform::SetSizeNative");

    InternalCalls::Add<&CanvasGetReference>("Engine.UI.Canvas::GetReferenceResolution");
    InternalCalls::Add<&CanvasSetReference>("Engine.UI.Canvas::SetReferenceResolution");
    InternalCalls::Add<&CanvasGetFloat>("Engine.UI.Canvas::GetFloat");
    InternalCalls::Add<&CanvasSetFloat>("Engine.UI.Canvas::SetFloat");
    InternalCalls::Add<&CanvasGetSortingOrder>("Engine.UI.Canvas::GetSortingOrder");
    InternalCalls::Add<&CanvasSetSortingOrder>("Engine.UI.Canvas::SetSortingOrder");
    InternalCalls::Add<&CanvasGetOverrideSorting>("Engine.UI.Canvas::GetOverrideSorting");
    InternalCalls::Add<&CanvasSetOverrideSorting>("Engine.UI.Canvas::SetOverrideSorting");
    InternalCalls::Add<&CanvasGetIsRoot>("Engine.UI.Canvas::GetIsRootCanvas");
    InternalCalls::Add<&CanvasGetRoot>("Engine.UI.Canvas::GetRootCanvas");
    InternalCalls::Add<&CanvasScaleFor>("Engine.UI.Canvas::GetScaleFor");

    InternalCalls::Add<&GraphicGetColor>("Engine.UI.Graphic::GetColor");
    InternalCalls::Add<&GraphicSetColor>("Engine.UI.Graphic::SetColor");
    InternalCalls::Add<&GraphicGetRaycastTarget>("Engine.UI.Graphic::GetRaycastTarget");
    InternalCalls::Add<&GraphicSetRaycastTarget>("Engine.UI.Graphic::SetRaycastTarget");

    InternalCalls::Add<&ImageGetSprite>("Engine.UI.Image::GetSprite");
    InternalCalls::Add<&ImageSetSprite>("Engine.UI.Image::SetSprite");
    InternalCalls::Add<&ImageGetInt>("Engine.UI.Image::GetInt");
    InternalCalls::Add<&ImageSetInt>("Engine.UI.Image::SetInt");
    InternalCalls::Add<&ImageGetFillAmount>("Engine.UI.Image::GetFillAmount");
    InternalCalls::Add<&ImageSetFillAmount>("Engine.UI.Image::SetFillAmount");

    InternalCalls::Add<&TextGetText>("Engine.UI.Text::GetText");
    InternalCalls::Add<&TextSetText>("Engine.UI.Text::SetText");
    InternalCalls::Add<&TextGetFont>("Engine.UI.Text::GetFont");
    InternalCalls::Add<&TextSetFont>("Engine.UI.Text::SetFont");
    InternalCalls::Add<&TextGetInt>("Engine.UI.Text::GetInt");
    InternalCalls::Add<&TextSetInt>("Engine.UI.Text::SetInt");
    InternalCalls::Add<&TextGetFloat>("Engine.UI.Text::GetFloat");
    InternalCalls::Add<&TextSetLineSpacing>("Engine.UI.Text::SetLineSpacing");
    InternalCalls::Add<&TextGetRichText>("Engine.UI.Text::GetRichText");
    InternalCalls::Add<&TextSetRichText>("Engine.UI.Text::SetRichText");

    InternalCalls::Add<&SpriteGetRect>("Engine.Sprite::GetRect");
    InternalCalls::Add<&SpriteGetPivot>("Engine.Sprite::GetPivot");
}

}

}
