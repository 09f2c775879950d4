#pragma once

#include "platform/engine/objects/object.h"
#include "platform/engine/objects/script_component.h"

#include <functional>
#include <string>

namespace Game::TapTapSDK {

// The one-button notice of the play-time limits. Main thread.
class TapTapNotice final : public Engine::ScriptComponent {
public:
    std::string_view TypeName() const override { return "Game.TapTapSDK.TapTapNotice"; }

    Engine::Ref<Engine::Component> message;
    Engine::Ref<Engine::Component> ok;

    // Shows the panel with the message; OK then runs clickAction and nothing else.
    void Show(std::string const& msg, std::function<void()> clickAction);
};

}
