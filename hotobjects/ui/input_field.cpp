#include "hotobjects/ui/input_field.h"

#include "hotobjects/ui/hot_event_wiring.h"
#include "platform/engine/application.h"

namespace Velmor::Pro::Runtime::UI {

namespace {

Tasks::Task<> Wire(Engine::Ref<InputField> self)
{
    bool alive = co_await WireList(self, &InputField::hotOnValueChanged, "hotOnValueChanged", [](InputField& field, Core::InputFieldHotEvent& descriptor, std::string const& name) {
        WireValue(field, descriptor, name, field.onValueChanged);
    });
    if (!alive)
        co_return;
    co_await WireList(self, &InputField::hotOnEndEdit, "hotOnEndEdit", [](InputField& field, Core::InputFieldHotEvent& descriptor, std::string const& name) {
        WireValue(field, descriptor, name, field.onEndEdit);
    });
}

}

void InputField::Awake()
{
    if (!Engine::Application::isPlaying())
        return;
    Engine::UI::InputField::Awake();
    Tasks::Adopt(Wire(Engine::Ref<InputField>(this)));
}

}
