/*
 * Describes which members of the game's components are stored and under which keys, then registers
 * the component types with the engine. A Fields template hands the listed members, with their
 * keys, to `io`; the type of `io` decides what happens to them, so one list can serve different
 * kinds of IO. Each overload stands in the namespace of its type, where argument-dependent lookup
 * can find it. RegisterGameComponentTypes then ties the dotted names to the C++ types, and a type
 * without an overload here is registered with StoredFields::None.
 */
#include "game/game_component_types.h"

#include "game/char/character_helper.h"
#include "game/foot_in_main.h"
#include "game/global/frame_target.h"
#include "game/helper/center_gizmo_helper.h"
#include "game/logic/foot_sound.h"
#include "game/map/map_edge.h"
#include "game/random_color.h"
#include "game/tool/coroutine_pool.h"
#include "game/global/color_prefab.h"
#include "game/global/develop_state_config.h"
#include "game/logic/animation_event_distributor.h"
#include "game/logic/raycast_2d_distributor.h"
#include "game/logic/trigger_distributor.h"
#include "game/localization/localized_text.h"
#include "game/ui/click_close.h"
#include "game/ui/hot_method_call.h"
#include "game/ui/item_click.h"
#include "game/ui/multi_btn_helper.h"
#include "game/ui/notice_panel.h"
#include "game/ui/scroll_text.h"
#include "game/ui/scroll_with_page.h"
#include "platform/engine/fields/component_fields.h"
#include "platform/engine/ui/ui_event_fields.h"

namespace Velmor::Core {

template<typename IO>
void Fields(IO& io, LocalizedText& c)
{
    // The member `text` is left out on purpose of this list's scope: LocalizedText::Start looks it
    // up on the scene object and would overwrite a stored value.
    io("key", c.key);
}

}

namespace Game::Global {

template<typename IO>
void Fields(IO& io, DevelopStateConfig& c)
{
    io("isDebug", c.isDebug);
}

}

namespace Game::Global {

// Describes one element of ColorPrefab's `values`. KColor is a plain record and not a component,
// so it has no registration below.
template<typename IO>
void Fields(IO& io, ColorPrefab::KColor& c)
{
    io("key", c.key);
    io("color", c.color);
}

template<typename IO>
void Fields(IO& io, ColorPrefab& c)
{
    // The order of the entries carries meaning: GetColor returns the first match, so of two
    // entries with the same key the later one is not reached.
    io("values", c.values);
}

}

namespace Game::Logic {

template<typename IO>
void Fields(IO& io, Raycast2DDistributor& c)
{
    io("currentCamera", c.currentCamera);
}

}

namespace Game::Char {

template<typename IO>
void Fields(IO& io, CharacterHelper& c)
{
    io("spriteRenderer", c.spriteRenderer);
    io("animator", c.animator);
    io("audioSource", c.audioSource);
}

}

namespace Game::Logic {

template<typename IO>
void Fields(IO& io, FootSound& c)
{
    io("audioSource", c.audioSource);
}

}

namespace Game {

template<typename IO>
void Fields(IO& io, RandomColor& c)
{
    // The key includes the member's leading underscore. Keys are plain text, so renaming the
    // member does not change them, while editing the string parts it from data stored under the
    // old one.
    io("_spriteRenderer", c._spriteRenderer);
}

}

namespace Game::Map {

template<typename IO>
void Fields(IO& io, MapEdge& c)
{
    io("leftTop", c.leftTop);
    io("rightDown", c.rightDown);
}

}

namespace Game::UI {

template<typename IO>
void Fields(IO& io, HotMethodCall& c)
{
    io("typeFullName", c.typeFullName);
    io("methodName", c.methodName);
}

// BtnMsg is not registered below as a component; its fields are reached through a type that
// contains it.
template<typename IO>
void Fields(IO& io, BtnMsg& c)
{
    io("btn", c.btn);
    io("onSelectSprite", c.onSelectSprite);
    // This key is spelled exactly like the member. Data stored under this spelling is matched by
    // the text, so the string has to stay as it is.
    io("onUnselectSrpite", c.onUnselectSrpite);
    io("isSelect", c.isSelect);
}

template<typename IO>
void Fields(IO& io, MultiBtnHelper& c)
{
    io("btnMsgs", c.btnMsgs);
    io("isHasDefaultSelect", c.isHasDefaultSelect);
    io("defaultSelectIndex", c.defaultSelectIndex);
    io("maxCanvasOrder", c.maxCanvasOrder);
    io("selectActionEvent", c.selectActionEvent);
    io("isCustomSize", c.isCustomSize);
    io("originSize", c.originSize);
    io("clickSize", c.clickSize);
}

template<typename IO>
void Fields(IO& io, ScrollWithPage& c)
{
    io("content", c.content);
    io("perPageItemCount", c.perPageItemCount);
    io("leftBtn", c.leftBtn);
    io("rightBtn", c.rightBtn);
    io("pagePrefab", c.pagePrefab);
    io("pageParent", c.pageParent);
    io("normalPageNumColor", c.normalPageNumColor);
    io("activePageNumColor", c.activePageNumColor);
    io("originSize", c.originSize);
    io("activeSize", c.activeSize);
    io("PageChangeEvent", c.PageChangeEvent);
    // The page position and the page count are part of the list too, so `io` carries them along
    // with the layout settings.
    io("currentPage", c.currentPage);
    io("totalPage", c.totalPage);
}

template<typename IO>
void Fields(IO& io, ClickClose& c)
{
    io("clickCloseEvent", c.clickCloseEvent);
    io("closeBtn", c.closeBtn);
}

template<typename IO>
void Fields(IO& io, ItemClick& c)
{
    io("clickEvent", c.clickEvent);
}

template<typename IO>
void Fields(IO& io, NoticePanel& c)
{
    io("content", c.content);
}

}

namespace UI {

// ScrollText belongs to the global namespace UI and not to Game::UI, so its overload needs this
// separate block outside Game.
template<typename IO>
void Fields(IO& io, ScrollText& c)
{
    io("text", c.text);
    io("main", c.main);
    io("temp", c.temp);
    io("scrollRect", c.scrollRect);
    io("mainRect", c.mainRect);
    io("mask", c.mask);
    io("tempRect", c.tempRect);
    io("speed", c.speed);
    io("isScrolled", c.isScrolled);
    io("origin", c.origin);
}

}

namespace Game {

// Each string is the type's dotted name. Where a class defines TypeName, as FootInMain does, both
// have to agree, or one type would go by two names.
void RegisterGameComponentTypes()
{
    Engine::RegisterComponent<Velmor::Core::LocalizedText>("Velmor.Core.LocalizedText");
    Engine::RegisterComponent<Global::DevelopStateConfig>("Game.Global.DevelopStateConfig");
    Engine::RegisterComponent<UI::HotMethodCall>("Game.UI.HotMethodCall");
    Engine::RegisterComponent<Global::ColorPrefab>("Game.Global.ColorPrefab");
    Engine::RegisterComponent<Logic::Raycast2DDistributor>("Game.Logic.Raycast2DDistributor");
    // StoredFields::None goes with the types that have no Fields overload above. A type that gains
    // a stored member needs both an overload and the removal of this argument.
    Engine::RegisterComponent<Logic::TriggerDistributor>("Game.Logic.TriggerDistributor", Engine::StoredFields::None);
    Engine::RegisterComponent<Logic::AnimationEventDistributor>("Game.Logic.AnimationEventDistributor", Engine::StoredFields::None);
    Engine::RegisterComponent<Char::CharacterHelper>("Game.Char.CharacterHelper");
    // The leading `::` is required: inside Game, a bare `UI` means Game::UI, which is where the
    // widgets below come from.
    Engine::RegisterComponent<::UI::ScrollText>("UI.ScrollText");
    Engine::RegisterComponent<UI::MultiBtnHelper>("Game.UI.MultiBtnHelper");
    Engine::RegisterComponent<UI::ScrollWithPage>("Game.UI.ScrollWithPage");
    Engine::RegisterComponent<UI::ClickClose>("Game.UI.ClickClose");
    Engine::RegisterComponent<UI::ItemClick>("Game.UI.ItemClick");
    Engine::RegisterComponent<UI::NoticePanel>("Game.UI.NoticePanel");
    Engine::RegisterComponent<Logic::FootSound>("Game.Logic.FootSound");
    // AnimationFinishEvent has no entry in a Fields overload, so its listeners have to be added by
    // code.
    Engine::RegisterComponent<FootInMain>("Game.FootInMain", Engine::StoredFields::None);
    Engine::RegisterComponent<RandomColor>("Game.RandomColor");
    Engine::RegisterComponent<Map::MapEdge>("Game.Map.MapEdge");
    // The class has no data members, so there is nothing to describe.
    Engine::RegisterComponent<Helper::CenterGizmoHelper>("Game.Helper.CenterGizmoHelper", Engine::StoredFields::None);
    // The frame rate is a compile-time constant of the class and not a field, so it cannot be set
    // from stored data.
    Engine::RegisterComponent<Global::FrameTarget>("Game.Global.FrameTarget", Engine::StoredFields::None);
    Engine::RegisterComponent<Tool::CoroutinePool>("Game.Tool.CoroutinePool", Engine::StoredFields::None);
}

}
