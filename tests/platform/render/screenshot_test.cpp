/*
 * Checks the renderer and the UI from inside the process, either by comparing whole frames with
 * reference PNGs or by looking at objects, log lines and single pixels. The picture tests create a
 * Renderer, set up a scene, draw and read the pixels back, in that order. The click tests need no
 * renderer: they play scripted input while the runtime steps and then look at what the clicks
 * changed. The Fixture supplies the clean engine state on which they rely.
 */
#include "tests/platform/render/render_fixture.h"

#include "platform/engine/assets/asset_bundle.h"
#include "platform/engine/log/log_capture.h"
#include "platform/engine/objects/scene_object.h"
#include "platform/engine/ui/canvas.h"
#include "platform/engine/ui/button.h"
#include "platform/engine/ui/dropdown.h"
#include "platform/engine/ui/event_system.h"
#include "platform/engine/ui/image.h"
#include "platform/engine/ui/text.h"

namespace {

using namespace RenderTest;
using Engine::Render::Renderer;

// One picture to compare: the scene, the input script played over it, the number of frames stepped
// before drawing, and the reference image with its tolerance.
struct SceneCase {
    char const* scene;
    char const* input;
    int frames;
    char const* reference;
    double allowedShare; // text edges may move with the FreeType version
};

// Fixture already derives from testing::Test, so the parameter is added through
// WithParamInterface; TestWithParam would bring in a second testing::Test base.
class Screenshot : public Fixture, public testing::WithParamInterface<SceneCase> { };

TEST_P(Screenshot, MatchesReference)
{
    auto const& row = GetParam();
    auto renderer = Renderer::Create({ .width = 160, .height = 120 });
    ASSERT_TRUE(renderer) << renderer.GetError().message;
    // Checked before drawing, so that a machine without the font fails with the font error and not
    // with a picture that differs.
    ASSERT_TRUE(renderer.Value()->fonts()) << renderer.Value()->fontError();
    Play(row.scene, row.frames, row.input);
    renderer.Value()->Draw();
    auto frame = renderer.Value()->ReadPixels();
    ASSERT_TRUE(frame) << frame.GetError().message;
    ExpectMatchesReference(frame.Value(), row.reference, row.allowedShare);
}

INSTANTIATE_TEST_SUITE_P(Scenes, Screenshot,
    testing::Values(
        SceneCase { "anchors.json", "", 1, "anchors.png", 0.001 },
        SceneCase { "chinese_label.json", "", 1, "chinese_label.png", 0.03 },
        SceneCase { "progress_bar.json", "", 1, "progress_bar.png", 0.001 },
        SceneCase { "dropdown_open.json", "dropdown_click.input.json", 3, "dropdown_open.png", 0.03 },
        SceneCase { "world_sprites.json", "", 1, "world_sprites.png", 0.003 },
        SceneCase { "message_box.json", "", 1, "message_box.png", 0.03 }),
    [](testing::TestParamInfo<SceneCase> const& param) {
        // The dot cannot be part of a test name, so "dropdown_open.png" becomes "dropdown_open".
        // Two rows must not share a reference, since test names have to be unique in the suite.
        std::string name = param.param.reference;
        return name.substr(0, name.find('.'));
    });

TEST_F(Fixture, DropdownOpensFromAScriptedClick)
{
    // The same scene, script and frame count as the dropdown screenshot, but checked on the
    // objects, so a failure here points at the input or the dropdown and not at the drawing.
    Play("dropdown_open.json", 3, "dropdown_click.input.json");
    auto* dropdown = Engine::Object::FindObjectOfType<Engine::UI::Dropdown>();
    ASSERT_TRUE(dropdown);
    EXPECT_TRUE(dropdown->expanded());
    EXPECT_TRUE(dropdown->transform()->Find("Dropdown List/Content/Item 2: 困难"));
}

TEST_F(Fixture, MissingFontIsAClearErrorAndTheFrameGoesOn)
{
    Engine::LogCapture log;
    // The missing font file does not make Create fail: the renderer exists, its fonts() is null
    // and fontError() says what to install.
    auto renderer = Renderer::Create({ .width = 160, .height = 120, .fontPaths = { "/nonexistent/font.ttc" } });
    ASSERT_TRUE(renderer);
    EXPECT_EQ(renderer.Value()->fonts(), nullptr);
    EXPECT_NE(renderer.Value()->fontError().find("fonts-wqy-microhei"), std::string::npos) << renderer.Value()->fontError();
    Play("chinese_label.json", 1);
    renderer.Value()->Draw();
    // The second draw is there to expose repeated reports: a message logged per frame would be
    // counted twice below.
    renderer.Value()->Draw();
    auto lines = log.Lines(Engine::LogType::Error);
    auto about = [&](std::string const& part) { return std::count_if(lines.begin(), lines.end(), [&](std::string const& l) { return l.find(part) != std::string::npos; }); };
    // Once per text, naming it and the package, however many frames are drawn.
    EXPECT_EQ(about("Canvas/Title: Engine.UI.Text cannot be drawn"), 1);
    EXPECT_EQ(about("Canvas/Log: Engine.UI.Text cannot be drawn"), 1);
    EXPECT_GE(about("install the Debian package fonts-wqy-microhei"), 3);
    // The rest of the frame is drawn: the background.
    auto frame = renderer.Value()->ReadPixels();
    ASSERT_TRUE(frame);
    // Byte 0 is the red channel of the first pixel in the frame.
    EXPECT_EQ(frame.Value().rgba[0], 26);
}

// Bad elements are reported once, naming the object, and drawn not at all; the others still draw.
TEST_F(Fixture, BadElementsAreReportedByName)
{
    using namespace Engine;
    Engine::LogCapture log;
    auto renderer = Renderer::Create({ .width = 100, .height = 100 });
    ASSERT_TRUE(renderer);
    auto* canvas = SceneObject::Create("Canvas", nullptr, TransformKind::Rect);
    canvas->AddComponent<UI::Canvas>();
    // The images get no position, so they lie over one another at the same place. They are pure
    // green, which is why one colour channel is enough for the pixel checks.
    auto image = [&](char const* name, Vector2 size) {
        auto* object = SceneObject::Create(name, canvas->transform(), TransformKind::Rect);
        object->rectTransform()->sizeDelta = size;
        auto* img = object->AddComponent<UI::Image>();
        img->color = { 0, 1, 0, 1 };
        return img;
    };
    image("Empty", { 0, 20 });
    // A NaN width must be caught as such; comparisons with NaN are false, so a plain test for a
    // size of zero or less would let it through.
    image("NotANumber", { std::nanf(""), 20 });
    auto* badSprite = image("BadSprite", { 20, 20 });
    auto* sprite = new Sprite(); // owned by the test: an asset without a bundle
    sprite->name = "icon";
    sprite->texture.width = sprite->texture.height = 4;
    // 4 x 4 pixels of 4 bytes are 64 bytes, all 255: opaque white, which would show as full green
    // under the image's colour if it were drawn.
    sprite->texture.pixels.assign(64, 255);
    // Starting at 2 with a width of 4, the rectangle ends at 6, beyond the 4 pixel texture.
    sprite->rectX = 2;
    sprite->rectWidth = sprite->rectHeight = 4;
    badSprite->sprite = sprite;
    auto* good = image("Good", { 10, 10 });
    // Two frames are drawn, yet the list below holds one line per bad element.
    for (int i = 0; i < 2; ++i)
        renderer.Value()->Draw();
    auto lines = log.Lines(Engine::LogType::Error);
    std::vector<std::string> expected {
        "UI: Canvas/Empty: Engine.UI.Image: its rectangle is empty (0 x 20 pixels); it is not drawn",
        "UI: Canvas/NotANumber: Engine.UI.Image: its rectangle is not a number (a NaN or infinite size, position or scale); it is not drawn",
        "UI: Canvas/BadSprite: Engine.UI.Image: sprite \"icon\" rectangle (2, 0, 4 x 4) is outside its 4 x 4 texture; the image is not drawn",
    };
    // The whole list is compared, so an extra line, such as one about the good image, or a
    // different order also fails.
    EXPECT_EQ(lines, expected);
    auto frame = renderer.Value()->ReadPixels();
    ASSERT_TRUE(frame);
    // The + 1 selects the green channel: (50, 50) reads byte (50 * 100 + 50) * 4 + 1 = 20201.
    auto at = [&](int x, int y) { return frame.Value().rgba[size_t(y * 100 + x) * 4 + 1]; };
    // Around the centre of the 100 pixel frame the good image covers 45 to 54 and the bad one
    // would cover 40 to 59. The point (50, 50) is in both, while (50, 42) is in the bad one alone.
    EXPECT_EQ(at(50, 50), 255) << "the good image draws";
    EXPECT_EQ(at(50, 42), 0) << "the bad sprite does not";
    (void)good;
    delete sprite;
}

// The dialog template has the parts a dialog finds by path, and its buttons take clicks above the
// dimmed screen.
TEST_F(Fixture, DialogTemplatePartsAndButtons)
{
    using namespace Engine;
    auto text = TestSupport::ReadFile(SceneDir() / "message_box.json");
    auto made = Object::InstantiateFromJson(text, nullptr, "message_box.json");
    ASSERT_TRUE(made) << made.GetError().message;
    SceneObject::Create("EventSystem")->AddComponent<UI::EventSystem>();
    auto* box = made.Value()->transform()->Find("MessageBox");
    ASSERT_TRUE(box);
    for (auto const* path : { "Title", "Content/Text", "Buttons/Ok", "Buttons/Ok/Text", "Buttons/No", "Buttons/No/Text" })
        EXPECT_TRUE(box->Find(path)) << path;
    std::string pressed;
    // The listener copies name, because the loop variable is gone by the time of the click, and
    // refers to pressed, which outlives the steps below.
    for (auto const* name : { "Ok", "No" })
        box->Find(std::string("Buttons/") + name)->gameObject()->GetComponent<UI::Button>()->onClick.AddListener([&pressed, name] { pressed += name; });
    // No renderer exists in this test, so the screen size is set by hand.
    UI::Screen::SetSize(160, 120);
    // The second click lands on the panel, away from the buttons. If it reached one of them, its
    // name would be appended and pressed would no longer be just "No".
    UI::ScriptedInput input({ { .kind = UI::ScriptedInput::Step::Kind::Click, .frame = 1, .target = "Canvas/MessageBox/Buttons/No" },
        { .kind = UI::ScriptedInput::Step::Kind::Click, .frame = 2, .target = "Canvas/MessageBox/Panel" } });
    input.Start();
    // Three steps leave room for the clicks set for frames 1 and 2.
    for (int i = 0; i < 3; ++i)
        Runtime::Step(1.f / 60.f);
    EXPECT_EQ(pressed, "No");
}

}
