#pragma once

#include "platform/engine/math_types.h"
#include "platform/engine/objects/object.h"
#include "platform/engine/objects/script_component.h"
#include "platform/engine/ui/button.h"
#include "platform/engine/ui/sprite_source.h"
#include "platform/engine/ui/ui_event.h"

#include <vector>

namespace Game::UI {

// One tab button of a MultiBtnHelper and the sprites it shows.
struct BtnMsg {
    Engine::Ref<Engine::UI::Button> btn;
    Engine::UI::SpriteSource onSelectSprite;
    Engine::UI::SpriteSource onUnselectSrpite;
    bool isSelect = false;
};

// A group of mutually exclusive tab buttons. Enabling selects the default button (the first, or
// defaultSelectIndex when isHasDefaultSelect) and raises selectActionEvent for it twice, then
// wires every button's click to ButtonClick; disabling removes every click listener of the
// buttons. The selected button shows onSelectSprite (and clickSize when isCustomSize), the others
// onUnselectSrpite (and originSize). A button's sprite is its target graphic's image. Main thread.
class MultiBtnHelper final : public Engine::ScriptComponent {
public:
    std::string_view TypeName() const override { return "Game.UI.MultiBtnHelper"; }

    std::vector<BtnMsg> btnMsgs;
    bool isHasDefaultSelect = false;
    int32_t defaultSelectIndex = 0;
    int32_t maxCanvasOrder = 0;
    // The selected button's scene object.
    Engine::UI::UIEvent<Engine::SceneObject*> selectActionEvent;
    bool isCustomSize = false;
    Engine::Vector2 originSize;
    Engine::Vector2 clickSize;

    // Selects the button whose scene object is `obj` and raises selectActionEvent with it; an
    // object that is none of the buttons leaves every button unselected and raises nothing.
    void ButtonClick(Engine::SceneObject* obj);
    // Shows button `index` as selected and orders the buttons' canvases (the selected one on top at
    // maxCanvasOrder) without raising the event. An index outside the array is logged.
    void ActiveBtnWithIndex(int32_t index);
    // Shows every button as not selected.
    void ResetState();
    std::vector<BtnMsg>& GetBtnMsgs() { return btnMsgs; }

    void OnEnable() override;
    void OnDisable() override;
};

}
