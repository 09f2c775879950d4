/*
 * Shows a dropdown's options as a list built from ordinary scene objects and takes that list down
 * again. Show puts a click-catching blocker under the outermost enabled canvas and the list under
 * the dropdown itself; the item and blocker components refer back to the dropdown and call Hide or
 * SetValue on it. Every change of value goes through Set, which clamps it, updates the caption and
 * then raises the event. The reference to the list is also the open or closed state, so closing
 * must clear it.
 */
#include "platform/engine/ui/dropdown.h"

#include "platform/engine/objects/scene_object.h"
#include "platform/engine/ui/canvas.h"
#include "platform/engine/ui/image.h"
#include "platform/engine/ui/text.h"

#include <algorithm>

namespace Engine::UI {

namespace {

// An item of an open list: a click chooses its option.
class DropdownItem final : public UIBehaviour {
public:
    std::string_view TypeName() const override { return "Engine.UI.DropdownItem"; }
    Ref<Dropdown> owner;
    int index = 0;
    Ref<Image> background;
    Color normal, highlighted;

    EventMask HandledEvents() const override
    {
        using T = EventTriggerType;
        return MaskOf(T::PointerClick) | MaskOf(T::Submit) | MaskOf(T::PointerEnter) | MaskOf(T::PointerExit);
    }
    void OnUIEvent(EventTriggerType type, BaseEventData&) override
    {
        using T = EventTriggerType;
        // For the item already chosen, normal equals the selected colour, so it keeps its mark
        // when the pointer leaves.
        if (auto* image = background.Get(); image && (type == T::PointerEnter || type == T::PointerExit))
            image->color = type == T::PointerEnter ? highlighted : normal;
        if (type != T::PointerClick && type != T::Submit)
            return;
        if (auto* dropdown = owner.Get()) {
            // Closed before the value is set, so listeners of onValueChanged find the dropdown
            // closed and can open it again.
            dropdown->Hide();
            dropdown->SetValue(index);
        }
    }
};

// Covers the screen behind an open list; a click on it closes the list.
class DropdownBlocker final : public UIBehaviour {
public:
    std::string_view TypeName() const override { return "Engine.UI.DropdownBlocker"; }
    Ref<Dropdown> owner;
    EventMask HandledEvents() const override { return MaskOf(EventTriggerType::PointerClick); }
    // The type needs no test, as only PointerClick is declared. Any button closes the list, while
    // opening it by pointer takes the left one.
    void OnUIEvent(EventTriggerType, BaseEventData&) override
    {
        if (auto* dropdown = owner.Get())
            dropdown->Hide();
    }
};

RectTransform* Stretch(SceneObject* object)
{
    auto* rt = object->rectTransform();
    rt->anchorMin = { 0, 0 };
    rt->anchorMax = { 1, 1 };
    rt->sizeDelta = { 0, 0 };
    rt->anchoredPosition = { 0, 0 };
    return rt;
}

// Deactivating takes the object out of drawing and hit tests at once, whenever the destruction
// takes effect. Clearing the reference is what makes expanded() false; an empty reference is
// accepted, so Hide can be called at any time.
void Close(Ref<SceneObject>& ref)
{
    if (auto* object = ref.Get()) {
        object->SetActive(false);
        Object::Destroy(object);
    }
    ref = nullptr;
}

}

void Dropdown::SetValue(int value) { Set(value, true); }
void Dropdown::SetValueWithoutNotify(int value) { Set(value, false); }

void Dropdown::Set(int value, bool notify)
{
    // With three options, 5 becomes 2 and -1 becomes 0. The empty case is separate because clamp
    // must not be given an upper bound of -1 below its lower bound of 0.
    value = options.empty() ? 0 : std::clamp(value, 0, int(options.size()) - 1);
    bool changed = value != _value;
    _value = value;
    // Refreshed even when the index is unchanged, since the option's text may differ, and before
    // the event, so listeners see the new caption.
    RefreshShownValue();
    if (changed && notify)
        onValueChanged.Invoke(value);
}

void Dropdown::RefreshShownValue()
{
    if (auto* caption = captionText.Get())
        caption->text = _value >= 0 && _value < int(options.size()) ? options[size_t(_value)].text : "";
}

bool Dropdown::expanded() const { return bool(_list); }

void Dropdown::Show()
{
    if (expanded() || !IsInteractable() || options.empty())
        return;
    Canvas* root = nullptr;
    // Does not stop at the first match: the last enabled canvas found on the way up is the
    // outermost, so the blocker covers all of it and not just a nested panel.
    for (Transform* t = transform(); t; t = t->parent())
        if (auto* canvas = t->gameObject()->GetComponent<Canvas>(); canvas && canvas->enabled())
            root = canvas;
    if (!root)
        return;
    auto* self = gameObject()->rectTransform();
    // An unset itemHeight takes the dropdown's own height, say 40; 30 is used when there is no
    // rectangle or its height is not positive.
    float height = itemHeight > 0 ? itemHeight : (self ? self->rect().height : 30);
    if (height <= 0)
        height = 30;

    auto* blocker = SceneObject::Create("Blocker", root->transform(), TransformKind::Rect);
    Stretch(blocker);
    auto* blockerCanvas = blocker->AddComponent<Canvas>();
    blockerCanvas->overrideSorting = true;
    // One below the list's 30000, so the list's items stay clickable while everything behind them
    // is covered.
    blockerCanvas->sortingOrder = 29999;
    // Hit tests look for graphics, so the blocker needs an image even though its alpha is zero.
    blocker->AddComponent<Image>()->color = { 0, 0, 0, 0 };
    blocker->AddComponent<DropdownBlocker>()->owner = this;
    _blocker = blocker;

    auto* list = SceneObject::Create("Dropdown List", transform(), TransformKind::Rect);
    auto* listRect = list->rectTransform();
    // Anchored to the dropdown's bottom edge with the pivot at its own top, the list hangs below
    // at the same width. Three options of height 30 make it 90 high.
    listRect->anchorMin = { 0, 0 };
    listRect->anchorMax = { 1, 0 };
    listRect->pivot = { 0.5f, 1 };
    listRect->anchoredPosition = { 0, 0 };
    listRect->sizeDelta = { 0, height * float(options.size()) };
    auto* listCanvas = list->AddComponent<Canvas>();
    listCanvas->overrideSorting = true;
    listCanvas->sortingOrder = 30000;
    list->AddComponent<Image>()->color = listColor;
    auto* content = SceneObject::Create("Content", list->transform(), TransformKind::Rect);
    Stretch(content);
    _list = list;

    auto* caption = captionText.Get();
    for (size_t i = 0; i < options.size(); ++i) {
        auto* item = SceneObject::Create("Item " + std::to_string(i) + ": " + options[i].text, content->transform(), TransformKind::Rect);
        auto* rt = item->rectTransform();
        rt->anchorMin = { 0, 1 };
        rt->anchorMax = { 1, 1 };
        rt->pivot = { 0.5f, 1 };
        rt->sizeDelta = { 0, height };
        // Items stack downwards from the top: at height 30, item 2 starts at -60.
        rt->anchoredPosition = { 0, -height * float(i) };
        auto* background = item->AddComponent<Image>();
        bool chosen = int(i) == _value;
        background->color = chosen ? itemSelectedColor : itemColor;
        auto* behaviour = item->AddComponent<DropdownItem>();
        behaviour->owner = this;
        behaviour->index = int(i);
        behaviour->background = background;
        behaviour->normal = background->color;
        behaviour->highlighted = itemSelectedColor;
        auto* label = SceneObject::Create("Item Label", item->transform(), TransformKind::Rect);
        Stretch(label)->sizeDelta = { -16, 0 };
        auto* text = label->AddComponent<Text>();
        text->text = options[i].text;
        text->color = itemTextColor;
        text->alignment = TextAnchor::MiddleLeft;
        // Labels follow the caption's font and size, so the list matches the closed control.
        text->fontSize = caption ? caption->fontSize : 14;
        text->font = caption ? caption->font : "";
    }
}

void Dropdown::Hide()
{
    Close(_list);
    Close(_blocker);
}

EventMask Dropdown::HandledEvents() const
{
    using T = EventTriggerType;
    // Events are delivered only for declared kinds, so those handled in OnUIEvent are added to the
    // base class's set.
    return Selectable::HandledEvents() | MaskOf(T::PointerClick) | MaskOf(T::Submit) | MaskOf(T::Cancel);
}

void Dropdown::OnUIEvent(EventTriggerType type, BaseEventData& data)
{
    using T = EventTriggerType;
    switch (type) {
    case T::PointerClick:
        // PointerClick comes with PointerEventData, which makes the cast valid. These three kinds
        // are not passed on to Selectable.
        if (static_cast<PointerEventData&>(data).button == PointerButton::Left)
            expanded() ? Hide() : Show();
        return;
    case T::Submit:
        expanded() ? Hide() : Show();
        return;
    case T::Cancel:
        Hide();
        return;
    default:
        Selectable::OnUIEvent(type, data);
    }
}

void Dropdown::Start()
{
    // Clamps again and fills the caption without raising the event, in case the options changed
    // after the value was set.
    Set(_value, false);
}

void Dropdown::OnDisable()
{
    // The blocker lives under the root canvas, not under this object, so it would stay behind and
    // keep catching clicks if the list were not closed here.
    Hide();
    Selectable::OnDisable();
}

}
