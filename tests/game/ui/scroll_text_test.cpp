#include "game/ui/scroll_text.h"
#include "tests/game/ui/widget_fixture.h"

#include "platform/engine/ui/text.h"

#include <string>
#include <vector>

namespace {

using Engine::RectTransform;

// A marquee of `areaWidth` showing a text rectangle `textWidth` wide (sized by the scene, so the
// test does not depend on font metrics), moving by 5.
std::string MarqueeScene(int areaWidth, int textWidth, char const* marqueeFields = nullptr)
{
    std::string fields = marqueeFields ? marqueeFields
                                       : R"("text": "notice", "main": {"$ref": 41}, "temp": {"$ref": 51}, "scrollRect": {"$ref": 21},
            "mainRect": {"$ref": 40}, "mask": {"$ref": 30}, "tempRect": {"$ref": 50}, "speed": 5)";
    return R"({"objects": [
  {"id": 1, "name": "Canvas", "transform": {"kind": "rect"}, "components": [{"id": 2, "type": "Engine.UI.Canvas"}]},
  {"id": 20, "name": "Area", "parent": 1, "transform": {"id": 21, "kind": "rect", "sizeDelta": [)"
        + std::to_string(areaWidth) + R"(, 30]}},
  {"id": 29, "name": "Mask", "parent": 20, "transform": {"id": 30, "kind": "rect", "sizeDelta": [10, 24], "anchoredPosition": [0, 3]},
   "components": [{"id": 31, "type": "Engine.UI.RectMask2D"}]},
  {"id": 39, "name": "Main", "parent": 29, "transform": {"id": 40, "kind": "rect", "sizeDelta": [)"
        + std::to_string(textWidth) + R"(, 30]},
   "components": [{"id": 41, "type": "Engine.UI.Text", "fields": {"fontSize": 22, "color": [1, 0.5, 0, 1], "fontStyle": 1}}]},
  {"id": 49, "name": "Temp", "parent": 29, "transform": {"id": 50, "kind": "rect", "sizeDelta": [10, 30], "anchoredPosition": [0, 7]},
   "components": [{"id": 51, "type": "Engine.UI.Text"}]},
  {"id": 60, "name": "Marquee", "parent": 1, "components": [{"id": 61, "type": "UI.ScrollText", "fields": {)"
        + fields + R"(}}]}
]})";
}

class ScrollTextTest : public WidgetTest::Fixture {
protected:
    RectTransform* Rect(char const* path) { return Find<Engine::SceneObject>(path)->rectTransform(); }
    int LoopLines() const
    {
        int count = 0;
        for (auto const& line : log->Lines(Engine::LogType::Log))
            count += line == "Loop";
        return count;
    }
};

// Set up at the end of the first frame, then one step of `speed` per frame: 100 (set up) and the
// first step in that frame, down to -100, then back to 100 since -100 - 5 < -100.
TEST_F(ScrollTextTest, WideTextScrollsAndWrapsToTheRight)
{
    Load(MarqueeScene(150, 200));
    auto* main = Rect("Canvas/Area/Mask/Main");
    std::vector<float> xs;
    for (int frame = 0; frame < 43; ++frame) {
        Step();
        xs.push_back(main->anchoredPosition.x);
    }
    std::vector<float> expected;
    for (float x = 95; x >= -100; x -= 5)
        expected.push_back(x);
    expected.insert(expected.end(), { 100, 95, 90 });
    EXPECT_EQ(xs, expected);
    EXPECT_FLOAT_EQ(main->anchoredPosition.y, 30) << "y is the text's height";

    auto* scroll = Find<UI::ScrollText>("Canvas/Marquee");
    EXPECT_TRUE(scroll->isScrolled);
    EXPECT_FLOAT_EQ(scroll->origin, 100);
    auto* mask = Rect("Canvas/Area/Mask");
    EXPECT_TRUE(mask->gameObject()->activeSelf());
    EXPECT_EQ(mask->sizeDelta, (Engine::Vector2 { 150, 24 })) << "the area's width, its own height";
    EXPECT_EQ(mask->anchoredPosition, (Engine::Vector2 { 75, 3 }));
    EXPECT_EQ(Rect("Canvas/Area/Mask/Temp")->anchoredPosition, (Engine::Vector2 { 100, 7 }));
    EXPECT_EQ(LoopLines(), 1);

    auto* temp = Find<Engine::UI::Text>("Canvas/Area/Mask/Temp");
    EXPECT_EQ(temp->text, "notice");
    EXPECT_EQ(temp->fontSize, 22);
    EXPECT_EQ(temp->fontStyle, Engine::UI::FontStyle(1));
    EXPECT_EQ(temp->color, (Engine::Color { 1, 0.5f, 0, 1 }));
}

// WaitForSeconds(0.02) resumes once per frame however long the frame is.
TEST_F(ScrollTextTest, AtMostOneStepPerFrame)
{
    Load(MarqueeScene(150, 200));
    auto* main = Rect("Canvas/Area/Mask/Main");
    Step(0.25f);
    Step(0.25f);
    Step(0.25f);
    EXPECT_FLOAT_EQ(main->anchoredPosition.x, 85);
}

// Fitting text (as wide as the area, or narrower): the mask is hidden, "Loop" is logged once and
// nothing moves.
TEST_F(ScrollTextTest, TextThatFitsStaysStill)
{
    for (int width : { 150, 90 }) {
        Restart();
        Load(MarqueeScene(150, width));
        auto* main = Rect("Canvas/Area/Mask/Main");
        Engine::Vector2 before = main->anchoredPosition;
        Step(0.02f, 10);
        EXPECT_EQ(main->anchoredPosition, before) << width;
        EXPECT_FALSE(Find<Engine::SceneObject>("Canvas/Area")->transform()->Find("Mask")->gameObject()->activeSelf()) << width;
        EXPECT_FALSE(Find<UI::ScrollText>("Canvas/Marquee")->isScrolled);
        EXPECT_EQ(LoopLines(), 1) << width;
    }
}

// Disabling stops the marquee where it is; enabling again starts over from the text field.
TEST_F(ScrollTextTest, DisableStopsAndEnableStartsOver)
{
    Load(MarqueeScene(150, 200));
    auto* main = Rect("Canvas/Area/Mask/Main");
    auto* scroll = Find<UI::ScrollText>("Canvas/Marquee");
    Step(0.02f, 3);
    EXPECT_FLOAT_EQ(main->anchoredPosition.x, 85);
    scroll->SetEnabled(false);
    Step(0.02f, 3);
    EXPECT_FLOAT_EQ(main->anchoredPosition.x, 85);

    scroll->text = "second";
    Find<Engine::UI::Text>("Canvas/Area/Mask/Main")->text = "edited";
    scroll->SetEnabled(true);
    EXPECT_EQ(Find<Engine::UI::Text>("Canvas/Area/Mask/Main")->text, "second");
    Step();
    EXPECT_FLOAT_EQ(main->anchoredPosition.x, 95);
    EXPECT_EQ(LoopLines(), 2);
}

// Missing references are named once per enable and nothing runs; references destroyed while it
// scrolls end the routine.
TEST_F(ScrollTextTest, MissingReferencesAreNamedNeverACrash)
{
    Load(MarqueeScene(150, 200, R"("text": "x", "main": {"$ref": 41}, "scrollRect": {"$ref": 21}, "mainRect": {"$ref": 40}, "tempRect": {"$ref": 50})"));
    Step(0.02f, 3);
    EXPECT_TRUE(log->Contains("UI.ScrollText on \"Canvas/Marquee\": field \"temp\" is not set"));
    EXPECT_TRUE(log->Contains("UI.ScrollText on \"Canvas/Marquee\": field \"mask\" is not set"));
    EXPECT_FALSE(log->Contains("field \"main\""));
    EXPECT_EQ(LoopLines(), 0);

    Restart();
    Load(MarqueeScene(150, 200));
    Step(0.02f, 2);
    Engine::Object::DestroyImmediate(Find<Engine::SceneObject>("Canvas/Area/Mask/Main"));
    Step(0.02f, 3);
    Engine::Object::DestroyImmediate(Find<Engine::SceneObject>("Canvas/Area"));
    Find<UI::ScrollText>("Canvas/Marquee")->SetEnabled(false);
    Find<UI::ScrollText>("Canvas/Marquee")->SetEnabled(true);
    Step(0.02f, 3);
    EXPECT_TRUE(log->Contains("field \"main\" is not set"));
}

// ExecuteInEditor places the text as the set-up does.
TEST_F(ScrollTextTest, ExecuteInEditorPlacesTheText)
{
    Load(MarqueeScene(150, 64));
    auto* scroll = Find<UI::ScrollText>("Canvas/Marquee");
    scroll->ExecuteInEditor();
    EXPECT_FLOAT_EQ(scroll->origin, 32);
    EXPECT_EQ(Rect("Canvas/Area/Mask/Main")->anchoredPosition, (Engine::Vector2 { 32, 30 }));
}

}
