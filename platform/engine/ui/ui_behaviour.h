#pragma once

#include "platform/engine/objects/script_component.h"
#include "platform/engine/ui/event_data.h"

#include <string>

namespace Engine::UI {

struct KeyEvent;

// Base of the UI components: a script component that receives the UI events it declares through
// OnUIEvent. Derived components (the managed UI binders among them) override Awake, OnEnable ...
// as any script component does and call the base. Main thread.
class UIBehaviour : public ScriptComponent, public IEventHandler {
public:
    std::string_view TypeName() const override { return "Engine.UI.UIBehaviour"; }
    EventMask HandledEvents() const override { return 0; }

    // One event of a kind in HandledEvents(): a PointerEventData for pointer kinds, an
    // AxisEventData for Move, else a BaseEventData.
    virtual void OnUIEvent(EventTriggerType type, BaseEventData& data)
    {
        (void)type;
        (void)data;
    }
    // A key or typed text while this object is selected; true when consumed (then it does not also
    // become a submit, cancel or move event).
    virtual bool OnKey(KeyEvent const& key)
    {
        (void)key;
        return false;
    }
    virtual bool OnTextInput(std::string const& text)
    {
        (void)text;
        return false;
    }
};

}
