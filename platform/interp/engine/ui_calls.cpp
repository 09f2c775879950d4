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

// The largest fontSize that TextSetInt takes: 1000 passes and 1001 is refused.
constexpr int kMaxFontSize = 1000;

// RectTransform

Result<void> RectGetVector(int64_t id, int32_t which, Vector2* out)
{
    *out = {};
    // The output is zeroed before the lookup, so when TRY returns early with the error the caller
    // holds (0, 0) and not stale data. The other getters in this file with an out pointer follow
    // the same order.
    auto* rect = TRY(Live<Engine::RectTransform>(id, "RectTransform"));
    // 0 is anchorMin, 1 anchorMax and 2 sizeDelta; any other number means the pivot. RectSetVector
    // uses the same numbers, so the two switches must change together.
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
    // Names for the error message, in the order of the case numbers below.
    static constexpr std::string_view names[] { "anchorMin", "anchorMax", "sizeDelta", "pivot" };
    // The clamp keeps the index inside the array: a which of 9 becomes 3, "pivot", the member that
    // the default case sets. The check stands before the switch, so a NaN or infinity is not
    // stored in any of the four.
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

// The rectangle is computed by rect() on each call. It has no setter of its own; scripts change it
// through the vectors above or through RectSetSize.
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
    // The 1 is the last allowed value, so 0 and 1 pass and 2 is an error. EnumValue is used in
    // this way throughout the file.
    auto which = TRY(EnumValue<Engine::RectTransform::Axis>(axis, 1, "axis"));
    // Reached only when the object, the size and the axis have all passed, so a refused call
    // changes nothing.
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
    // The object is looked up before the value is checked, so with a dead canvas and a bad value
    // the caller hears about the canvas.
    auto* canvas = TRY(Live<UI::Canvas>(id, "Canvas"));
    TRY(Finite(*value, "referenceResolution"));
    canvas->referenceResolution = *value;
    return {};
}

Result<float> CanvasGetFloat(int64_t id, int32_t which)
{
    auto* canvas = TRY(Live<UI::Canvas>(id, "Canvas"));
    // 0 is matchWidthOrHeight and any other number scaleFactor, the same as in CanvasSetFloat.
    return which == 0 ? canvas->matchWidthOrHeight : canvas->scaleFactor;
}

Result<void> CanvasSetFloat(int64_t id, int32_t which, float value)
{
    auto* canvas = TRY(Live<UI::Canvas>(id, "Canvas"));
    if (which == 0) {
        TRY(Finite(value, "matchWidthOrHeight"));
        // An out-of-range match is pulled in rather than refused: 1.5 is stored as 1 and -2 as 0.
        // The finite check has to come first, because clamp would hand a NaN back unchanged.
        canvas->matchWidthOrHeight = std::clamp(value, 0.f, 1.f);
    } else {
        // Zero and negative factors are errors, not clamped like the match above. Writing the test
        // as not above 0 also catches NaN.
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

// Any integer is taken, negative ones included, since the number serves only as an order.
Result<void> CanvasSetSortingOrder(int64_t id, int32_t value)
{
    TRY(Live<UI::Canvas>(id, "Canvas"))->sortingOrder = value;
    return {};
}

// The plain stored flag, which a script can also set; CanvasGetIsRoot below asks a method and has
// no setter.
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

// Works out the scale for a size given by the caller, which need not be that of the current
// screen.
Result<float> CanvasScaleFor(int64_t id, int32_t width, int32_t height)
{
    auto* canvas = TRY(Live<UI::Canvas>(id, "Canvas"));
    // Both sides must be at least 1, so the canvas does not have to scale for an empty screen.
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

// The colour is copied as a whole, so a later change to the script's own Color value needs another
// call.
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
    // A kept reference is read with Get() and turned into the managed object; the getters for
    // target graphics, rects and captions work the same way.
    return ProxyOf(TRY(Live<UI::Image>(id, "Image"))->sprite.Get());
}

Result<void> ImageSetSprite(int64_t id, int64_t sprite)
{
    auto* image = TRY(Live<UI::Image>(id, "Image"));
    // Stays null for id 0, which is how a script takes the sprite away. Any other id must name a
    // live sprite.
    Engine::Sprite* value = nullptr;
    if (sprite != 0)
        value = TRY(Live<Engine::Sprite>(sprite, "Sprite"));
    // Both lookups are done by now, so an error leaves the old sprite and its path untouched.
    image->sprite = Engine::Ref<Engine::Sprite>(value);
    // A sprite set from code no longer comes from the scene file's bundle.
    image->spriteBundle.clear();
    // Bundle and path are emptied together, since they describe one source.
    image->spritePath.clear();
    return {};
}

Result<int32_t> ImageGetInt(int64_t id, int32_t which)
{
    auto* image = TRY(Live<UI::Image>(id, "Image"));
    // 0 is the type, 1 the fill method and any other number the fill origin. The origin is kept as
    // a plain integer and needs no cast.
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
        // The value is compared with the two names rather than with a range, so the check holds
        // whatever numbers Simple and Filled have.
        if (value != int32_t(UI::Image::Type::Simple) && value != int32_t(UI::Image::Type::Filled))
            return Error::Managed("System.ArgumentOutOfRangeException", "type " + std::to_string(value) + " is neither Simple nor Filled");
        image->type = UI::Image::Type(value);
        break;
    case 1:
        // Accepts 0 and 1. TRY returns before the assignment when the value is outside, so the old
        // method stays.
        image->fillMethod = TRY(EnumValue<UI::Image::FillMethod>(value, 1, "fillMethod"));
        break;
    default:
        // The origin has no enum type here, so its two values are compared directly.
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
    // Needed before the clamp, which would let NaN through: both of its comparisons are false for
    // NaN.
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
    // The string parameter belongs to this call, so it is moved into the component rather than
    // copied.
    TRY(Live<UI::Text>(id, "Text"))->text = std::move(value);
    return {};
}

Result<std::string> TextGetFont(int64_t id)
{
    return TRY(Live<UI::Text>(id, "Text"))->font;
}

// Stores the font by name; whether such a font exists is not checked at this point.
Result<void> TextSetFont(int64_t id, std::string value)
{
    TRY(Live<UI::Text>(id, "Text"))->font = std::move(value);
    return {};
}

Result<int32_t> TextGetInt(int64_t id, int32_t which)
{
    auto* text = TRY(Live<UI::Text>(id, "Text"));
    // 0 is the size, 1 the style, 2 the alignment and 3 the horizontal overflow; any other number
    // is the vertical overflow. TextSetInt follows the same numbering.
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
        // The bounds are inclusive, so both 0 and 1000 are stored.
        text->fontSize = value;
        break;
    case 1:
        // Takes 0 to 3, so four styles.
        text->fontStyle = TRY(EnumValue<UI::FontStyle>(value, 3, "fontStyle"));
        break;
    case 2:
        // Takes 0 to 8, so nine anchors.
        text->alignment = TRY(EnumValue<UI::TextAnchor>(value, 8, "alignment"));
        break;
    case 3:
        text->horizontalOverflow = TRY(EnumValue<UI::HorizontalWrapMode>(value, 1, "horizontalOverflow"));
        break;
    default:
        // The default case, so every number from 4 up ends here, checked against the two wrap
        // modes 0 and 1.
        text->verticalOverflow = TRY(EnumValue<UI::VerticalWrapMode>(value, 1, "verticalOverflow"));
        break;
    }
    return {};
}

Result<float> TextGetFloat(int64_t id, int32_t which)
{
    auto* text = TRY(Live<UI::Text>(id, "Text"));
    // Line spacing is a stored field, while the preferred width and height are worked out by the
    // text when asked. That is why only the spacing has a setter, with a function of its own
    // instead of a which number.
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
    // Finite is the only demand: zero and negative spacing are stored as given.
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


// Selectable

Result<bool> SelectableGetBool(int64_t id, int32_t which)
{
    auto* selectable = TRY(Live<UI::Selectable>(id, "Selectable"));
    // 0 reads the stored flag that SelectableSetInteractable writes. Any other number asks
    // IsInteractable(), the component's own verdict, so the two need not agree.
    return which == 0 ? selectable->interactable : selectable->IsInteractable();
}

Result<void> SelectableSetInteractable(int64_t id, bool value)
{
    TRY(Live<UI::Selectable>(id, "Selectable"))->interactable = value;
    return {};
}

Result<MonoObject*> SelectableGetTarget(int64_t id)
{
    return ProxyOf(TRY(Live<UI::Selectable>(id, "Selectable"))->targetGraphic.Get());
}

// A reference argument: none for 0, else the live object of that kind.
template<typename T>
Result<T*> Optional(int64_t id, std::string_view kind)
{
    // Id 0 is a valid "none" and not an error. The cast gives the null the type T*, so it goes
    // into the Result as a value.
    if (id == 0)
        return static_cast<T*>(nullptr);
    // From here on the id must be live: a nonzero id of a destroyed object is reported as an
    // error, not treated as none.
    return Live<T>(id, kind);
}

Result<void> SelectableSetTarget(int64_t id, int64_t graphic)
{
    auto* selectable = TRY(Live<UI::Selectable>(id, "Selectable"));
    // Passing 0 clears the target. When the graphic's id is dead, TRY returns before the
    // assignment and the old target stays.
    selectable->targetGraphic = Engine::Ref<UI::Graphic>(TRY(Optional<UI::Graphic>(graphic, "Graphic")));
    return {};
}

Result<int32_t> SelectableGetTransition(int64_t id)
{
    return int32_t(TRY(Live<UI::Selectable>(id, "Selectable"))->transition);
}

Result<void> SelectableSetTransition(int64_t id, int32_t value)
{
    auto* selectable = TRY(Live<UI::Selectable>(id, "Selectable"));
    // Only the transitions numbered 0 and 1 are accepted.
    selectable->transition = TRY(EnumValue<UI::Selectable::Transition>(value, 1, "transition"));
    return {};
}

// All the colours are read in one block. To change one of them a script reads the block, edits it
// and hands it back through SelectableSetColors.
Result<void> SelectableGetColors(int64_t id, UI::Selectable::ColorBlock* out)
{
    *out = {};
    *out = TRY(Live<UI::Selectable>(id, "Selectable"))->colors;
    return {};
}

Result<void> SelectableSetColors(int64_t id, UI::Selectable::ColorBlock const* value)
{
    TRY(Live<UI::Selectable>(id, "Selectable"))->colors = *value;
    return {};
}

// Only requests the selection; what was selected before is dealt with by the UI code behind
// Select().
Result<void> SelectableSelect(int64_t id)
{
    TRY(Live<UI::Selectable>(id, "Selectable"))->Select();
    return {};
}

// Toggle, ToggleGroup

Result<bool> ToggleGetIsOn(int64_t id)
{
    return TRY(Live<UI::Toggle>(id, "Toggle"))->isOn();
}

Result<void> ToggleSetIsOn(int64_t id, bool value, bool notify)
{
    auto* toggle = TRY(Live<UI::Toggle>(id, "Toggle"));
    // With notify false the state changes without the toggle's listeners being told, which lets a
    // script set up a screen without setting off its own handlers.
    if (notify)
        toggle->SetIsOn(value);
    else
        toggle->SetIsOnWithoutNotify(value);
    return {};
}

Result<MonoObject*> ToggleGetGroup(int64_t id)
{
    // The group is reached through group() and SetGroup() and is not a public field like graphic,
    // so a change has to go through the toggle.
    return ProxyOf(TRY(Live<UI::Toggle>(id, "Toggle"))->group());
}

Result<void> ToggleSetGroup(int64_t id, int64_t group)
{
    auto* toggle = TRY(Live<UI::Toggle>(id, "Toggle"));
    // A group id of 0 hands SetGroup a null, which leaves the toggle with no group.
    toggle->SetGroup(TRY(Optional<UI::ToggleGroup>(group, "ToggleGroup")));
    return {};
}

Result<MonoObject*> ToggleGetGraphic(int64_t id)
{
    return ProxyOf(TRY(Live<UI::Toggle>(id, "Toggle"))->graphic.Get());
}

Result<void> ToggleSetGraphic(int64_t id, int64_t graphic)
{
    auto* toggle = TRY(Live<UI::Toggle>(id, "Toggle"));
    // The new graphic is in place before the state is applied again below; in the other order the
    // old one would be updated.
    toggle->graphic = Engine::Ref<UI::Graphic>(TRY(Optional<UI::Graphic>(graphic, "Graphic")));
    // Shows or hides the new check mark for the current state.
    toggle->SetIsOnWithoutNotify(toggle->isOn());
    return {};
}

Result<bool> GroupGetAllowSwitchOff(int64_t id)
{
    return TRY(Live<UI::ToggleGroup>(id, "ToggleGroup"))->allowSwitchOff;
}

Result<void> GroupSetAllowSwitchOff(int64_t id, bool value)
{
    // Changes just the rule; no toggle is switched by this call.
    TRY(Live<UI::ToggleGroup>(id, "ToggleGroup"))->allowSwitchOff = value;
    return {};
}

Result<MonoObject*> GroupGetActive(int64_t id, int32_t index)
{
    // The list is fetched anew on every call, so indexes can shift if a toggle changes between two
    // calls.
    auto active = TRY(Live<UI::ToggleGroup>(id, "ToggleGroup"))->ActiveToggles();
    // An index past the end gives null and not an error. With two toggles on, 0 and 1 return a
    // toggle and 2 returns null, so a caller can count up until it gets null.
    return index >= 0 && size_t(index) < active.size() ? ProxyOf(active[size_t(index)]) : nullptr;
}

Result<void> GroupSetAllOff(int64_t id)
{
    // Leaves it to the group to switch its toggles off, rather than looping over them here.
    TRY(Live<UI::ToggleGroup>(id, "ToggleGroup"))->SetAllTogglesOff();
    return {};
}

Result<void> GroupNotifyOn(int64_t id, int64_t toggle)
{
    auto* group = TRY(Live<UI::ToggleGroup>(id, "ToggleGroup"));
    // Both objects are looked up before they are compared, so a dead toggle is reported as missing
    // and not as belonging to another group.
    auto* on = TRY(Live<UI::Toggle>(toggle, "Toggle"));
    // Membership is checked from the toggle's side. The message prefers the name of the game
    // object and falls back to the toggle's own name when it has none.
    if (on->group() != group)
        return Error::Managed("System.ArgumentException", "the toggle " + (on->gameObject() ? on->gameObject()->name : on->name) + " is not in this group");
    group->NotifyToggleOn(*on);
    return {};
}

// Slider

Result<MonoObject*> SliderGetRect(int64_t id, int32_t which)
{
    auto* slider = TRY(Live<UI::Slider>(id, "Slider"));
    // 0 is the fill rect and any other number the handle rect.
    return ProxyOf(which == 0 ? slider->fillRect.Get() : slider->handleRect.Get());
}

Result<void> SliderSetRect(int64_t id, int32_t which, int64_t rect)
{
    auto* slider = TRY(Live<UI::Slider>(id, "Slider"));
    // The id is resolved before either member is touched, so a dead rect changes nothing; 0 gives
    // an empty reference that detaches the part.
    Engine::Ref<Engine::RectTransform> value(TRY(Optional<Engine::RectTransform>(rect, "RectTransform")));
    (which == 0 ? slider->fillRect : slider->handleRect) = value;
    // Setting the value to itself lets the slider bring the new rect in line with it. The value
    // has not changed, so the form without notice is used.
    slider->SetValueWithoutNotify(slider->value());
    return {};
}

Result<float> SliderGetFloat(int64_t id, int32_t which)
{
    auto* slider = TRY(Live<UI::Slider>(id, "Slider"));
    // 0, 1 and 2 read the two limits and the value; any other number reads the value as a share of
    // the range, which the slider computes.
    switch (which) {
    case 0:
        return slider->minValue;
    case 1:
        return slider->maxValue;
    case 2:
        return slider->value();
    default:
        return slider->normalizedValue();
    }
}

Result<void> SliderSetFloat(int64_t id, int32_t which, float value, bool notify)
{
    auto* slider = TRY(Live<UI::Slider>(id, "Slider"));
    // In the order of the case numbers below; the clamp on the next line keeps a larger which on
    // the last name.
    static constexpr std::string_view names[] { "minValue", "maxValue", "value", "normalizedValue" };
    TRY(Finite(value, names[std::clamp(which, 0, 3)]));
    switch (which) {
    // Both limits share one branch. With a range of 0 to 10 and the value 8, setting the maximum
    // to 5 leaves 8 outside, so the value is set again; it may really change, hence the notifying
    // SetValue.
    case 0:
    case 1:
        (which == 0 ? slider->minValue : slider->maxValue) = value;
        // The value stays inside the new range.
        slider->SetValue(slider->value());
        break;
    case 2:
        // The notify flag counts for the value alone; the limits and the normalized value ignore
        // it.
        if (notify)
            slider->SetValue(value);
        else
            slider->SetValueWithoutNotify(value);
        break;
    default:
        // The slider turns the share into a value itself, so the current limits are applied there.
        slider->SetNormalizedValue(value);
        break;
    }
    return {};
}

Result<int32_t> SliderGetDirection(int64_t id)
{
    return int32_t(TRY(Live<UI::Slider>(id, "Slider"))->direction);
}

Result<void> SliderSetDirection(int64_t id, int32_t value)
{
    auto* slider = TRY(Live<UI::Slider>(id, "Slider"));
    // Four directions, 0 to 3.
    slider->direction = TRY(EnumValue<UI::Slider::Direction>(value, 3, "direction"));
    // Applies the unchanged value once more, so that the fill and the handle follow the new
    // direction without telling the listeners.
    slider->SetValueWithoutNotify(slider->value());
    return {};
}

Result<bool> SliderGetWholeNumbers(int64_t id)
{
    return TRY(Live<UI::Slider>(id, "Slider"))->wholeNumbers;
}

Result<void> SliderSetWholeNumbers(int64_t id, bool value)
{
    auto* slider = TRY(Live<UI::Slider>(id, "Slider"));
    slider->wholeNumbers = value;
    // The current value may be a fraction, such as 2.6, when whole numbers are switched on. It
    // goes through SetValue, the notifying form, because this step can change it.
    slider->SetValue(slider->value());
    return {};
}

// Dropdown

constexpr size_t kMaxDropdownOptions = 10000;

Result<MonoObject*> DropdownGetCaption(int64_t id)
{
    return ProxyOf(TRY(Live<UI::Dropdown>(id, "Dropdown"))->captionText.Get());
}

Result<void> DropdownSetCaption(int64_t id, int64_t text)
{
    auto* dropdown = TRY(Live<UI::Dropdown>(id, "Dropdown"));
    dropdown->captionText = Engine::Ref<UI::Text>(TRY(Optional<UI::Text>(text, "Text")));
    // A new caption text does not show the current choice yet, so the dropdown is asked to write
    // it again.
    dropdown->RefreshShownValue();
    return {};
}

Result<int32_t> DropdownOptionCount(int64_t id)
{
    // The cast to a 32-bit number loses nothing for lists built through DropdownAddOption, which
    // stops at kMaxDropdownOptions.
    return int32_t(TRY(Live<UI::Dropdown>(id, "Dropdown"))->options.size());
}

// The lookup shared by the two option getters below. The pointer leads into the options vector, so
// it is good only until options are added or cleared and must be used at once, as both callers do.
Result<UI::Dropdown::OptionData const*> DropdownOption(int64_t id, int32_t index)
{
    auto* dropdown = TRY(Live<UI::Dropdown>(id, "Dropdown"));
    // With three options, 0 to 2 pass, while 3 and -1 give the error.
    if (index < 0 || size_t(index) >= dropdown->options.size())
        return Error::Managed("System.ArgumentOutOfRangeException", "option " + std::to_string(index) + " is out of range");
    return &dropdown->options[size_t(index)];
}

Result<std::string> DropdownOptionText(int64_t id, int32_t index)
{
    // TRY passes on either error of DropdownOption: the dead dropdown or the bad index.
    return TRY(DropdownOption(id, index))->text;
}

Result<MonoObject*> DropdownOptionImage(int64_t id, int32_t index)
{
    return ProxyOf(TRY(DropdownOption(id, index))->image.Get());
}

Result<void> DropdownAddOption(int64_t id, std::string text, int64_t image)
{
    auto* dropdown = TRY(Live<UI::Dropdown>(id, "Dropdown"));
    // The picture is optional: 0 adds an option with text alone.
    auto* sprite = TRY(Optional<Engine::Sprite>(image, "Sprite"));
    // The test is made before the push: a list of 9999 takes one more and a list of 10000 is
    // refused.
    if (dropdown->options.size() >= kMaxDropdownOptions)
        return Error::Managed("System.InvalidOperationException", "a dropdown holds at most " + std::to_string(kMaxDropdownOptions) + " options");
    // Only the list grows. The shown caption is not refreshed, so a script adding many options can
    // ask for that once at the end, through DropdownAct with 0.
    dropdown->options.push_back({ std::move(text), Engine::Ref<Engine::Sprite>(sprite) });
    return {};
}

Result<void> DropdownClearOptions(int64_t id)
{
    auto* dropdown = TRY(Live<UI::Dropdown>(id, "Dropdown"));
    dropdown->options.clear();
    // With the list empty the old index would point at nothing, so the value goes back to 0.
    // Listeners are not told, and the refresh that follows has to come last to show the emptied
    // state.
    dropdown->SetValueWithoutNotify(0);
    dropdown->RefreshShownValue();
    return {};
}

Result<int32_t> DropdownGetValue(int64_t id)
{
    return TRY(Live<UI::Dropdown>(id, "Dropdown"))->value();
}

Result<void> DropdownSetValue(int64_t id, int32_t value, bool notify)
{
    auto* dropdown = TRY(Live<UI::Dropdown>(id, "Dropdown"));
    // The index is passed on as given, so how one outside the list is treated is up to the
    // dropdown.
    if (notify)
        dropdown->SetValue(value);
    else
        dropdown->SetValueWithoutNotify(value);
    return {};
}

// Three actions without arguments share this call: 0 refreshes the caption, 1 opens the list and
// any other number closes it.
Result<void> DropdownAct(int64_t id, int32_t what)
{
    auto* dropdown = TRY(Live<UI::Dropdown>(id, "Dropdown"));
    if (what == 0)
        dropdown->RefreshShownValue();
    else if (what == 1)
        dropdown->Show();
    else
        dropdown->Hide();
    return {};
}

Result<bool> DropdownGetExpanded(int64_t id)
{
    return TRY(Live<UI::Dropdown>(id, "Dropdown"))->expanded();
}

// InputField

constexpr size_t kMaxFieldText = 1 << 20;

Result<std::string> FieldGetText(int64_t id)
{
    return TRY(Live<UI::InputField>(id, "InputField"))->text();
}

Result<void> FieldSetText(int64_t id, std::string value, bool notify)
{
    auto* field = TRY(Live<UI::InputField>(id, "InputField"));
    // The limit is 1 << 20, or 1,048,576, and size() counts bytes, so text beyond ASCII reaches it
    // with fewer characters. Longer text is refused whole, not cut.
    if (value.size() > kMaxFieldText)
        return Error::Managed("System.ArgumentOutOfRangeException", "an input field holds at most " + std::to_string(kMaxFieldText) + " bytes of text");
    // The string is moved in either branch, so value must not be used after this.
    if (notify)
        field->SetText(std::move(value));
    else
        field->SetTextWithoutNotify(std::move(value));
    return {};
}

Result<MonoObject*> FieldGetPart(int64_t id, int32_t which)
{
    auto* field = TRY(Live<UI::InputField>(id, "InputField"));
    // The text component is cast to its base Graphic so that both parts have one type and a single
    // ProxyOf call serves them.
    return ProxyOf(which == 0 ? static_cast<UI::Graphic*>(field->textComponent.Get()) : field->placeholder.Get());
}

Result<void> FieldSetPart(int64_t id, int32_t which, int64_t graphic)
{
    auto* field = TRY(Live<UI::InputField>(id, "InputField"));
    // Part 0 must be a Text, while the placeholder may be any Graphic. An id of 0 clears the part.
    if (which == 0)
        field->textComponent = Engine::Ref<UI::Text>(TRY(Optional<UI::Text>(graphic, "Text")));
    else
        field->placeholder = Engine::Ref<UI::Graphic>(TRY(Optional<UI::Graphic>(graphic, "Graphic")));
    // Writes the field's own text again so that the newly given part shows it, without reporting a
    // change to listeners.
    field->SetTextWithoutNotify(field->text());
    return {};
}

Result<int32_t> FieldGetInt(int64_t id, int32_t which)
{
    auto* field = TRY(Live<UI::InputField>(id, "InputField"));
    // 0 is the character limit, 1 the line type and any other number the caret position. The caret
    // can only be read: FieldSetInt has no branch for it.
    switch (which) {
    case 0:
        return field->characterLimit;
    case 1:
        return int32_t(field->lineType);
    default:
        return field->caretPosition();
    }
}

Result<void> FieldSetInt(int64_t id, int32_t which, int32_t value)
{
    auto* field = TRY(Live<UI::InputField>(id, "InputField"));
    // Two settings only: 0 is the limit and any other number the line type, which accepts 0 to 2.
    if (which == 0) {
        // 0 itself is accepted and stored.
        if (value < 0)
            return Error::Managed("System.ArgumentOutOfRangeException", "characterLimit must not be negative");
        field->characterLimit = value;
        // The text is cut to the new limit.
        field->SetText(field->text());
    } else {
        field->lineType = TRY(EnumValue<UI::InputField::LineType>(value, 2, "lineType"));
    }
    return {};
}

Result<bool> FieldGetBool(int64_t id, int32_t which)
{
    auto* field = TRY(Live<UI::InputField>(id, "InputField"));
    // 0 reads the read-only flag. Any other number tells whether the field has the focus, which is
    // changed through FieldSetFocus and not through a flag.
    return which == 0 ? field->readOnly : field->isFocused();
}

Result<void> FieldSetReadOnly(int64_t id, bool value)
{
    TRY(Live<UI::InputField>(id, "InputField"))->readOnly = value;
    return {};
}

Result<void> FieldSetFocus(int64_t id, bool focused)
{
    // Focus is taken and given up through the field's own methods, so that it can do the work that
    // goes with each.
    auto* field = TRY(Live<UI::InputField>(id, "InputField"));
    if (focused)
        field->ActivateInputField();
    else
        field->DeactivateInputField();
    return {};
}

// ScrollRect

Result<MonoObject*> ScrollGetRect(int64_t id, int32_t which)
{
    auto* scroll = TRY(Live<UI::ScrollRect>(id, "ScrollRect"));
    // 0 is the content that moves and any other number the viewport.
    return ProxyOf(which == 0 ? scroll->content.Get() : scroll->viewport.Get());
}

Result<void> ScrollSetRect(int64_t id, int32_t which, int64_t rect)
{
    // The rect's id on the next line may be 0 to detach it; with a dead id TRY returns before the
    // assignment and the old rect stays.
    auto* scroll = TRY(Live<UI::ScrollRect>(id, "ScrollRect"));
    (which == 0 ? scroll->content : scroll->viewport) = Engine::Ref<Engine::RectTransform>(TRY(Optional<Engine::RectTransform>(rect, "RectTransform")));
    return {};
}

Result<bool> ScrollGetAxis(int64_t id, int32_t which)
{
    auto* scroll = TRY(Live<UI::ScrollRect>(id, "ScrollRect"));
    return which == 0 ? scroll->horizontal : scroll->vertical;
}

Result<void> ScrollSetAxis(int64_t id, int32_t which, bool value)
{
    // A which of 0 switches horizontal scrolling and any other number vertical scrolling, matching
    // ScrollGetAxis.
    auto* scroll = TRY(Live<UI::ScrollRect>(id, "ScrollRect"));
    (which == 0 ? scroll->horizontal : scroll->vertical) = value;
    return {};
}

Result<int32_t> ScrollGetMovement(int64_t id)
{
    return int32_t(TRY(Live<UI::ScrollRect>(id, "ScrollRect"))->movementType);
}

Result<void> ScrollSetMovement(int64_t id, int32_t value)
{
    auto* scroll = TRY(Live<UI::ScrollRect>(id, "ScrollRect"));
    // Three movement types, 0 to 2.
    scroll->movementType = TRY(EnumValue<UI::ScrollRect::MovementType>(value, 2, "movementType"));
    return {};
}

Result<float> ScrollGetSensitivity(int64_t id)
{
    return TRY(Live<UI::ScrollRect>(id, "ScrollRect"))->scrollSensitivity;
}

Result<void> ScrollSetSensitivity(int64_t id, float value)
{
    auto* scroll = TRY(Live<UI::ScrollRect>(id, "ScrollRect"));
    // Negative numbers pass; only NaN and infinity are refused.
    TRY(Finite(value, "scrollSensitivity"));
    scroll->scrollSensitivity = value;
    return {};
}

Result<void> ScrollGetPosition(int64_t id, Vector2* out)
{
    *out = {};
    *out = TRY(Live<UI::ScrollRect>(id, "ScrollRect"))->normalizedPosition();
    return {};
}

Result<void> ScrollSetPosition(int64_t id, Vector2 const* value)
{
    auto* scroll = TRY(Live<UI::ScrollRect>(id, "ScrollRect"));
    // The components are not clamped to 0 to 1 at this point; a finite value goes to the scroll
    // rect as it is.
    TRY(Finite(*value, "normalizedPosition"));
    scroll->SetNormalizedPosition(*value);
    return {};
}

// EventTrigger

// Entries beyond this many are a script adding them in a loop by mistake.
constexpr size_t kMaxTriggerEntries = 1000;

// Together with TriggerEntryKind this lets a script walk the entries by index.
Result<int32_t> TriggerEntryCount(int64_t id)
{
    return int32_t(TRY(Live<UI::EventTrigger>(id, "EventTrigger"))->triggers.size());
}

Result<int32_t> TriggerEntryKind(int64_t id, int32_t index)
{
    auto* trigger = TRY(Live<UI::EventTrigger>(id, "EventTrigger"));
    // The same bounds rule as in DropdownOption, checked before the entry is read.
    if (index < 0 || size_t(index) >= trigger->triggers.size())
        return Error::Managed("System.ArgumentOutOfRangeException", "entry " + std::to_string(index) + " is out of range");
    return int32_t(trigger->triggers[size_t(index)].eventID);
}

Result<int32_t> TriggerAddEntry(int64_t id, int32_t eventID)
{
    auto* trigger = TRY(Live<UI::EventTrigger>(id, "EventTrigger"));
    // The count less one is the last valid kind, so a kind added to the engine's enum is accepted
    // here as soon as the count includes it.
    auto type = TRY(EnumValue<UI::EventTriggerType>(eventID, UI::kEventTriggerTypeCount - 1, "eventID"));
    if (trigger->triggers.size() >= kMaxTriggerEntries)
        return Error::Managed("System.InvalidOperationException", "an event trigger holds at most " + std::to_string(kMaxTriggerEntries) + " entries");
    trigger->AddEntry(type);
    // AddEntry appends, so the new entry is the last: with three entries before, the size is now 4
    // and 3 is returned. The caller can use it as the entry's index.
    return int32_t(trigger->triggers.size() - 1);
}

// ContentSizeFitter

Result<int32_t> FitterGetFit(int64_t id, int32_t axis)
{
    // Axis 0 is horizontal and any other number vertical.
    auto* fitter = TRY(Live<UI::ContentSizeFitter>(id, "ContentSizeFitter"));
    return int32_t(axis == 0 ? fitter->horizontalFit : fitter->verticalFit);
}

Result<void> FitterSetFit(int64_t id, int32_t axis, int32_t value)
{
    // The mode, 0 to 2, is checked as part of the assignment on the next line; a bad one returns
    // before either axis changes.
    auto* fitter = TRY(Live<UI::ContentSizeFitter>(id, "ContentSizeFitter"));
    (axis == 0 ? fitter->horizontalFit : fitter->verticalFit) = TRY(EnumValue<UI::ContentSizeFitter::FitMode>(value, 2, "fit"));
    return {};
}

Result<void> FitterSetLayout(int64_t id)
{
    // Asks for the layout at once. FitterSetFit does not do this itself.
    TRY(Live<UI::ContentSizeFitter>(id, "ContentSizeFitter"))->SetLayout();
    return {};
}

// Sprite

Result<void> SpriteGetRect(int64_t id, Rect* out)
{
    *out = {};
    // The sprite keeps its rectangle as four separate numbers, so they are put together here in
    // the order x, y, width, height.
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

// Gives the engine's own UI class for an object that may be of a type derived from it. The first
// cast that succeeds decides, so a new control has to be placed above every class it derives from.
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
    // Has to stay below the controls above: an object of a control built on Selectable passes this
    // cast too and would get the more general name.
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
    // The catch-all for other UI components, with the name written out instead of taken from a
    // TypeName() call. Placed any higher, it would hide the classes derived from it.
    if (dynamic_cast<UI::UIBehaviour const*>(&object))
        return "Engine.UI.UIBehaviour";
    // An empty view tells the caller that the object matches none of these UI classes.
    return {};
}

}

namespace Internal {

// Binds the functions above by managed class and method name. Several names differ from the C++
// ones, such as GetPart or Act, so search for the string when following a managed call.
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

    InternalCalls::Add<&SelectableGetBool>("Engine.UI.Selectable::GetBool");
    InternalCalls::Add<&SelectableSetInteractable>("Engine.UI.Selectable::SetInteractable");
    InternalCalls::Add<&SelectableGetTarget>("Engine.UI.Selectable::GetTargetGraphic");
    InternalCalls::Add<&SelectableSetTarget>("Engine.UI.Selectable::SetTargetGraphic");
    InternalCalls::Add<&SelectableGetTransition>("Engine.UI.Selectable::GetTransition");
    InternalCalls::Add<&SelectableSetTransition>("Engine.UI.Selectable::SetTransition");
    InternalCalls::Add<&SelectableGetColors>("Engine.UI.Selectable::GetColors");
    InternalCalls::Add<&SelectableSetColors>("Engine.UI.Selectable::SetColors");
    InternalCalls::Add<&SelectableSelect>("Engine.UI.Selectable::SelectNative");

    InternalCalls::Add<&ToggleGetIsOn>("Engine.UI.Toggle::GetIsOn");
    InternalCalls::Add<&ToggleSetIsOn>("Engine.UI.Toggle::SetIsOnNative");
    InternalCalls::Add<&ToggleGetGroup>("Engine.UI.Toggle::GetGroup");
    InternalCalls::Add<&ToggleSetGroup>("Engine.UI.Toggle::SetGroup");
    InternalCalls::Add<&ToggleGetGraphic>("Engine.UI.Toggle::GetGraphic");
    InternalCalls::Add<&ToggleSetGraphic>("Engine.UI.Toggle::SetGraphic");
    InternalCalls::Add<&GroupGetAllowSwitchOff>("Engine.UI.ToggleGroup::GetAllowSwitchOff");
    InternalCalls::Add<&GroupSetAllowSwitchOff>("Engine.UI.ToggleGroup::SetAllowSwitchOff");
    InternalCalls::Add<&GroupGetActive>("Engine.UI.ToggleGroup::GetActiveToggle");
    InternalCalls::Add<&GroupSetAllOff>("Engine.UI.ToggleGroup::SetAllTogglesOffNative");
    InternalCalls::Add<&GroupNotifyOn>("Engine.UI.ToggleGroup::NotifyToggleOnNative");

    InternalCalls::Add<&SliderGetRect>("Engine.UI.Slider::GetRect");
    InternalCalls::Add<&SliderSetRect>("Engine.UI.Slider::SetRect");
    InternalCalls::Add<&SliderGetFloat>("Engine.UI.Slider::GetFloat");
    InternalCalls::Add<&SliderSetFloat>("Engine.UI.Slider::SetFloat");
    InternalCalls::Add<&SliderGetDirection>("Engine.UI.Slider::GetDirection");
    InternalCalls::Add<&SliderSetDirection>("Engine.UI.Slider::SetDirection");
    InternalCalls::Add<&SliderGetWholeNumbers>("Engine.UI.Slider::GetWholeNumbers");
    InternalCalls::Add<&SliderSetWholeNumbers>("Engine.UI.Slider::SetWholeNumbers");

    InternalCalls::Add<&DropdownGetCaption>("Engine.UI.Dropdown::GetCaptionText");
    InternalCalls::Add<&DropdownSetCaption>("Engine.UI.Dropdown::SetCaptionText");
    InternalCalls::Add<&DropdownOptionCount>("Engine.UI.Dropdown::GetOptionCount");
    InternalCalls::Add<&DropdownOptionText>("Engine.UI.Dropdown::GetOptionText");
    InternalCalls::Add<&DropdownOptionImage>("Engine.UI.Dropdown::GetOptionImage");
    InternalCalls::Add<&DropdownAddOption>("Engine.UI.Dropdown::AddOption");
    InternalCalls::Add<&DropdownClearOptions>("Engine.UI.Dropdown::ClearOptionsNative");
    InternalCalls::Add<&DropdownGetValue>("Engine.UI.Dropdown::GetValue");
    InternalCalls::Add<&DropdownSetValue>("Engine.UI.Dropdown::SetValueNative");
    InternalCalls::Add<&DropdownAct>("Engine.UI.Dropdown::Act");
    InternalCalls::Add<&DropdownGetExpanded>("Engine.UI.Dropdown::GetExpanded");

    InternalCalls::Add<&FieldGetText>("Engine.UI.InputField::GetText");
    InternalCalls::Add<&FieldSetText>("Engine.UI.InputField::SetTextNative");
    InternalCalls::Add<&FieldGetPart>("Engine.UI.InputField::GetPart");
    InternalCalls::Add<&FieldSetPart>("Engine.UI.InputField::SetPart");
    InternalCalls::Add<&FieldGetInt>("Engine.UI.InputField::GetInt");
    InternalCalls::Add<&FieldSetInt>("Engine.UI.InputField::SetInt");
    InternalCalls::Add<&FieldGetBool>("Engine.UI.InputField::GetBool");
    InternalCalls::Add<&FieldSetReadOnly>("Engine.UI.InputField::SetReadOnly");
    InternalCalls::Add<&FieldSetFocus>("Engine.UI.InputField::SetFocus");

    InternalCalls::Add<&ScrollGetRect>("Engine.UI.ScrollRect::GetRect");
    InternalCalls::Add<&ScrollSetRect>("Engine.UI.ScrollRect::SetRect");
    InternalCalls::Add<&ScrollGetAxis>("Engine.UI.ScrollRect::GetAxis");
    InternalCalls::Add<&ScrollSetAxis>("Engine.UI.ScrollRect::SetAxis");
    InternalCalls::Add<&ScrollGetMovement>("Engine.UI.ScrollRect::GetMovementType");
    InternalCalls::Add<&ScrollSetMovement>("Engine.UI.ScrollRect::SetMovementType");
    InternalCalls::Add<&ScrollGetSensitivity>("Engine.UI.ScrollRect::GetSensitivity");
    InternalCalls::Add<&ScrollSetSensitivity>("Engine.UI.ScrollRect::SetSensitivity");
    InternalCalls::Add<&ScrollGetPosition>("Engine.UI.ScrollRect::GetNormalizedPosition");
    InternalCalls::Add<&ScrollSetPosition>("Engine.UI.ScrollRect::SetNormalizedPosition");

    InternalCalls::Add<&TriggerEntryCount>("Engine.UI.EventTrigger::GetEntryCount");
    InternalCalls::Add<&TriggerEntryKind>("Engine.UI.EventTrigger::GetEntryKind");
    InternalCalls::Add<&TriggerAddEntry>("Engine.UI.EventTrigger::AddEntryNative");

    InternalCalls::Add<&FitterGetFit>("Engine.UI.ContentSizeFitter::GetFit");
    InternalCalls::Add<&FitterSetFit>("Engine.UI.ContentSizeFitter::SetFit");
    InternalCalls::Add<&FitterSetLayout>("Engine.UI.ContentSizeFitter::SetLayoutNative");

    InternalCalls::Add<&SpriteGetRect>("Engine.Sprite::GetRect");
    InternalCalls::Add<&SpriteGetPivot>("Engine.Sprite::GetPivot");

    // The UI event calls are registered by a function of their own; calling it here means that one
    // call to RegisterUICalls covers both.
    RegisterUIEventCalls();
}

}

}
