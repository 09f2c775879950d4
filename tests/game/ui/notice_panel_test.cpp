/*
 * Checks that NoticePanel hides itself on creation, shows the latest message when displayed and is
 * reachable through Instance for as long as it exists. Scenes are loaded from JSON and the panel
 * is then driven directly, without clicks.
 */
#include "game/ui/notice_panel.h"
#include "tests/game/ui/widget_fixture.h"

#include "platform/engine/ui/text.h"

namespace {

using Game::UI::NoticePanel;

constexpr char kNoticeScene[] = R"({"objects": [
  {"id": 1, "name": "Canvas", "transform": {"kind": "rect"}, "components": [{"id": 2, "type": "Engine.UI.Canvas"}]},
  {"id": 10, "name": "Notice", "parent": 1, "transform": {"kind": "rect", "sizeDelta": [400, 40]},
   "components": [{"id": 11, "type": "Game.UI.NoticePanel", "fields": {"content": {"$ref": 21}}}]},
  {"id": 20, "name": "Text", "parent": 10, "transform": {"kind": "rect"}, "components": [{"id": 21, "type": "Engine.UI.Text"}]}
]})";

class NoticePanelTest : public WidgetTest::Fixture { };

// Hidden once created; each Display shows the panel with its message, a later one replacing the
// earlier; Instance is the last panel created and none once it is gone.
TEST_F(NoticePanelTest, HiddenUntilDisplayedLastMessageShown)
{
    EXPECT_EQ(NoticePanel::Instance(), nullptr);
    Load(kNoticeScene);
    auto* first = NoticePanel::Instance();
    ASSERT_NE(first, nullptr);
    EXPECT_FALSE(first->gameObject()->activeSelf());

    first->Display("体力已满");
    EXPECT_TRUE(first->gameObject()->activeSelf());
    auto* text = Find<Engine::UI::Text>("Canvas/Notice/Text");
    EXPECT_EQ(text->text, "体力已满");
    first->Display("金币不足");
    EXPECT_EQ(text->text, "金币不足");

    // A second panel from the same scene takes over Instance. The old pointer is only compared
    // here, not followed.
    Load(kNoticeScene);
    EXPECT_NE(NoticePanel::Instance(), first);
    // Destroyed at once, so Instance can be checked without stepping a frame.
    Engine::Object::DestroyImmediate(NoticePanel::Instance()->gameObject());
    EXPECT_EQ(NoticePanel::Instance(), nullptr);
}

// Without a text to write to, Display still shows the panel and logs the object and the field, so
// the mistake in the scene can be found.
TEST_F(NoticePanelTest, MissingContentIsNamed)
{
    Load(R"({"objects": [{"id": 1, "name": "Bare", "components": [{"id": 2, "type": "Game.UI.NoticePanel"}]}]})");
    NoticePanel::Instance()->Display("x");
    EXPECT_TRUE(NoticePanel::Instance()->gameObject()->activeSelf());
    EXPECT_TRUE(log->Contains("Game.UI.NoticePanel on \"Bare\": field \"content\" is not set"));
}

}
