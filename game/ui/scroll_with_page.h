#pragma once

#include "platform/engine/math_types.h"
#include "platform/engine/objects/object.h"
#include "platform/engine/objects/script_component.h"
#include "platform/engine/objects/transform.h"
#include "platform/engine/ui/button.h"
#include "platform/engine/ui/ui_event.h"

#include <optional>
#include <vector>

namespace Game::UI {

// A page indicator: one marker per page made from pagePrefab under pageParent, the current one in
// activePageNumColor growing to activeSize, the others in normalPageNumColor at originSize (0.1 s
// size tweens); leftBtn and rightBtn turn the pages with wrap-around. Pages count from 1. Markers
// are made on demand and never destroyed: a smaller count hides the extra ones. `content` and
// perPageItemCount are kept for the game code. Main thread.
class ScrollWithPage final : public Engine::ScriptComponent {
public:
    std::string_view TypeName() const override { return "Game.UI.ScrollWithPage"; }

    Engine::Ref<Engine::RectTransform> content;
    int32_t perPageItemCount = 0;
    Engine::Ref<Engine::UI::Button> leftBtn;
    Engine::Ref<Engine::UI::Button> rightBtn;
    Engine::Ref<Engine::SceneObject> pagePrefab;
    Engine::Ref<Engine::RectTransform> pageParent;
    Engine::Color normalPageNumColor = Engine::Color::White();
    Engine::Color activePageNumColor = Engine::Color::White();
    Engine::Vector2 originSize;
    Engine::Vector2 activeSize;
    Engine::UI::UIEvent<> PageChangeEvent;
    // The markers made so far, in page order; absent until the first SetPageCount.
    std::optional<std::vector<Engine::Ref<Engine::SceneObject>>> pool;
    int32_t currentPage = 0;
    int32_t totalPage = 0;

    // Shows `pageCount` markers labelled 1.. in their texts, makes page 1 current and refreshes.
    void SetPageCount(int32_t pageCount);
    void PrePage();
    void NextPage();
    // Recolours and resizes every marker and raises PageChangeEvent.
    void RefreshPageCount();
    int32_t GetPageNum() const { return currentPage; }

    void Awake() override;
};

}
