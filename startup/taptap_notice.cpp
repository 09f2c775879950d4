/*
 * Shows the notice with a new text and replaces the button's earlier click actions, so a reused
 * notice runs just the latest one.
 */
#include "startup/taptap_notice.h"

#include "startup/widgets.h"

#include "platform/engine/objects/scene_object.h"

namespace Game::TapTapSDK {

void TapTapNotice::Show(std::string const& msg, std::function<void()> clickAction)
{
    gameObject()->SetActive(true);
    Velmor::Widgets::RemoveAllClickListeners(ok.Get());
    Velmor::Widgets::AddClickListener(ok.Get(), std::move(clickAction));
    Velmor::Widgets::SetText(message.Get(), msg);
}

}
