/*
 * Drives the pager through a small JSON scene and checks page numbers, marker state and change
 * events. PageScene builds the text, the fixture loads it, and Pager() finds the component and
 * attaches the listener that feeds changes, so a scene must be loaded before Pager() is used.
 * Tests turn pages by direct calls or by simulated clicks and read the markers back from pool.
 * Animation advances only when frames are stepped, which Click does as well as Step.
 */
#include "game/ui/scroll_with_page.h"
#include "tests/game/ui/widget_fixture.h"

#include "platform/engine/ui/image.h"
#include "platform/engine/ui/text.h"

#include <string>
#include <vector>

namespace {

using Game::UI::ScrollWithPage;

// Left and right buttons (centres at x 440 and 840), a row of markers and an inactive marker
// template with a label.
std::string PageScene(char const* pagerFields = nullptr)
{
    // A given pagerFields replaces the whole default list and is not merged with it, so a test
    // leaves a reference unset simply by omitting it.
    std::string fields = pagerFields ? pagerFields
                                     : R"("leftBtn": {"$ref": 12}, "rightBtn": {"$ref": 22}, "pagePrefab": {"$ref": 30}, "pageParent": {"$ref": 41},
            "normalPageNumColor": [0.5, 0.5, 0.5, 1], "activePageNumColor": [1, 0.8, 0, 1], "originSize": [10, 10], "activeSize": [20, 14])";
    // The template's 4 by 4 size matches neither originSize nor activeSize, so a new marker has to
    // animate to reach either.
    return R"({"objects": [
  {"id": 1, "name": "Canvas", "transform": {"kind": "rect"},
   "components": [{"id": 2, "type": "Engine.UI.Canvas"}, {"id": 3, "type": "Engine.UI.EventSystem"}]},
  {"id": 10, "name": "Left", "parent": 1, "transform": {"kind": "rect", "sizeDelta": [40, 40], "anchoredPosition": [-200, 0]},
   "components": [{"id": 11, "type": "Engine.UI.Image"}, {"id": 12, "type": "Engine.UI.Button"}]},
  {"id": 20, "name": "Right", "parent": 1, "transform": {"kind": "rect", "sizeDelta": [40, 40], "anchoredPosition": [200, 0]},
   "components": [{"id": 21, "type": "Engine.UI.Image"}, {"id": 22, "type": "Engine.UI.Button"}]},
  {"id": 30, "name": "Marker", "parent": 1, "active": false, "transform": {"kind": "rect", "sizeDelta": [4, 4]},
   "components": [{"id": 31, "type": "Engine.UI.Image"}]},
  {"id": 32, "name": "Label", "parent": 30, "transform": {"kind": "rect"}, "components": [{"id": 33, "type": "Engine.UI.Text"}]},
  {"id": 40, "name": "Markers", "parent": 1, "transform": {"id": 41, "kind": "rect", "sizeDelta": [300, 20], "anchoredPosition": [0, -100]}},
  {"id": 50, "name": "Pager", "parent": 1, "components": [{"id": 51, "type": "Game.UI.ScrollWithPage", "fields": {)"
        + fields + R"(}}]}
]})";
}

class ScrollWithPageTest : public WidgetTest::Fixture {
protected:
    // Looks the component up on each call but subscribes once. Without the flag, repeated calls,
    // as in the row loop below, would stack listeners and one page turn would count several times.
    // Events raised before the first successful call are not counted.
    ScrollWithPage* Pager()
    {
        auto* pager = Find<ScrollWithPage>("Canvas/Pager");
        if (pager && !subscribed) {
            pager->PageChangeEvent.AddListener([this] { ++changes; });
            subscribed = true;
        }
        return pager;
    }
    // Per marker: hidden "-", else its label.
    std::string Markers()
    {
        std::string shown;
        // The optional pool is dereferenced unchecked, so SetPageCount must have run first.
        for (auto& marker : *Pager()->pool) {
            // Inactive objects are included so the search covers hidden markers too; the label is
            // read only for an active one.
            auto* label = marker->GetComponentInChildren<Engine::UI::Text>(Engine::Object::FindInactive::Include);
            shown += std::string(shown.empty() ? "" : " ") + (marker->activeSelf() ? label->text : "-");
        }
        return shown;
    }

    bool subscribed = false;
    int changes = 0;
};

// Wrap-around at both ends, and with no pages at all.
TEST_F(ScrollWithPageTest, PagesWrapAtBothEnds)
{
    Load(PageScene());
    struct Row {
        char const* name;
        int total;
        int start;
        bool next;
        int expected;
    };
    // Stepping back from page 1 gives the total and stepping past the total gives 1. With a total
    // of 0 the directions therefore differ: back gives 0, forward gives 1.
    Row const rows[] = {
        { "previous of the first", 5, 1, false, 5 },
        { "next of the last", 5, 5, true, 1 },
        { "next in the middle", 5, 2, true, 3 },
        { "previous in the middle", 5, 3, false, 2 },
        { "next with no pages", 0, 1, true, 1 },
        { "previous with no pages", 0, 1, false, 0 },
        { "next of the only page", 1, 1, true, 1 },
    };
    for (auto const& row : rows) {
        auto* pager = Pager();
        pager->SetPageCount(row.total);
        pager->currentPage = row.start;
        // Read after SetPageCount, which raises the event itself, so that only the turn below is
        // measured.
        int before = changes;
        if (row.next)
            pager->NextPage();
        else
            pager->PrePage();
        EXPECT_EQ(pager->GetPageNum(), row.expected) << row.name;
        // One event is expected even when the number stays the same, as with the only page going
        // from 1 to 1.
        EXPECT_EQ(changes, before + 1) << row.name;
    }
}

// Markers are made on demand and kept: 3 after 5 shows the first three, labelled 1-3.
TEST_F(ScrollWithPageTest, SmallerCountHidesExtraMarkers)
{
    Load(PageScene());
    auto* pager = Pager();
    // No value at all, as opposed to an empty pool, marks that no count has been set yet.
    EXPECT_FALSE(pager->pool.has_value());
    pager->SetPageCount(5);
    EXPECT_EQ(Markers(), "1 2 3 4 5");
    // Kept for comparison after the count shrinks, to show that the marker is reused and not
    // rebuilt.
    auto first = (*pager->pool)[0];
    pager->SetPageCount(3);
    EXPECT_EQ(Markers(), "1 2 3 - -");
    EXPECT_EQ((*pager->pool)[0], first);
    EXPECT_EQ(pager->currentPage, 1);
    EXPECT_EQ(pager->totalPage, 3);
    EXPECT_EQ(first->transform()->parent(), Find<Engine::SceneObject>("Canvas/Markers")->transform());
    pager->SetPageCount(0);
    EXPECT_EQ(Markers(), "- - - - -");
    // One event for each of the three SetPageCount calls, the one with zero included.
    EXPECT_EQ(changes, 3);
}

// The current marker grows to activeSize in its colour over 0.1 s, the others shrink to
// originSize; the buttons turn the pages.
TEST_F(ScrollWithPageTest, CurrentMarkerStandsOutAndButtonsTurnPages)
{
    Load(PageScene());
    auto* pager = Pager();
    pager->SetPageCount(3);
    Step(0.05f);
    auto size = [&](int i) { return (*pager->pool)[size_t(i)]->rectTransform()->sizeDelta; };
    auto color = [&](int i) { return (*pager->pool)[size_t(i)]->GetComponent<Engine::UI::Image>()->color; };
    // Strict bounds between the template's 4 and the target 20 leave the easing curve open.
    EXPECT_GT(size(0).x, 4);
    EXPECT_LT(size(0).x, 20) << "half-way";
    // Brings the total to 0.11 s, past the 0.1 s animation, so the end values can be compared
    // exactly.
    Step(0.06f);
    EXPECT_EQ(size(0), (Engine::Vector2 { 20, 14 }));
    EXPECT_EQ(size(1), (Engine::Vector2 { 10, 10 }));
    EXPECT_EQ(color(0), (Engine::Color { 1, 0.8f, 0, 1 }));
    EXPECT_EQ(color(2), (Engine::Color { 0.5f, 0.5f, 0.5f, 1 }));

    // The right button sits 200 from the centre of a 1280x720 screen: 640 + 200 = 840, at half
    // height 360.
    Click({ 840, 360 });
    Step(0.2f);
    EXPECT_EQ(pager->GetPageNum(), 2);
    EXPECT_EQ(size(0), (Engine::Vector2 { 10, 10 }));
    EXPECT_EQ(size(1), (Engine::Vector2 { 20, 14 }));
    // From page 2 the first click gives 1 and the second wraps to 3.
    Click({ 440, 360 });
    Click({ 440, 360 });
    EXPECT_EQ(pager->GetPageNum(), 3);
}

// Missing buttons or template are named; counting pages still works without markers.
TEST_F(ScrollWithPageTest, MissingReferencesAreNamed)
{
    Load(PageScene(R"("leftBtn": {"$ref": 12}, "pageParent": {"$ref": 41})"));
    // Expected straight after loading, before the pager is called or a frame is stepped.
    EXPECT_TRUE(log->Contains("Game.UI.ScrollWithPage on \"Canvas/Pager\": field \"rightBtn\" is not set"));
    auto* pager = Pager();
    pager->SetPageCount(4);
    EXPECT_TRUE(log->Contains("Game.UI.ScrollWithPage on \"Canvas/Pager\": field \"pagePrefab\" is not set"));
    // The pool now has a value but holds no markers, since there is no template to make them from.
    EXPECT_TRUE(pager->pool->empty());
    pager->NextPage();
    EXPECT_EQ(pager->GetPageNum(), 2);
    // Runs a frame longer than the animation with no markers to animate.
    Step(0.2f);
}

}
