// What the widgets look like: a scene of tabs, a marquee notice, a page indicator, a notice panel
// and a score written by NumToChar, drawn offscreen and compared with its reference image.

#include "game/ui/notice_panel.h"
#include "game/ui/num_to_char.h"
#include "game/ui/scroll_with_page.h"
#include "tests/game/ui/widget_fixture.h"

#include "platform/engine/scenes/scene_manager.h"
#include "platform/engine/ui/text.h"
#include "platform/render/renderer.h"
#include "tests/support/image_compare.h"

#include <filesystem>
#include <fstream>
#include <iterator>

namespace {

std::filesystem::path Here()
{
    return std::filesystem::path(VELMOR_GAME_UI_TEST_DIR);
}

class WidgetScreenshotTest : public WidgetTest::Fixture { };

TEST_F(WidgetScreenshotTest, WidgetSceneMatchesReference)
{
    auto renderer = Engine::Render::Renderer::Create({ .width = 480, .height = 270 });
    ASSERT_TRUE(renderer) << renderer.GetError().message;
    ASSERT_TRUE(renderer.Value()->fonts()) << renderer.Value()->fontError();

    std::ifstream file(Here() / "scenes" / "widgets.json", std::ios::binary);
    std::string text { std::istreambuf_iterator<char>(file), {} };
    auto loaded = Engine::SceneManager::LoadSceneFromText(text, "widgets.json");
    ASSERT_TRUE(loaded) << loaded.GetError().message;
    Step(1.f / 60);

    Find<Engine::UI::Text>("Canvas/Score")->text = Game::UI::NumToChar::Instance().ToChar(1234567);
    auto* pages = Find<Game::UI::ScrollWithPage>("Canvas/Pages");
    pages->SetPageCount(4);
    // The scene lays the markers out in a row; the component only makes and styles them.
    for (size_t i = 0; i < pages->pool->size(); ++i)
        (*pages->pool)[i]->rectTransform()->anchoredPosition = { -45.f + 30.f * float(i), 0 };
    // The screen takes the renderer's size at its first frame; then a click selects the third tab.
    renderer.Value()->Draw();
    Click({ 240 + 110, 135 + 105 });
    pages->NextPage();
    Game::UI::NoticePanel::Instance()->Display("金币不足，去商城看看吧");
    for (int i = 0; i < 30; ++i)
        Step(1.f / 60);

    renderer.Value()->Draw();
    auto frame = renderer.Value()->ReadPixels();
    ASSERT_TRUE(frame) << frame.GetError().message;
    EXPECT_TRUE(log->Lines(Engine::LogType::Error).empty()) << log->Lines(Engine::LogType::Error).front();
    TestSupport::ExpectMatchesReference(frame.Value(), Here() / "reference" / "widgets.png", 0.03);
}

}
