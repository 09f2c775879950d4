/*
 * Binds the widgets to the names under which managed code calls them. RegisterWidgetCalls fills
 * the call table; a body that receives a proxy first resolves it through Widget, and TRY hands a
 * failure back as a managed exception before any field is touched. Engine objects travel back as
 * proxies made by ProxyOf. Fields of the same type share one accessor and are picked by a small
 * integer, so the numbers are a contract with the managed side and must change on both sides
 * together.
 */
#include "game/ui/widget_calls.h"

#include "game/managed_proxy.h"
#include "game/ui/click_close.h"
#include "game/ui/item_click.h"
#include "game/ui/multi_btn_helper.h"
#include "game/ui/notice_panel.h"
#include "game/ui/num_to_char.h"
#include "game/ui/scroll_text.h"
#include "game/ui/scroll_with_page.h"
#include "platform/engine/objects/scene_object.h"
#include "platform/interp/internal_calls.h"

#include <string>

namespace Game::UI {

namespace {

// Reported when a proxy yields no native widget, so the script gets an exception it can catch and
// no null pointer is followed.
Interp::Error Missing()
{
    return Interp::Error::Managed("Engine.MissingReferenceException", "the engine object no longer exists");
}

Interp::Error OutOfRange(std::string what)
{
    return Interp::Error::Managed("System.ArgumentOutOfRangeException", std::move(what));
}

// T has to be the native class behind the managed type the call is registered for. Callers wrap
// the result in TRY, which leaves the calling body early on an error, so the pointer they go on
// with is not null.
template<typename T>
Interp::Result<T*> Widget(MonoObject* proxy)
{
    auto* widget = NativeOf<T>(proxy);
    if (!widget)
        return Missing();
    return widget;
}

// ScrollText

Interp::Result<std::string> ScrollTextGetText(MonoObject* proxy)
{
    return TRY(Widget<::UI::ScrollText>(proxy))->text;
}

Interp::Result<void> ScrollTextSetText(MonoObject* proxy, std::string value)
{
    // Only stores the string. The text elements take it over in the next OnEnable, so a marquee
    // already showing keeps its old text until then.
    TRY(Widget<::UI::ScrollText>(proxy))->text = std::move(value);
    return {};
}

Interp::Result<float> ScrollTextGetFloat(MonoObject* proxy, int32_t which)
{
    auto* scroll = TRY(Widget<::UI::ScrollText>(proxy));
    // 0 reads speed; any other number reads origin, without a range check.
    return which == 0 ? scroll->speed : scroll->origin;
}

Interp::Result<void> ScrollTextSetSpeed(MonoObject* proxy, float value)
{
    // A running Move reads speed at each step, so the new value applies from the next step without
    // a restart.
    TRY(Widget<::UI::ScrollText>(proxy))->speed = value;
    return {};
}

Interp::Result<bool> ScrollTextGetIsScrolled(MonoObject* proxy)
{
    // Stays false after an enable until Active has measured the text, so a caller asking in the
    // same frame learns nothing yet.
    return TRY(Widget<::UI::ScrollText>(proxy))->isScrolled;
}

Interp::Result<MonoObject*> ScrollTextGetTextElement(MonoObject* proxy, int32_t which)
{
    auto* scroll = TRY(Widget<::UI::ScrollText>(proxy));
    return ProxyOf(which == 0 ? scroll->main.Get() : scroll->temp.Get());
}

Interp::Result<MonoObject*> ScrollTextGetRect(MonoObject* proxy, int32_t which)
{
    auto* scroll = TRY(Widget<::UI::ScrollText>(proxy));
    // The order is the numbering managed code uses: 0 scrollRect, 1 mainRect, 2 mask, 3 tempRect.
    // Reordering the list would silently return the wrong rectangle.
    Engine::Ref<Engine::RectTransform> const* rects[] = { &scroll->scrollRect, &scroll->mainRect, &scroll->mask, &scroll->tempRect };
    // Unlike the two-way selectors, this number indexes an array, so it has to be checked before
    // use.
    if (which < 0 || which > 3)
        return OutOfRange("no rectangle " + std::to_string(which));
    return ProxyOf(rects[which]->Get());
}

Interp::Result<void> ScrollTextExecuteInEditor(MonoObject* proxy)
{
    TRY(Widget<::UI::ScrollText>(proxy))->ExecuteInEditor();
    return {};
}

// Starts one of the two routines afresh: Move when move is true, otherwise Active, which in turn
// starts a new Move after measuring.
Interp::Result<void> ScrollTextRestart(MonoObject* proxy, bool move)
{
    auto* scroll = TRY(Widget<::UI::ScrollText>(proxy));
    // An inactive object cannot run coroutines, so the caller gets an exception here before the
    // current routine is touched.
    if (!scroll->gameObject()->activeInHierarchy())
        return Interp::Error::Managed("System.InvalidOperationException", "the marquee's object is inactive");
    // A reference to the widget's own handle, so that OnDisable can later stop the routine started
    // here.
    auto& routine = move ? scroll->moveCoroutine : scroll->activeCoroutine;
    if (routine)
        scroll->StopCoroutine(routine);
    routine = {};
    // Restarting Move alone reuses isScrolled and origin from the last Active run; after a text
    // change it is Active that has to run.
    routine = scroll->StartCoroutine(move ? scroll->Move() : scroll->Active());
    return {};
}

// MultiBtnHelper

Interp::Result<void> HelperButtonClick(MonoObject* proxy, MonoObject* obj)
{
    auto* helper = TRY(Widget<MultiBtnHelper>(proxy));
    // If no scene object comes out of obj, ButtonClick receives null, which matches no button: the
    // selection is cleared and no event is raised.
    helper->ButtonClick(NativeOf<Engine::SceneObject>(obj));
    return {};
}

Interp::Result<void> HelperActiveBtnWithIndex(MonoObject* proxy, int32_t index)
{
    // A bad index is not an exception here; ActiveBtnWithIndex logs it and leaves the selection as
    // it was.
    TRY(Widget<MultiBtnHelper>(proxy))->ActiveBtnWithIndex(index);
    return {};
}

Interp::Result<void> HelperResetState(MonoObject* proxy)
{
    TRY(Widget<MultiBtnHelper>(proxy))->ResetState();
    return {};
}

Interp::Result<int32_t> HelperBtnCount(MonoObject* proxy)
{
    return int32_t(TRY(Widget<MultiBtnHelper>(proxy))->btnMsgs.size());
}

// Shared lookup for the per-button getters. The pointer leads into the vector and dies when
// btnMsgs is resized, so callers read from it at once and do not keep it.
Interp::Result<BtnMsg*> HelperMsg(MonoObject* proxy, int32_t index)
{
    auto* helper = TRY(Widget<MultiBtnHelper>(proxy));
    // With 3 buttons, 0 to 2 pass while -1 and 3 raise the exception. The negative test comes
    // first because the cast would hide the sign.
    if (index < 0 || size_t(index) >= helper->btnMsgs.size())
        return OutOfRange("no button " + std::to_string(index));
    return &helper->btnMsgs[size_t(index)];
}

Interp::Result<MonoObject*> HelperBtn(MonoObject* proxy, int32_t index)
{
    // TRY passes on both failures of HelperMsg, a missing helper and a bad index.
    return ProxyOf(TRY(HelperMsg(proxy, index))->btn.Get());
}

Interp::Result<MonoObject*> HelperBtnSprite(MonoObject* proxy, int32_t index, bool selected)
{
    auto* msg = TRY(HelperMsg(proxy, index));
    // Returns the configured sprite for the given state, whichever one the button is showing now.
    return ProxyOf(selected ? msg->onSelectSprite.sprite.Get() : msg->onUnselectSrpite.sprite.Get());
}

Interp::Result<bool> HelperBtnIsSelect(MonoObject* proxy, int32_t index)
{
    return TRY(HelperMsg(proxy, index))->isSelect;
}

Interp::Result<bool> HelperGetBool(MonoObject* proxy, int32_t which)
{
    auto* helper = TRY(Widget<MultiBtnHelper>(proxy));
    return which == 0 ? helper->isHasDefaultSelect : helper->isCustomSize;
}

// Uses the same numbering as HelperGetBool: 0 is isHasDefaultSelect, anything else isCustomSize.
// Setting a flag redraws nothing; the first is read at the next enable, the second at the next
// reset or selection.
Interp::Result<void> HelperSetBool(MonoObject* proxy, int32_t which, bool value)
{
    auto* helper = TRY(Widget<MultiBtnHelper>(proxy));
    (which == 0 ? helper->isHasDefaultSelect : helper->isCustomSize) = value;
    return {};
}

Interp::Result<int32_t> HelperGetInt(MonoObject* proxy, int32_t which)
{
    auto* helper = TRY(Widget<MultiBtnHelper>(proxy));
    return which == 0 ? helper->defaultSelectIndex : helper->maxCanvasOrder;
}

// 0 is defaultSelectIndex, anything else maxCanvasOrder. The index is stored unchecked, since
// OnEnable tests it against the buttons and logs a bad one.
Interp::Result<void> HelperSetInt(MonoObject* proxy, int32_t which, int32_t value)
{
    auto* helper = TRY(Widget<MultiBtnHelper>(proxy));
    (which == 0 ? helper->defaultSelectIndex : helper->maxCanvasOrder) = value;
    return {};
}

// The size comes back through value, which stays unwritten when the helper is gone. 0 is
// originSize, anything else clickSize.
Interp::Result<void> HelperGetSize(MonoObject* proxy, int32_t which, Engine::Vector2* value)
{
    auto* helper = TRY(Widget<MultiBtnHelper>(proxy));
    *value = which == 0 ? helper->originSize : helper->clickSize;
    return {};
}

// Must keep the numbering of HelperGetSize. Buttons already on screen keep their size until the
// next reset or selection, and then change only if isCustomSize is set.
Interp::Result<void> HelperSetSize(MonoObject* proxy, int32_t which, Engine::Vector2 const* value)
{
    auto* helper = TRY(Widget<MultiBtnHelper>(proxy));
    (which == 0 ? helper->originSize : helper->clickSize) = *value;
    return {};
}

// ScrollWithPage

Interp::Result<void> PagesSetPageCount(MonoObject* proxy, int32_t pageCount)
{
    TRY(Widget<ScrollWithPage>(proxy))->SetPageCount(pageCount);
    return {};
}

// Only the sign of direction counts: -5 goes back a single page just as -1 does. 0 turns nothing
// but still refreshes the markers and raises PageChangeEvent.
Interp::Result<void> PagesTurn(MonoObject* proxy, int32_t direction)
{
    auto* pages = TRY(Widget<ScrollWithPage>(proxy));
    if (direction < 0)
        pages->PrePage();
    else if (direction > 0)
        pages->NextPage();
    else
        pages->RefreshPageCount();
    return {};
}

Interp::Result<int32_t> PagesGetInt(MonoObject* proxy, int32_t which)
{
    auto* pages = TRY(Widget<ScrollWithPage>(proxy));
    // 0 is the current page, 1 the total, and any other number perPageItemCount.
    return which == 0 ? pages->currentPage : which == 1 ? pages->totalPage : pages->perPageItemCount;
}

Interp::Result<void> PagesSetPerPageItemCount(MonoObject* proxy, int32_t value)
{
    TRY(Widget<ScrollWithPage>(proxy))->perPageItemCount = value;
    return {};
}

Interp::Result<MonoObject*> PagesGetContent(MonoObject* proxy)
{
    return ProxyOf(TRY(Widget<ScrollWithPage>(proxy))->content.Get());
}

// NumToChar, ClickClose, NoticePanel

std::string NumToCharToChar(int64_t num)
{
    // Takes no proxy and cannot report a missing object, because the converter is a stateless
    // native singleton.
    return NumToChar::Instance().ToChar(num);
}

Interp::Result<void> ClickCloseBtnClick(MonoObject* proxy)
{
    // The listeners of clickCloseEvent run inside this call, so they have finished by the time
    // managed code continues.
    TRY(Widget<ClickClose>(proxy))->ClickCloseBtnClick();
    return {};
}

Interp::Result<MonoObject*> ClickCloseGetCloseBtn(MonoObject* proxy)
{
    return ProxyOf(TRY(Widget<ClickClose>(proxy))->closeBtn.Get());
}

MonoObject* NoticePanelInstance()
{
    // Having no panel is a normal answer here, so null goes to ProxyOf and Missing is not raised.
    return ProxyOf(NoticePanel::Instance());
}

Interp::Result<void> NoticePanelDisplay(MonoObject* proxy, std::string msg)
{
    TRY(Widget<NoticePanel>(proxy))->Display(msg);
    return {};
}

Interp::Result<MonoObject*> NoticePanelGetContent(MonoObject* proxy)
{
    return ProxyOf(TRY(Widget<NoticePanel>(proxy))->content.Get());
}

}

// Has to run before managed code makes the first of these calls. The string is what ties a body to
// its managed declaration, so renaming a type or method there means changing it here as well;
// parameters and result must stay in step too.
void RegisterWidgetCalls()
{
    using Interp::InternalCalls;
    InternalCalls::Add<&ScrollTextGetText>("UI.ScrollText::GetText");
    InternalCalls::Add<&ScrollTextSetText>("UI.ScrollText::SetText");
    InternalCalls::Add<&ScrollTextGetFloat>("UI.ScrollText::GetFloat");
    InternalCalls::Add<&ScrollTextSetSpeed>("UI.ScrollText::SetSpeed");
    InternalCalls::Add<&ScrollTextGetIsScrolled>("UI.ScrollText::GetIsScrolled");
    InternalCalls::Add<&ScrollTextGetTextElement>("UI.ScrollText::GetTextElement");
    InternalCalls::Add<&ScrollTextGetRect>("UI.ScrollText::GetRectField");
    InternalCalls::Add<&ScrollTextExecuteInEditor>("UI.ScrollText::ExecuteInEditorNative");
    InternalCalls::Add<&ScrollTextRestart>("UI.ScrollText::RestartNative");
    InternalCalls::Add<&HelperButtonClick>("Game.UI.MultiBtnHelper::ButtonClickNative");
    InternalCalls::Add<&HelperActiveBtnWithIndex>("Game.UI.MultiBtnHelper::ActiveBtnWithIndexNative");
    InternalCalls::Add<&HelperResetState>("Game.UI.MultiBtnHelper::ResetStateNative");
    InternalCalls::Add<&HelperBtnCount>("Game.UI.MultiBtnHelper::GetBtnCount");
    InternalCalls::Add<&HelperBtn>("Game.UI.MultiBtnHelper::GetBtn");
    InternalCalls::Add<&HelperBtnSprite>("Game.UI.MultiBtnHelper::GetBtnSprite");
    InternalCalls::Add<&HelperBtnIsSelect>("Game.UI.MultiBtnHelper::GetBtnIsSelect");
    InternalCalls::Add<&HelperGetBool>("Game.UI.MultiBtnHelper::GetBool");
    InternalCalls::Add<&HelperSetBool>("Game.UI.MultiBtnHelper::SetBool");
    InternalCalls::Add<&HelperGetInt>("Game.UI.MultiBtnHelper::GetInt");
    InternalCalls::Add<&HelperSetInt>("Game.UI.MultiBtnHelper::SetInt");
    InternalCalls::Add<&HelperGetSize>("Game.UI.MultiBtnHelper::GetSize");
    InternalCalls::Add<&HelperSetSize>("Game.UI.MultiBtnHelper::SetSize");
    InternalCalls::Add<&PagesSetPageCount>("Game.UI.ScrollWithPage::SetPageCountNative");
    // One entry serves previous, next and refresh, told apart by the sign of its argument.
    InternalCalls::Add<&PagesTurn>("Game.UI.ScrollWithPage::TurnNative");
    InternalCalls::Add<&PagesGetInt>("Game.UI.ScrollWithPage::GetInt");
    InternalCalls::Add<&PagesSetPerPageItemCount>("Game.UI.ScrollWithPage::SetPerPageItemCount");
    InternalCalls::Add<&PagesGetContent>("Game.UI.ScrollWithPage::GetContent");
    InternalCalls::Add<&NumToCharToChar>("Game.UI.NumToChar::ToCharNative");
    InternalCalls::Add<&ClickCloseBtnClick>("Game.UI.ClickClose::ClickCloseBtnClickNative");
    InternalCalls::Add<&ClickCloseGetCloseBtn>("Game.UI.ClickClose::GetCloseBtn");
    InternalCalls::Add<&NoticePanelInstance>("Game.UI.NoticePanel::GetInstanceNative");
    InternalCalls::Add<&NoticePanelDisplay>("Game.UI.NoticePanel::DisplayNative");
    InternalCalls::Add<&NoticePanelGetContent>("Game.UI.NoticePanel::GetContent");
}

}
