#pragma once

#include "platform/engine/objects/object.h"
#include "platform/engine/objects/script_component.h"
#include "platform/engine/ui/text.h"

#include <string>

namespace Game::UI {

// A one-line notice: hides its object when created and remembers itself as Instance (the last
// panel created); Display shows it with a message. The object must start active in its scene,
// or it hides itself again the first time it is shown. Main thread.
class NoticePanel final : public Engine::ScriptComponent {
public:
    std::string_view TypeName() const override { return "Game.UI.NoticePanel"; }

    // The last panel created, or null once it is gone.
    static NoticePanel* Instance();
    static void ResetStatics();

    Engine::Ref<Engine::UI::Text> content;

    // Shows the panel and sets content's text to `msg`.
    void Display(std::string const& msg);

    void Awake() override;
};

}
