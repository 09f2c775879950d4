/*
 * Shows a phrase in a UI text after a short delay. Start registers the component, finds its text
 * and calls SetText, which launches a coroutine that runs on independently.
 */
#include "game/localization/localized_text.h"

#include "content/runtime/time_mgr.h"
#include "game/localization/localization.h"
#include "platform/engine/objects/scene_object.h"
#include "platform/tasks/task.h"

namespace Velmor::Core {

namespace {

// The reference is taken by value, so the coroutine holds its own copy during the wait.
Tasks::Task<> ShowLater(Engine::Ref<LocalizedText> self)
{
    co_await TimeMgr::Delay(100);
    // The component or its UI text may be gone by now.
    auto* text = self.Get();
    if (!text)
        co_return;
    // The key is read after the delay, so a key changed meanwhile is the one shown.
    if (auto* ui = text->text.Get())
        ui->text = Localization::GetString(text->key);
}

}

void LocalizedText::SetText()
{
    Tasks::Adopt(ShowLater(Engine::Ref<LocalizedText>(this)));
}

void LocalizedText::Start()
{
    Localization::AddText(*this);
    text = gameObject()->GetComponent<Engine::UI::Text>();
    SetText();
}

}
