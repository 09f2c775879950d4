#pragma once

#include "platform/engine/objects/object.h"
#include "platform/engine/lifecycle/routine.h"
#include "platform/engine/objects/script_component.h"
#include "platform/engine/objects/transform.h"
#include "platform/engine/ui/content_size_fitter.h"
#include "platform/engine/ui/text.h"

#include <optional>
#include <string>

namespace UI {

// A marquee: shows `text` in `main` (and its copy `temp`); when the laid-out text is wider than
// `scrollRect`, shows `mask` and moves `main` left by `speed` every 0.02 s, starting again from
// the right once it has passed -origin. Every enable starts over from `text`. A missing reference
// is logged naming the field and the marquee stays still. Main thread.
class ScrollText final : public Engine::ScriptComponent {
public:
    std::string_view TypeName() const override { return "UI.ScrollText"; }

    std::string text;
    Engine::Ref<Engine::UI::Text> main;
    Engine::Ref<Engine::UI::Text> temp;
    Engine::Ref<Engine::RectTransform> scrollRect;
    Engine::Ref<Engine::RectTransform> mainRect;
    Engine::Ref<Engine::RectTransform> mask;
    Engine::Ref<Engine::RectTransform> tempRect;
    float speed = 1;
    Engine::Coroutine moveCoroutine;
    Engine::Coroutine activeCoroutine;
    std::optional<Engine::WaitForSeconds> waitForSeconds;
    std::optional<Engine::WaitForEndOfFrame> waitForEndOfFrame;
    bool isScrolled = false;
    float origin = 0;
    Engine::Ref<Engine::UI::ContentSizeFitter> mainContentSizeFitter;
    Engine::Ref<Engine::UI::ContentSizeFitter> tempContentSizeFitter;

    // origin = half of mainRect's width; mainRect's anchored position = (origin, its height).
    void ExecuteInEditor();
    // The set-up and move routines; the component starts them itself.
    Engine::Routine Active();
    Engine::Routine Move();

    void OnEnable() override;
    void OnDisable() override;

private:
    void StopRoutine(Engine::Coroutine& routine);
};

}
