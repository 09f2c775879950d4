/*
 * Holds the on/off state of a toggle and keeps the toggles of a group exclusive. State changes
 * pass through Set, which writes _isOn, refreshes the graphic, tells the group and raises the
 * event last. Group and toggle share the group's _toggles list: SetGroup and OnEnable join it,
 * OnDisable leaves it, so membership follows the enabled state.
 */
#include "platform/engine/ui/toggle.h"

#include <algorithm>

namespace Engine::UI {

ToggleGroup* Toggle::group() const { return _group.Get(); }

void Toggle::SetGroup(ToggleGroup* group)
{
    // Leaving first also keeps the list free of duplicates when the same group is set again; the
    // toggle then moves to its end. An inactive toggle joins later, in OnEnable.
    if (auto* old = _group.Get())
        std::erase(old->_toggles, Ref<Toggle>(this));
    _group = group;
    if (group && isActiveAndEnabled()) {
        group->_toggles.emplace_back(this);
        if (_isOn)
            group->NotifyToggleOn(*this);
    }
}

void Toggle::SetIsOn(bool on) { Set(on, true); }
void Toggle::SetIsOnWithoutNotify(bool on) { Set(on, false); }

void Toggle::Set(bool on, bool notify)
{
    // An unchanged value still refreshes the graphic, but reaches neither the group nor the
    // listeners.
    if (on == _isOn) {
        Show();
        return;
    }
    auto* g = _group.Get();
    if (!on && g && isActiveAndEnabled() && !g->allowSwitchOff) {
        // The last one on stays on.
        bool other = false;
        // This toggle is still on here and so in the list itself; only a different one permits the
        // switch-off.
        for (auto* t : g->ActiveToggles())
            other |= t != this;
        if (!other)
            return;
    }
    // Written before the group is told, so listeners of the toggles going off already see this one
    // on. Their events come before this one's.
    _isOn = on;
    Show();
    if (on && g && isActiveAndEnabled())
        g->NotifyToggleOn(*this);
    if (notify)
        onValueChanged.Invoke(on);
}

void Toggle::Show()
{
    if (auto* g = graphic.Get())
        g->SetEnabled(_isOn);
}

EventMask Toggle::HandledEvents() const
{
    return Selectable::HandledEvents() | MaskOf(EventTriggerType::PointerClick) | MaskOf(EventTriggerType::Submit);
}

void Toggle::OnUIEvent(EventTriggerType type, BaseEventData& data)
{
    if (type == EventTriggerType::PointerClick || type == EventTriggerType::Submit) {
        // Only a click is cast to pointer data; a submit carries none and short-circuits the test.
        bool left = type == EventTriggerType::Submit || static_cast<PointerEventData&>(data).button == PointerButton::Left;
        if (left && IsInteractable())
            SetIsOn(!_isOn);
        return;
    }
    Selectable::OnUIEvent(type, data);
}

void Toggle::OnEnable()
{
    Selectable::OnEnable();
    if (auto* g = _group.Get()) {
        // SetGroup may have added this toggle already.
        if (std::find(g->_toggles.begin(), g->_toggles.end(), Ref<Toggle>(this)) == g->_toggles.end())
            g->_toggles.emplace_back(this);
        if (_isOn)
            g->NotifyToggleOn(*this);
    }
    Show();
}

void Toggle::OnDisable()
{
    if (auto* g = _group.Get())
        std::erase(g->_toggles, Ref<Toggle>(this));
    Selectable::OnDisable();
}

std::vector<Toggle*> ToggleGroup::ActiveToggles() const
{
    std::vector<Toggle*> on;
    for (auto& ref : _toggles)
        if (auto* t = ref.Get(); t && t->isOn())
            on.push_back(t);
    return on;
}

bool ToggleGroup::AnyTogglesOn() const { return !ActiveToggles().empty(); }

void ToggleGroup::SetAllTogglesOff()
{
    bool allow = allowSwitchOff;
    allowSwitchOff = true;
    // With the flag lifted, Set does not refuse the last one.
    for (auto* t : ActiveToggles())
        t->SetIsOn(false);
    allowSwitchOff = allow;
}

void ToggleGroup::NotifyToggleOn(Toggle& toggle)
{
    bool allow = allowSwitchOff;
    allowSwitchOff = true;
    for (auto* t : ActiveToggles())
        if (t != &toggle)
            t->SetIsOn(false);
    allowSwitchOff = allow;
}

}
