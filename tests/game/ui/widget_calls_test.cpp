// The UI widgets as interpreted code sees them through Game.dll: events subscribed from C#,
// operations called, destroyed widgets reported as missing.

#include "game/ui/click_close.h"
#include "game/ui/item_click.h"
#include "game/ui/multi_btn_helper.h"
#include "game/ui/notice_panel.h"
#include "game/ui/scroll_text.h"
#include "game/ui/scroll_with_page.h"
#include "platform/engine/log/log_capture.h"
#include "platform/engine/objects/object.h"
#include "platform/engine/objects/scene_object.h"
#include "platform/engine/objects/transform.h"
#include "platform/engine/runtime.h"
#include "platform/engine/ui/input.h"
#include "platform/interp/memory_stream.h"
#include "tests/hotobjects/hot_fixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

using HotTest::FixtureDomain;
using HotTest::TakeTrace;

// Folds every outcome into one string: "error: " and the full text when the invocation fails, the
// returned string, or "" when the result holds no string. Expecting "" therefore also checks that
// the call did not fail. Where a test ignores the result, a failure shows only through later
// expectations.
std::string Call(std::string_view method, std::vector<Interp::Value> arguments = {})
{
    auto result = FixtureDomain().InvokeStatic("HotUpdateScripts.Widgets", method, arguments);
    if (!result)
        return "error: " + result.GetError().FullText();
    auto const* text = result.Value().AsString();
    return text ? *text : "";
}

// Two tabs (centres at x 590 and 690), a page indicator, a closable panel with an item, a notice
// and a marquee whose text is wider than its area.
constexpr char kWidgetScene[] = R"({"objects": [
  {"id": 1, "name": "Canvas", "transform": {"kind": "rect"},
   "components": [{"id": 2, "type": "Engine.UI.Canvas"}, {"id": 3, "type": "Engine.UI.EventSystem"}]},
  {"id": 10, "name": "Tab1", "parent": 1, "transform": {"kind": "rect", "sizeDelta": [90, 40], "anchoredPosition": [-50, 200]},
   "components": [{"id": 11, "type": "Engine.UI.Image"}, {"id": 12, "type": "Engine.UI.Button"}]},
  {"id": 20, "name": "Tab2", "parent": 1, "transform": {"kind": "rect", "sizeDelta": [90, 40], "anchoredPosition": [50, 200]},
   "components": [{"id": 21, "type": "Engine.UI.Image"}, {"id": 22, "type": "Engine.UI.Button"}]},
  {"id": 30, "name": "Tabs", "parent": 1, "active": false,
   "components": [{"id": 31, "type": "Game.UI.MultiBtnHelper", "fields": {"btnMsgs": [{"btn": {"$ref": 12}}, {"btn": {"$ref": 22}}],
     "isHasDefaultSelect": true, "defaultSelectIndex": 1}}]},
  {"id": 40, "name": "Marker", "parent": 1, "active": false, "transform": {"kind": "rect"}, "components": [{"id": 41, "type": "Engine.UI.Image"}]},
  {"id": 42, "name": "Markers", "parent": 1, "transform": {"id": 43, "kind": "rect"}},
  {"id": 44, "name": "Pages", "parent": 1,
   "components": [{"id": 45, "type": "Game.UI.ScrollWithPage", "fields": {"pagePrefab": {"$ref": 40}, "pageParent": {"$ref": 43}}}]},
  {"id": 50, "name": "Panel", "parent": 1, "transform": {"kind": "rect", "anchorMin": [0, 0], "anchorMax": [0.5, 0.5], "sizeDelta": [0, 0]},
   "components": [{"id": 51, "type": "Engine.UI.Image"}, {"id": 52, "type": "Game.UI.ClickClose"}]},
  {"id": 53, "name": "Item", "parent": 50, "transform": {"kind": "rect", "sizeDelta": [100, 100]},
   "components": [{"id": 54, "type": "Engine.UI.Image"}, {"id": 55, "type": "Game.UI.ItemClick"}]},
  {"id": 60, "name": "Notice", "parent": 1, "components": [{"id": 61, "type": "Game.UI.NoticePanel", "fields": {"content": {"$ref": 63}}}]},
  {"id": 62, "name": "Text", "parent": 60, "components": [{"id": 63, "type": "Engine.UI.Text"}]},
  {"id": 70, "name": "Area", "parent": 1, "transform": {"id": 71, "kind": "rect", "sizeDelta": [100, 30], "anchoredPosition": [400, 0]}},
  {"id": 72, "name": "Mask", "parent": 70, "transform": {"id": 73, "kind": "rect"}},
  {"id": 74, "name": "Main", "parent": 72, "transform": {"id": 75, "kind": "rect", "sizeDelta": [160, 30]}, "components": [{"id": 76, "type": "Engine.UI.Text"}]},
  {"id": 77, "name": "Temp", "parent": 72, "transform": {"id": 78, "kind": "rect"}, "components": [{"id": 79, "type": "Engine.UI.Text"}]},
  {"id": 80, "name": "Marquee", "parent": 1, "components": [{"id": 81, "type": "UI.ScrollText", "fields": {"text": "notice", "main": {"$ref": 76},
     "temp": {"$ref": 79}, "scrollRect": {"$ref": 71}, "mainRect": {"$ref": 75}, "mask": {"$ref": 73}, "tempRect": {"$ref": 78}, "speed": 1}}]}
]})";

// Builds the widget scene anew for each test and looks things up by path below the Canvas root.
// Tests hand widgets to managed code by their ids, and read the listeners' output back through
// TakeTrace.
class WidgetFacesTest : public HotTest::HotObjectsTest {
protected:
    void SetUp() override
    {
        HotObjectsTest::SetUp();
        auto made = Engine::Object::InstantiateFromJson(kWidgetScene);
        // A fatal failure in SetUp makes GoogleTest skip the test body, so the tests can rely on
        // the scene being there.
        ASSERT_TRUE(made) << made.GetError().message;
    }
    template<typename T>
    static T* Widget(char const* path)
    {
        // The path is relative to Canvas, which must exist. A missing child gives null here, as
        // does an object without the component.
        auto* t = Engine::SceneObject::Find("Canvas")->transform()->Find(path);
        return t ? t->gameObject()->GetComponent<T>() : nullptr;
    }
    // Dereferences the lookup at once, so the path must name an existing object. Inactive ones are
    // found too, which the tabs test needs.
    static Engine::SceneObject* Object(char const* path) { return Engine::SceneObject::Find("Canvas")->transform()->Find(path)->gameObject(); }
    static void Click(Engine::Vector2 at)
    {
        using Engine::UI::InputEvent;
        // Each event gets a frame of its own, so move, press and release are handled in that order
        // and one click costs three frames.
        for (auto type : { InputEvent::Type::PointerMove, InputEvent::Type::PointerDown, InputEvent::Type::PointerUp }) {
            InputEvent event;
            event.type = type;
            event.position = at;
            Engine::UI::Input::Enqueue(event);
            HotTest::StepFrame();
        }
    }
};

// C# listeners get the default selection twice, then clicks; one removed with -= is not called
// again; the operations and the copies of the buttons read what native code sees.
TEST_F(WidgetFacesTest, TabsRaiseToCSharpListeners)
{
    // Tabs is loaded inactive so that the listeners can be attached before activation raises the
    // default selection. The id passed here is that of the object; the later calls pass the
    // component's.
    EXPECT_EQ(Call("SubscribeTabs", { Interp::Value(Object("Tabs")->GetId()) }), "");
    Object("Tabs")->SetActive(true);
    // The default index 1 counts from zero and means Tab2. Two listeners, each reached by two
    // raises, make four entries.
    EXPECT_EQ(TakeTrace(), "select Tab2;second Tab2;select Tab2;second Tab2");
    auto tabs = Interp::Value(Widget<Game::UI::MultiBtnHelper>("Tabs")->GetId());
    // The star marks the selected tab, and True/1 repeats the two default selection fields of the
    // scene.
    EXPECT_EQ(Call("DescribeTabs", { tabs }), "Tab1 Tab2* default True/1");

    // Tab1 lies at (-50, 200) from the screen centre (640, 360), which gives (590, 560).
    Click({ 590, 560 });
    EXPECT_EQ(TakeTrace(), "select Tab1;second Tab1");
    Call("UnsubscribeTabs", { tabs });
    // Only the "second" listener is left after the removal, so one entry is expected where the
    // click above gave two.
    Call("ClickTab", { tabs, Interp::Value(Object("Tab2")->GetId()) });
    EXPECT_EQ(TakeTrace(), "second Tab2");
    // Selects by index without raising the listeners: the trace stays empty while the star moves
    // to Tab1.
    Call("ShowTab", { tabs, Interp::Value(int32_t(0)) });
    EXPECT_EQ(TakeTrace(), "");
    EXPECT_EQ(Call("DescribeTabs", { tabs }), "Tab1* Tab2 default True/1");
}

TEST_F(WidgetFacesTest, PagesTurnFromCSharp)
{
    auto pages = Interp::Value(Widget<Game::UI::ScrollWithPage>("Pages")->GetId());
    // The result gives the final page over the total. The trace passes from 1 to 3 and back to 1,
    // the two ends of the range, before it reaches 2.
    EXPECT_EQ(Call("TurnPages", { pages }), "2/3");
    EXPECT_EQ(TakeTrace(), "page 1;page 3;page 1;page 2;page 2");
    // One marker per page. This scene's template has no label child, so markers are also made from
    // a template without text.
    EXPECT_EQ(Widget<Game::UI::ScrollWithPage>("Pages")->pool->size(), 3u);
}

TEST_F(WidgetFacesTest, NumToCharFromCSharp)
{
    // 千万 is ten million: 12345678 / 10000000 = 1.2345678, shown with two decimals as 1.23. The
    // small negative number below keeps its plain form.
    EXPECT_EQ(Call("Format", { Interp::Value(int64_t(12345678)) }), "1.23千万");
    EXPECT_EQ(Call("Format", { Interp::Value(int64_t(-7)) }), "-7");
}

// A listener that throws is logged with its exception; the others still run and the panel hides.
TEST_F(WidgetFacesTest, ClickCloseAndItemReachCSharp)
{
    Call("SubscribeClose", { Interp::Value(Widget<Game::UI::ClickClose>("Panel")->GetId()) });
    Call("SubscribeItem", { Interp::Value(Widget<Game::UI::ItemClick>("Panel/Item")->GetId()) });
    // Created before the clicks so that it collects the exception logged while the panel closes.
    Engine::LogCapture log;
    // Panel fills the lower left quarter, 640 by 360, and Item covers 100 by 100 around its centre
    // (320, 180). This click lands on both, yet only the item answers and the panel stays open.
    Click({ 320, 180 });
    EXPECT_EQ(TakeTrace(), "item");
    // Inside Panel but outside Item, so this click closes the panel.
    Click({ 20, 20 });
    EXPECT_EQ(TakeTrace(), "closed;after the fault");
    EXPECT_TRUE(log.Contains("a listener's fault"));
    EXPECT_FALSE(Object("Panel")->activeSelf());
}

TEST_F(WidgetFacesTest, NoticeAndMarqueeFromCSharp)
{
    EXPECT_EQ(Call("Notice", { Interp::Value("今日活动开始") }), "今日活动开始 True");
    auto marquee = Interp::Value(Widget<UI::ScrollText>("Marquee")->GetId());
    EXPECT_EQ(Call("Marquee", { marquee }), "changed 4 160");
    // Two frames run between the calls, so the state read next is the one after the engine has
    // updated the widget.
    HotTest::StepFrame();
    HotTest::StepFrame();
    EXPECT_EQ(Call("MarqueeState", { marquee }), "True 80 72");
}

TEST_F(WidgetFacesTest, TweenFromCSharp)
{
    auto* rect = Object("Markers")->rectTransform();
    // Starting from zero, the size checked after the step is purely what the tween has added.
    rect->sizeDelta = { 0, 0 };
    EXPECT_EQ(Call("Grow", { Interp::Value(rect->GetId()) }), "True");
    Engine::Runtime::Step(0.25f);
    EXPECT_NEAR(rect->sizeDelta.x, 25, 1e-3);
    EXPECT_NEAR(rect->sizeDelta.y, 10, 1e-3);
    // The message arrives without the "error: " prefix that Call adds to a failed invocation, so
    // the managed method returned it as an ordinary string.
    EXPECT_EQ(Call("BadTween", { Interp::Value(rect->GetId()) }), "the size and the duration must be finite numbers");
}

// A widget destroyed under a managed handle reads as missing, never a crash; its listeners go with it.
TEST_F(WidgetFacesTest, DestroyedWidgetIsMissing)
{
    auto* item = Widget<Game::UI::ItemClick>("Panel/Item");
    // The id is taken while the item is alive; after the destruction below, the pointer must not
    // be used.
    auto handle = Interp::Value(item->GetId());
    Call("SubscribeItem", { handle });
    // Only the component is passed, not its object, so Item and its image remain under the click
    // that follows.
    Engine::Object::DestroyImmediate(item);
    // No id is passed, so the managed side has to use the handle it kept from SubscribeItem.
    EXPECT_EQ(Call("TouchGone"), "missing");
    Click({ 320, 180 });
    EXPECT_EQ(TakeTrace(), "");
}

}

namespace {

// After a hot reload a newer domain is current: the hook of the older one stays quiet, so a widget
// that survives the reload calls the newer game code's listeners once, not once per generation.
TEST_F(WidgetFacesTest, ListenersOfAnOlderDomainStayQuiet)
{
    auto item = Interp::Value(Widget<Game::UI::ItemClick>("Panel/Item")->GetId());
    // Subscribes in the fixture's domain, which becomes the older one as soon as the next domain
    // is created.
    Call("SubscribeItem", { item });
    auto made = Interp::Domain::Create();
    ASSERT_TRUE(made) << made.GetError().FullText();
    auto& newer = *made.Value();
    std::ifstream file(std::filesystem::path(VELMOR_HOTOBJECTS_FIXTURES) / "WidgetFaces.dll", std::ios::binary);
    std::vector<uint8_t> bytes { std::istreambuf_iterator<char>(file), {} };
    auto code = Interp::MemoryStream::FromBytes(bytes);
    ASSERT_TRUE(newer.LoadAssembly(code));
    // Invoked on the newer domain directly, because Call goes to the fixture's domain. The same
    // widget now has a listener from each.
    ASSERT_TRUE(newer.InvokeStatic("HotUpdateScripts.Widgets", "SubscribeItem", std::vector<Interp::Value> { item }));

    Click({ 320, 180 });
    // Each domain keeps its own trace, so this one has to be taken from the newer domain.
    auto trace = newer.InvokeStatic("HotUpdateScripts.Trace", "Take");
    // Done before the assertion, which leaves the test on failure, so that such an exit does not
    // keep the newer domain current. The second click below also depends on it.
    FixtureDomain().MakeCurrent();
    ASSERT_TRUE(trace && trace.Value().AsString());
    EXPECT_EQ(*trace.Value().AsString(), "item");
    EXPECT_EQ(TakeTrace(), "");
    // With the older domain current again its listener answers, which shows that it was only
    // silent before and had not been removed.
    Click({ 320, 180 });
    EXPECT_EQ(TakeTrace(), "item");
}

}
