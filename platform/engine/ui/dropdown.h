#pragma once

#include "platform/engine/ui/selectable.h"
#include "platform/engine/ui/ui_event.h"

#include <string>
#include <vector>

namespace Engine {
class Sprite;
}

namespace Engine::UI {

class Text;

// A choice among options. A click opens the list below it (on top of every canvas, a blocker
// behind it that closes it on a click elsewhere); a click on an item sets `value` and closes it.
// The list's look comes from the fields below; items are named "Item N: text" under
// "Dropdown List/Content".
class Dropdown : public Selectable {
public:
    std::string_view TypeName() const override { return "Engine.UI.Dropdown"; }

    struct OptionData {
        std::string text;
        Ref<Sprite> image;
    };

    Ref<Text> captionText;
    std::vector<OptionData> options;
    UIEvent<int> onValueChanged;
    float itemHeight = 0; // canvas units; 0: the dropdown's own height
    Color listColor { 1, 1, 1, 1 };
    Color itemColor { 1, 1, 1, 1 };
    Color itemSelectedColor { 0.8f, 0.85f, 1, 1 };
    Color itemTextColor { 0.2f, 0.2f, 0.2f, 1 };

    int value() const { return _value; }
    // Clamped to the options; raises onValueChanged when it changed; updates the caption.
    void SetValue(int value);
    void SetValueWithoutNotify(int value);
    void RefreshShownValue();
    void Show();
    void Hide();
    bool expanded() const;

    EventMask HandledEvents() const override;
    void OnUIEvent(EventTriggerType type, BaseEventData& data) override;
    void Start() override;
    void OnDisable() override;

private:
    void Set(int value, bool notify);
    int _value = 0;
    Ref<SceneObject> _list;
    Ref<SceneObject> _blocker;
};

}
