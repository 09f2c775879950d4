/*
 * Builds a scene of three tab buttons and checks how MultiBtnHelper selects among them: on
 * enabling, on clicks and by index. The scene text is put together from JSON fragments, so each
 * test varies just the helper's fields. The fixture supplies named sprites through a resolver and
 * records the name of each object the selection event passes, which lets tests compare plain
 * strings. The helper starts inactive because enabling it already raises the default selection,
 * and a listener added later would miss that.
 */
#include "game/ui/multi_btn_helper.h"
#include "tests/game/ui/widget_fixture.h"

#include "platform/engine/assets/asset_bundle.h"
#include "platform/engine/ui/canvas.h"
#include "platform/engine/ui/image.h"

#include <memory>
#include <string>
#include <vector>

namespace {

using Game::UI::MultiBtnHelper;

// Three tab buttons across the middle of the screen (centres at x 540, 640, 740), each with its
// own canvas, and the helper (inactive until the test has subscribed) wired to them.
std::string TabScene(char const* helperFields)
{
    std::string tabs;
    for (int i = 0; i < 3; ++i) {
        // Ids go up in tens so that references can be worked out: for i = 1 the object is 20, its
        // image 21, its button 22 and its canvas 23. The position is -100 + 100 * 1 = 0, the
        // middle of the screen.
        int id = 10 + 10 * i;
        tabs += R"({"id": )" + std::to_string(id) + R"(, "name": "Tab)" + std::to_string(i + 1) + R"(", "parent": 1,
   "transform": {"kind": "rect", "sizeDelta": [90, 40], "anchoredPosition": [)" + std::to_string(-100 + 100 * i) + R"(, 0]},
   "components": [{"id": )" + std::to_string(id + 1) + R"(, "type": "Engine.UI.Image"},
                  {"id": )" + std::to_string(id + 2) + R"(, "type": "Engine.UI.Button", "fields": {"targetGraphic": {"$ref": )" + std::to_string(id + 1) + R"(}}},
                  {"id": )" + std::to_string(id + 3) + R"(, "type": "Engine.UI.Canvas", "fields": {"overrideSorting": true}}]},
  )";
    }
    return R"({"objects": [
  {"id": 1, "name": "Canvas", "transform": {"kind": "rect"},
   "components": [{"id": 2, "type": "Engine.UI.Canvas"}, {"id": 3, "type": "Engine.UI.EventSystem"}]},
  )" + tabs + R"({"id": 90, "name": "Tabs", "parent": 1, "active": false,
   "components": [{"id": 91, "type": "Game.UI.MultiBtnHelper", "fields": {)" + helperFields + R"(}}]}
]})";
}

// One entry of btnMsgs. The argument is the id of the button component, not of its object: 12, 22
// or 32 in the scene above.
std::string Msg(int button)
{
    return R"({"btn": {"$ref": )" + std::to_string(button) + R"(}, "onSelectSprite": {"bundle": "ui", "asset": "on"},
               "onUnselectSrpite": {"bundle": "ui", "asset": "off"}})";
}

// The extra fields are a bare JSON fragment without braces or a leading comma; the comma is added
// here, and only when there is something to follow it.
std::string ThreeTabs(std::string more = {})
{
    return R"("btnMsgs": [)" + Msg(12) + ", " + Msg(22) + ", " + Msg(32) + "]" + (more.empty() ? "" : ", " + more);
}

class MultiBtnHelperTest : public WidgetTest::Fixture {
protected:
    void SetUp() override
    {
        Fixture::SetUp();
        Engine::UI::Toolkit::SetSpriteResolver([this](std::string const& bundle, std::string const& path) -> Velmor::Result<Engine::Sprite*> {
            // Any other name fails, which is how a test gets a missing sprite.
            if (bundle != "ui" || (path != "on" && path != "off"))
                return Velmor::Error { "no such sprite" };
            auto sprite = std::make_unique<Engine::Sprite>();
            sprite->name = path;
            // The vector owns the sprites while the images use raw pointers to them. Holding each
            // by unique_ptr keeps those pointers valid when the vector grows.
            sprites.push_back(std::move(sprite));
            return sprites.back().get();
        });
    }

    // Loads the scene, subscribes, then enables the helper.
    MultiBtnHelper* Enable(std::string const& fields)
    {
        Load(TabScene(fields.c_str()));
        auto* tabs = Find<Engine::SceneObject>("Canvas/Tabs");
        auto* helper = tabs->GetComponent<MultiBtnHelper>();
        helper->selectActionEvent.AddListener([this](Engine::SceneObject* o) { selected.push_back(o ? o->name : "(null)"); });
        // Activating comes after subscribing, so the selections raised while the helper is enabled
        // are recorded too.
        tabs->SetActive(true);
        return helper;
    }

    // "on" / "off" per tab, in order.
    std::string Sprites()
    {
        std::string shown;
        for (char const* tab : { "Canvas/Tab1", "Canvas/Tab2", "Canvas/Tab3" }) {
            auto* sprite = Find<Engine::UI::Image>(tab)->sprite.Get();
            shown += std::string(shown.empty() ? "" : " ") + (sprite ? sprite->name : "none");
        }
        return shown;
    }

    std::vector<std::unique_ptr<Engine::Sprite>> sprites;
    std::vector<std::string> selected;
};

// The default selection reaches a listener twice: raised directly, then again by ButtonClick.
TEST_F(MultiBtnHelperTest, DefaultSelectionIsRaisedTwice)
{
    struct Row {
        char const* name;
        std::string fields;
        std::vector<std::string> expected;
        char const* sprites;
    };
    // The first row sets an index without isHasDefaultSelect, so index 2 is ignored and Tab1 is
    // chosen. With the flag set, index 1 gives Tab2. An empty array raises nothing and leaves the
    // images without a sprite.
    Row rows[] = {
        { "no default: the first", ThreeTabs(R"("defaultSelectIndex": 2)"), { "Tab1", "Tab1" }, "on off off" },
        { "default index 1", ThreeTabs(R"("isHasDefaultSelect": true, "defaultSelectIndex": 1)"), { "Tab2", "Tab2" }, "off on off" },
        { "empty array", R"("btnMsgs": [], "isHasDefaultSelect": true)", {}, "none none none" },
    };
    for (auto const& row : rows) {
        Restart();
        // The list belongs to the test object and would otherwise still hold the previous row's
        // names.
        selected.clear();
        auto* helper = Enable(row.fields);
        EXPECT_EQ(selected, row.expected) << row.name;
        EXPECT_EQ(Sprites(), row.sprites) << row.name;
        for (char const* tab : { "Canvas/Tab1", "Canvas/Tab2", "Canvas/Tab3" })
            EXPECT_EQ(Find<Engine::UI::Button>(tab)->onClick.GetListenerCount(), helper->btnMsgs.empty() ? 0u : 1u) << row.name;
    }
}

// Clicks select one tab at a time and resize with isCustomSize; disabling removes the buttons'
// listeners, so clicks then do nothing.
TEST_F(MultiBtnHelperTest, ClicksSelectOneTabUntilDisabled)
{
    auto* helper = Enable(ThreeTabs(R"("isCustomSize": true, "originSize": [80, 30], "clickSize": [90, 40])"));
    // Drops the two entries of the default selection, so that what follows comes from clicks
    // alone.
    selected.clear();
    Click({ 740, 360 });
    EXPECT_EQ(selected, std::vector<std::string> { "Tab3" });
    EXPECT_EQ(Sprites(), "off off on");
    EXPECT_EQ(std::vector<bool>({ helper->btnMsgs[0].isSelect, helper->btnMsgs[1].isSelect, helper->btnMsgs[2].isSelect }), std::vector<bool>({ false, false, true }));
    EXPECT_EQ(Find<Engine::SceneObject>("Canvas/Tab3")->rectTransform()->sizeDelta, (Engine::Vector2 { 90, 40 }));
    // The scene makes each tab 90 by 40, so 80 by 30 shows that the unselected tab was really
    // resized.
    EXPECT_EQ(Find<Engine::SceneObject>("Canvas/Tab1")->rectTransform()->sizeDelta, (Engine::Vector2 { 80, 30 }));

    // The canvas matches none of the buttons, so every tab is switched off and none is switched
    // on.
    helper->ButtonClick(Find<Engine::SceneObject>("Canvas"));
    EXPECT_EQ(selected, std::vector<std::string> { "Tab3" }) << "an object that is no button raises nothing";
    EXPECT_EQ(Sprites(), "off off off");

    // A listener the helper did not add. The count of 0 after disabling shows that all of the
    // button's listeners are removed, not just the helper's own.
    Find<Engine::UI::Button>("Canvas/Tab2")->onClick.AddListener([] { });
    helper->SetEnabled(false);
    EXPECT_EQ(Find<Engine::UI::Button>("Canvas/Tab2")->onClick.GetListenerCount(), 0u);
    Click({ 640, 360 });
    EXPECT_EQ(selected, std::vector<std::string> { "Tab3" });
}

// ActiveBtnWithIndex shows the tab and orders the canvases (n - i, the selected one at
// maxCanvasOrder) without raising the event.
TEST_F(MultiBtnHelperTest, ActiveBtnWithIndexOrdersCanvasesSilently)
{
    auto* helper = Enable(ThreeTabs(R"("maxCanvasOrder": 10, "isCustomSize": true, "originSize": [80, 30], "clickSize": [90, 40])"));
    selected.clear();
    helper->ActiveBtnWithIndex(1);
    EXPECT_TRUE(selected.empty());
    EXPECT_EQ(Sprites(), "off on off");
    std::vector<int> orders;
    for (char const* tab : { "Canvas/Tab1", "Canvas/Tab2", "Canvas/Tab3" })
        orders.push_back(Find<Engine::UI::Canvas>(tab)->sortingOrder);
    // With n = 3, Tab1 gets 3 - 0 = 3 and Tab3 gets 3 - 2 = 1, while the selected Tab2 gets 10 in
    // place of 3 - 1 = 2.
    EXPECT_EQ(orders, (std::vector<int> { 3, 10, 1 }));
    EXPECT_EQ(Find<Engine::SceneObject>("Canvas/Tab2")->rectTransform()->sizeDelta, (Engine::Vector2 { 90, 40 }));

    // Valid indices are 0 to 2. Index 3 is reported and the earlier selection stays as it was.
    helper->ActiveBtnWithIndex(3);
    EXPECT_TRUE(log->Contains("Game.UI.MultiBtnHelper on \"Canvas/Tabs\": field \"btnMsgs\" has no button 3 (3 buttons)"));
    EXPECT_EQ(Sprites(), "off on off");
}

// Bad scene data is named by object and field; the rest of the group still works.
TEST_F(MultiBtnHelperTest, BadSceneDataIsNamed)
{
    // Three separate faults in one group: entry 1 has no button, entry 2 names a sprite the
    // resolver refuses, and the default index 7 is out of range. Only entry 0 is complete.
    Enable(R"("btnMsgs": [)" + Msg(12) + R"(, {"btn": null}, {"btn": {"$ref": 32}, "onSelectSprite": {"bundle": "ui", "asset": "gone"}}],
              "isHasDefaultSelect": true, "defaultSelectIndex": 7)");
    EXPECT_TRUE(log->Contains("Game.UI.MultiBtnHelper on \"Canvas/Tabs\": field \"btnMsgs[1].btn\" is not set"));
    EXPECT_TRUE(log->Contains("field \"btnMsgs[2].onSelectSprite\" names the sprite \"gone\" of bundle \"ui\", which was not found"));
    EXPECT_TRUE(log->Contains("field \"defaultSelectIndex\" is 7, outside the 3 buttons"));
    EXPECT_TRUE(selected.empty());
    // The first button was still wired despite the bad entries after it. One click records one
    // name, unlike the default selection, which records two.
    Click({ 540, 360 });
    EXPECT_EQ(selected, std::vector<std::string> { "Tab1" });
}

}
