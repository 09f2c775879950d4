#pragma once

#include "platform/engine/ui/selectable.h"
#include "platform/engine/ui/ui_event.h"

#include <vector>

namespace Engine::UI {

class ToggleGroup;

// An on/off switch; `graphic` (the check mark) is shown while on. In a group, turning one on turns
// the others off, and the last one on stays on unless the group allows switching off.
class Toggle : public Selectable {
public:
    std::string_view TypeName() const override { return "Engine.UI.Toggle"; }

    Ref<Graphic> graphic;
    UIEvent<bool> onValueChanged;

    bool isOn() const { return _isOn; }
    // Sets the state; raises onValueChanged when it changed.
    void SetIsOn(bool on);
    void SetIsOnWithoutNotify(bool on);
    ToggleGroup* group() const;
    void SetGroup(ToggleGroup* group);

    EventMask HandledEvents() const override;
    void OnUIEvent(EventTriggerType type, BaseEventData& data) override;
    void OnEnable() override;
    void OnDisable() override;

private:
    friend class ToggleGroup;
    void Set(bool on, bool notify);
    void Show();
    bool _isOn = false;
    Ref<ToggleGroup> _group;
};

class ToggleGroup : public UIBehaviour {
public:
    std::string_view TypeName() const override { return "Engine.UI.ToggleGroup"; }

    bool allowSwitchOff = false;

    // The toggles that are on, in the order they joined.
    std::vector<Toggle*> ActiveToggles() const;
    bool AnyTogglesOn() const;
    void SetAllTogglesOff();
    // Turns the other toggles off (raising their events).
    void NotifyToggleOn(Toggle& toggle);

private:
    friend class Toggle;
    std::vector<Ref<Toggle>> _toggles;
};

}
