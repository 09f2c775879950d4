/*
 * Keeps one button of a group selected by resetting them all and then marking one. OnEnable
 * reports bad fields, applies the default selection and only then adds the click listeners, which
 * lead to ButtonClick. ActiveBtnWithIndex is the silent path for code that wants the look without
 * the event. Sprites, sizes and the isSelect flags are changed together, so a new way of selecting
 * should start from ResetState too.
 */
#include "game/ui/multi_btn_helper.h"

#include "game/ui/widget_check.h"
#include "platform/engine/objects/scene_object.h"
#include "platform/engine/objects/transform.h"
#include "platform/engine/ui/canvas.h"
#include "platform/engine/ui/image.h"

#include <string>

namespace Game::UI {

namespace {

// A target graphic need not be an image, so the Image on the button's own object is the fallback;
// the result is null when there is neither, and callers test for it.
Engine::UI::Image* ImageOf(Engine::UI::Button& button)
{
    if (auto* image = dynamic_cast<Engine::UI::Image*>(button.targetGraphic.Get()))
        return image;
    return button.GetComponent<Engine::UI::Image>();
}

// Builds the path used in log messages: index 2 and "btn" give "btnMsgs[2].btn".
std::string FieldOf(size_t index, char const* member)
{
    return "btnMsgs[" + std::to_string(index) + "]." + member;
}

}

void MultiBtnHelper::ResetState()
{
    for (auto& msg : btnMsgs) {
        auto* button = msg.btn.Get();
        if (!button)
            continue;
        if (auto* image = ImageOf(*button))
            image->sprite = msg.onUnselectSrpite.sprite;
        msg.isSelect = false;
        if (isCustomSize)
            if (auto* rect = button->gameObject()->rectTransform())
                rect->sizeDelta = originSize;
    }
}

void MultiBtnHelper::ButtonClick(Engine::SceneObject* obj)
{
    ResetState();
    // A listener may disable this helper or change the array; walk a snapshot of the buttons.
    std::vector<Engine::Ref<Engine::UI::Button>> buttons;
    for (auto& msg : btnMsgs)
        buttons.push_back(msg.btn);
    for (size_t i = 0; i < buttons.size(); ++i) {
        auto* button = buttons[i].Get();
        if (!button)
            continue;
        bool clicked = button->gameObject() == obj;
        if (clicked) {
            // An earlier listener may have changed the array, so the entry is marked only while
            // slot i still holds the button from the snapshot; the event is raised either way.
            if (i < btnMsgs.size() && btnMsgs[i].btn == buttons[i]) {
                if (auto* image = ImageOf(*button))
                    image->sprite = btnMsgs[i].onSelectSprite.sprite;
                btnMsgs[i].isSelect = true;
            }
            selectActionEvent.Invoke(obj);
        }
        if (isCustomSize)
            if (auto* rect = button->gameObject()->rectTransform())
                rect->sizeDelta = clicked ? clickSize : originSize;
    }
}

void MultiBtnHelper::ActiveBtnWithIndex(int32_t index)
{
    if (index < 0 || size_t(index) >= btnMsgs.size()) {
        ReportField(*this, "btnMsgs", "has no button " + std::to_string(index) + " (" + std::to_string(btnMsgs.size()) + " buttons)");
        return;
    }
    // The reset comes before the button is looked up, so an entry without a button leaves the
    // whole group unselected.
    ResetState();
    auto& selected = btnMsgs[size_t(index)];
    auto* button = selected.btn.Get();
    if (!button) {
        CheckRequired(*this, { { FieldOf(size_t(index), "btn"), false } });
        return;
    }
    if (auto* image = ImageOf(*button))
        image->sprite = selected.onSelectSprite.sprite;
    selected.isSelect = true;
    int32_t n = int32_t(btnMsgs.size());
    // Orders fall with the index: three buttons get 3, 2 and 1, so earlier tabs overlap later
    // ones.
    for (int32_t i = 0; i < n; ++i)
        if (auto* other = btnMsgs[size_t(i)].btn.Get())
            if (auto* canvas = other->GetComponent<Engine::UI::Canvas>())
                canvas->sortingOrder = n - i;
    // Must follow the loop, which gave this button its positional order as well. It ends on top
    // only if maxCanvasOrder exceeds the orders of the others, which reach up to the button count.
    if (auto* canvas = button->GetComponent<Engine::UI::Canvas>())
        canvas->sortingOrder = maxCanvasOrder;
    if (isCustomSize)
        if (auto* rect = button->gameObject()->rectTransform())
            rect->sizeDelta = clickSize;
}

void MultiBtnHelper::OnEnable()
{
    // These checks only report; a missing button or sprite does not stop the rest of the set-up.
    for (size_t i = 0; i < btnMsgs.size(); ++i) {
        auto& msg = btnMsgs[i];
        CheckRequired(*this, { { FieldOf(i, "btn"), bool(msg.btn) } });
        for (auto [member, sprite] : { std::pair { "onSelectSprite", &msg.onSelectSprite }, std::pair { "onUnselectSrpite", &msg.onUnselectSrpite } })
            if (sprite->IsUnresolved())
                ReportField(*this, FieldOf(i, member), "names the sprite \"" + sprite->path + "\" of bundle \"" + sprite->bundle + "\", which was not found: " + sprite->error);
    }
    ResetState();
    if (!btnMsgs.empty()) {
        size_t index = isHasDefaultSelect ? size_t(defaultSelectIndex) : 0;
        // The sign is tested on the original value, since a negative index has already wrapped to
        // a huge size_t in index.
        if (isHasDefaultSelect && (defaultSelectIndex < 0 || index >= btnMsgs.size())) {
            ReportField(*this, "defaultSelectIndex", "is " + std::to_string(defaultSelectIndex) + ", outside the " + std::to_string(btnMsgs.size()) + " buttons");
        } else if (auto* button = btnMsgs[index].btn.Get()) {
            if (auto* image = ImageOf(*button))
                image->sprite = btnMsgs[index].onSelectSprite.sprite;
            btnMsgs[index].isSelect = true;
            Engine::Ref<Engine::SceneObject> selected(button->gameObject());
            // The first of the two raises. ButtonClick below repeats the selection, raises the
            // second and applies clickSize, which this branch leaves to it.
            selectActionEvent.Invoke(selected.Get());
            // A listener may have destroyed the button.
            if (selected)
                ButtonClick(selected.Get());
        }
    }
    for (auto& msg : btnMsgs) {
        auto* button = msg.btn.Get();
        if (!button)
            continue;
        Engine::Ref<Engine::SceneObject> object(button->gameObject());
        // The listener holds references instead of raw pointers, so a click that arrives after the
        // helper or the button is gone does nothing.
        Engine::Ref<MultiBtnHelper> self(this);
        button->onClick.AddListener([self, object] {
            if (auto* helper = self.Get(); helper && object)
                helper->ButtonClick(object.Get());
        });
    }
}

void MultiBtnHelper::OnDisable()
{
    // Without this, every further enable would add one more listener, and a single click would run
    // ButtonClick several times.
    for (auto& msg : btnMsgs)
        if (auto* button = msg.btn.Get())
            button->onClick.RemoveAllListeners();
}

}
