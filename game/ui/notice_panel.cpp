/*
 * Awake stores the panel in one function-local reference, Instance reads it and ResetStatics
 * clears it.
 */
#include "game/ui/notice_panel.h"

#include "game/ui/widget_check.h"
#include "platform/core/process_state.h"
#include "platform/engine/objects/scene_object.h"

namespace Game::UI {

namespace {

Engine::Ref<NoticePanel>& InstanceRef()
{
    static Engine::Ref<NoticePanel> instance;
    return instance;
}

// The variable is never read; it exists so that its initializer registers the reset during static
// initialization.
[[maybe_unused]] bool const registered = Velmor::ProcessState::Register("Game::UI::NoticePanel", Velmor::ProcessState::Stage::Facades, [] { NoticePanel::ResetStatics(); });

}

NoticePanel* NoticePanel::Instance()
{
    return InstanceRef().Get();
}

void NoticePanel::ResetStatics()
{
    InstanceRef() = nullptr;
}

void NoticePanel::Awake()
{
    InstanceRef() = this;
    gameObject()->SetActive(false);
}

void NoticePanel::Display(std::string const& msg)
{
    // Activated before content is checked, so a panel without a text element still appears, only
    // without the message.
    gameObject()->SetActive(true);
    if (auto* text = content.Get())
        text->text = msg;
    else
        CheckRequired(*this, { { "content", false } });
}

}
