/*
 * Simulates clicks at screen points on a small panel scene and checks when ClickClose raises its
 * close event and hides the panel. The fixture loads the scene before each test and subscribes two
 * counters, one to the panel and one to the item inside it, so a test just clicks and compares
 * totals. Closing is driven through the background, through the close button and with a listener
 * that destroys the panel during the event.
 */
#include "game/ui/click_close.h"
#include "game/ui/item_click.h"
#include "tests/game/ui/widget_fixture.h"

namespace {

using Game::UI::ClickClose;

// A full-screen panel background with a content box in its middle (x 440..840) holding a close
// button at its top right (around 820, 460) and an item (around 500, 300).
constexpr char kPanelScene[] = R"({"objects": [
  {"id": 1, "name": "Canvas", "transform": {"kind": "rect"},
   "components": [{"id": 2, "type": "Engine.UI.Canvas"}, {"id": 3, "type": "Engine.UI.EventSystem"}]},
  {"id": 10, "name": "Panel", "parent": 1, "transform": {"kind": "rect", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
   "components": [{"id": 11, "type": "Engine.UI.Image", "fields": {"color": [0, 0, 0, 0.5]}},
                  {"id": 12, "type": "Game.UI.ClickClose", "fields": {"closeBtn": {"$ref": 32}}}]},
  {"id": 20, "name": "Content", "parent": 10, "transform": {"kind": "rect", "sizeDelta": [400, 240]},
   "components": [{"id": 21, "type": "Engine.UI.Image"}]},
  {"id": 30, "name": "Close", "parent": 20, "transform": {"kind": "rect", "sizeDelta": [40, 40], "anchoredPosition": [180, 100]},
   "components": [{"id": 31, "type": "Engine.UI.Image"}, {"id": 32, "type": "Engine.UI.Button"}]},
  {"id": 40, "name": "Item", "parent": 20, "transform": {"kind": "rect", "sizeDelta": [60, 60], "anchoredPosition": [-140, -60]},
   "components": [{"id": 41, "type": "Engine.UI.Image"}, {"id": 42, "type": "Game.UI.ItemClick"}]}
]})";

class ClickCloseTest : public WidgetTest::Fixture {
protected:
    void SetUp() override
    {
        Fixture::SetUp();
        Load(kPanelScene);
        Find<ClickClose>("Canvas/Panel")->clickCloseEvent.AddListener([this] { ++closes; });
        Find<Game::UI::ItemClick>("Canvas/Panel/Content/Item")->clickEvent.AddListener([this] { ++items; });
    }
    // Goes through the canvas's transform because the panel has to be found while it is hidden as
    // well, which is the state these tests wait for.
    bool PanelShown() { return Find<Engine::SceneObject>("Canvas")->transform()->Find("Panel")->gameObject()->activeSelf(); }

    // Running totals for one test; nothing resets them between clicks.
    int closes = 0;
    int items = 0;
};

// Only the background closes the panel: clicks on the content or on an item inside it do not.
TEST_F(ClickCloseTest, BackgroundClickClosesContentClickDoesNot)
{
    struct Row {
        char const* name;
        Engine::Vector2 at;
        int closes;
        int items;
        bool shown;
    };
    // The expected counts are cumulative: the item's click from the second row is still counted in
    // the third. The background comes last because that click hides the panel the other rows need.
    Row const rows[] = {
        { "the content box", { 640, 360 }, 0, 0, true },
        { "an item in the content", { 500, 300 }, 0, 1, true },
        { "the background", { 100, 100 }, 1, 1, false },
    };
    for (auto const& row : rows) {
        Click(row.at);
        EXPECT_EQ(closes, row.closes) << row.name;
        EXPECT_EQ(items, row.items) << row.name;
        EXPECT_EQ(PanelShown(), row.shown) << row.name;
    }
}

// The button lies inside the content box, where a plain click closes nothing, so this close can
// come only from the wiring through closeBtn.
TEST_F(ClickCloseTest, CloseButtonClosesWithoutTheTest)
{
    Click({ 820, 460 });
    EXPECT_EQ(closes, 1);
    EXPECT_FALSE(PanelShown());
    // Shown again first, or the second PanelShown check would pass on the state the first close
    // left behind.
    Find<Engine::SceneObject>("Canvas")->transform()->Find("Panel")->gameObject()->SetActive(true);
    Find<ClickClose>("Canvas/Panel")->ClickCloseBtnClick();
    EXPECT_EQ(closes, 2);
    EXPECT_FALSE(PanelShown());
}

// A listener that destroys the panel leaves nothing to hide.
TEST_F(ClickCloseTest, ListenerMayDestroyThePanel)
{
    auto* panel = Find<ClickClose>("Canvas/Panel");
    // Runs after the counting listener from SetUp, inside the same event.
    panel->clickCloseEvent.AddListener([panel] { Engine::Object::Destroy(panel->gameObject()); });
    Click({ 100, 100 });
    Step();
    EXPECT_EQ(Find<Engine::SceneObject>("Canvas")->transform()->Find("Panel"), nullptr);
    EXPECT_EQ(closes, 1);
}

}
