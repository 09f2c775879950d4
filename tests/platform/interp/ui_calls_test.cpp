/*
 * Drives the native UI components from managed code and checks the effect on both sides. Each test
 * starts from a small scene with a canvas and a label, hands object ids to static managed methods
 * through Call, then looks at the native fields, at the text the managed side returns, or at a
 * rendered frame. The fixture resets the process state before and after each test, so no test
 * depends on what another left behind.
 */
#include "interp_test_support.h"

#include "platform/core/process_state.h"
#include "platform/engine/assets/asset_bundle.h"
#include "platform/engine/runtime.h"
#include "platform/engine/scenes/scene_manager.h"
#include "platform/engine/objects/scene_object.h"
#include "platform/engine/objects/transform.h"
#include "platform/engine/ui/canvas.h"
#include "platform/engine/ui/image.h"
#include "platform/engine/ui/text.h"
#include "platform/engine/ui/toolkit.h"
#include "platform/render/png_file.h"
#include "platform/render/renderer.h"
#include "tests/support/image_compare.h"

#include <cstdlib>
#include <filesystem>

using namespace Interp;
using namespace InterpTest;

namespace {

namespace UI = Engine::UI;

// A canvas (with a backdrop image) holding the text "Label".
constexpr std::string_view kScene = R"({"objects": [
  {"id": 1, "name": "Canvas", "transform": {"kind": "rect"},
   "components": [{"id": 2, "type": "Engine.UI.Canvas"},
                  {"id": 3, "type": "Engine.UI.Image", "fields": {"color": [0.1, 0.1, 0.15, 1]}}]},
  {"id": 10, "name": "Label", "parent": 1,
   "transform": {"kind": "rect", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
   "components": [{"id": 11, "type": "Engine.UI.Text", "fields": {"text": "", "fontSize": 14, "color": [1, 1, 1, 1]}}]}
]})";

// A string comes back as it is, other values through Describe(), and an error as its full text
// after "error: ". A call that fails where a value was expected thus prints its reason in the
// mismatch.
std::string Text(Result<Value> result)
{
    if (!result)
        return "error: " + result.GetError().FullText();
    return result->AsString() ? *result->AsString() : result->Describe();
}

class InterpUI : public testing::Test {
protected:
    // A failed ASSERT here makes GoogleTest skip the test body, so the tests use canvas, label and
    // domain without checking them again.
    void SetUp() override
    {
        Velmor::ProcessState::ResetAll();
        // The scene text names its components by type, so the types are registered before it is
        // loaded.
        UI::Toolkit::RegisterComponents();
        auto loaded = Engine::SceneManager::LoadSceneFromText(kScene, "ui.json");
        ASSERT_TRUE(loaded) << loaded.GetError().message;
        canvas = Engine::SceneObject::Find("Canvas");
        ASSERT_TRUE(canvas);
        // The result of Find is used directly, so kScene must keep an object named Label right
        // under Canvas.
        label = canvas->transform()->Find("Label")->gameObject();
        domain = &FixtureDomain();
    }
    void TearDown() override { Velmor::ProcessState::ResetAll(); }

    Result<Value> Call(std::string_view method, std::vector<Value> arguments = {})
    {
        return domain->InvokeStatic("Fixture.UiUse", method, arguments);
    }

    // These pointers are borrowed. The scene objects end with the reset in TearDown at the latest,
    // or earlier when a test destroys them.
    Engine::SceneObject* canvas = nullptr;
    Engine::SceneObject* label = nullptr;
    Domain* domain = nullptr;
};

}

TEST_F(InterpUI, ManagedMembersReadAndWriteTheNativeComponents)
{
    // One managed call sets everything checked below; it gets only the canvas id and reaches the
    // label from there.
    ASSERT_TRUE(Call("Configure", { Value(canvas->GetId()) }));
    auto* text = label->GetComponent<UI::Text>();
    EXPECT_EQ(text->text, "得分 1234");
    EXPECT_EQ(text->fontSize, 22);
    EXPECT_EQ(text->fontStyle, UI::FontStyle::Bold);
    EXPECT_EQ(text->alignment, UI::TextAnchor::MiddleCenter);
    EXPECT_EQ(text->color, (Engine::Color { 1, 0.85f, 0.2f, 1 }));
    EXPECT_EQ(text->horizontalOverflow, UI::HorizontalWrapMode::Overflow);
    EXPECT_FALSE(text->supportRichText);
    EXPECT_TRUE(text->raycastTarget);
    auto* rect = dynamic_cast<Engine::RectTransform*>(label->transform());
    EXPECT_EQ(rect->anchorMin, (Engine::Vector2 { 0.1f, 0.2f }));
    // The pivot decides where the rectangle in the description starts. At (0, 1) the origin is the
    // top left corner, so a label of 80 - 4 = 76 by 60 - 6 = 54 runs from x 0 and y -54.
    EXPECT_EQ(rect->pivot, (Engine::Vector2 { 0, 1 }));
    EXPECT_EQ(rect->anchoredPosition, (Engine::Vector2 { 3, -5 }));
    auto* image = canvas->GetComponent<UI::Image>();
    EXPECT_EQ(image->type, UI::Image::Type::Filled);
    EXPECT_EQ(image->fillMethod, UI::Image::FillMethod::Vertical);
    EXPECT_EQ(image->fillAmount, 1) << "clamped";
    EXPECT_EQ(canvas->GetComponent<UI::Canvas>()->sortingOrder, 3);

    // The canvas rectangle is 100x100 (its default size without a screen); the label spans 0.8 x 0.6 of it, less the size delta.
    EXPECT_EQ(Text(Call("Describe", { Value(canvas->GetId()) })),
        "得分 1234 | 22 | Bold | MiddleCenter | RGBA(1.000, 0.850, 0.200, 1.000) | [] | Overflow | Overflow | 1.5 | False | True"
        " | (0.1, 0.2) | (0.9, 0.8) | (0.0, 1.0) | (-4.0, -6.0) | (3.0, -5.0) | (x:0.00, y:-54.00, width:76.00, height:54.00)"
        " | Filled | Vertical | 1 | 1.00 | True | (320.0, 240.0) | 0.5 | 3 | True | True | 2.0");
}

TEST_F(InterpUI, BadValuesRaiseArgumentErrorsAndChangeNothing)
{
    struct Case {
        char const* what;
        char const* expected;
    };
    // The expected texts lack the "error: " prefix that Text adds, so Misuse catches the exception
    // itself and returns its type and message as a string. The last row is no error: a null text
    // is accepted and reads back as empty.
    Case const cases[] = {
        { "fontSize", "System.ArgumentOutOfRangeException: fontSize 5000 is not from 0 to 1000" },
        { "negativeFontSize", "System.ArgumentOutOfRangeException: fontSize -1 is not from 0 to 1000" },
        { "alignment", "System.ArgumentOutOfRangeException: alignment 42 is not one of its values" },
        { "fontStyle", "System.ArgumentOutOfRangeException: fontStyle -1 is not one of its values" },
        { "fillAmount", "System.ArgumentException: fillAmount must be a finite number" },
        { "fillOrigin", "System.ArgumentOutOfRangeException: fillOrigin must be 0 or 1" },
        { "imageType", "System.ArgumentOutOfRangeException: type 1 is neither Simple nor Filled" },
        { "anchorMin", "System.ArgumentException: anchorMin must be a finite number" },
        { "scaleFactor", "System.ArgumentOutOfRangeException: scaleFactor must be above 0" },
        { "axis", "System.ArgumentOutOfRangeException: axis 7 is not one of its values" },
        { "nullText", "[]" },
    };
    // The rows share one scene with no reset between them, so a bad value that slipped through
    // would still be there for the checks after the loop.
    for (auto const& row : cases)
        EXPECT_EQ(Text(Call("Misuse", { Value(canvas->GetId()), Value(std::string(row.what)) })), row.expected) << row.what;
    auto* text = label->GetComponent<UI::Text>();
    // The size 14 and the anchor (0, 0) come from kScene. The scene text sets neither alignment
    // nor fillAmount, so those two are compared with the component defaults.
    EXPECT_EQ(text->fontSize, 14);
    EXPECT_EQ(text->alignment, UI::TextAnchor::UpperLeft);
    EXPECT_EQ(canvas->GetComponent<UI::Image>()->fillAmount, 1);
    EXPECT_EQ(dynamic_cast<Engine::RectTransform*>(label->transform())->anchorMin, (Engine::Vector2 { 0, 0 }));
}

TEST_F(InterpUI, AHeldComponentOfADestroyedObjectReadsAsMissing)
{
    // The managed side keeps the component between calls, so both DescribeHeld calls speak of the
    // same reference, first with the label alive and then with it destroyed.
    ASSERT_TRUE(Call("Hold", { Value(canvas->GetId()) }));
    EXPECT_EQ(Text(Call("DescribeHeld")), "False true ");
    // The label pointer must not be used after this; the remaining steps work on the canvas and a
    // new object.
    Engine::Object::DestroyImmediate(label);
    EXPECT_EQ(Text(Call("DescribeHeld")),
        "True false | Engine.MissingReferenceException: The object of type 'Text' has been destroyed but you are still trying to access it."
        " | MissingReferenceException");
    // A sprite whose bundle went reads as null; moving a live one between images works.
    auto sprite = std::make_unique<Engine::Sprite>();
    sprite->name = "coin";
    sprite->rectWidth = sprite->rectHeight = 8;
    auto* image = canvas->GetComponent<UI::Image>();
    // The image only refers to the sprite. The unique_ptr in this test stays the owner, which is
    // what lets the test end the sprite's life later on.
    image->sprite = Engine::Ref<Engine::Sprite>(sprite.get());
    EXPECT_EQ(Text(Call("SpriteOf", { Value(canvas->GetId()) })), "coin (x:0.00, y:0.00, width:8.00, height:8.00) (0.5, 0.5)");
    auto* other = Engine::SceneObject::Create("other", nullptr, Engine::TransformKind::Rect);
    auto* otherImage = other->AddComponent<UI::Image>();
    // The first id is the image that gives the sprite up, the second the one that receives it;
    // afterwards the first holds null.
    ASSERT_TRUE(Call("MoveSprite", { Value(canvas->GetId()), Value(other->GetId()) }));
    EXPECT_EQ(otherImage->sprite.Get(), sprite.get());
    EXPECT_EQ(image->sprite.Get(), nullptr);
    // Destroying the sprite stands for its bundle going away. The second image still has its
    // reference, which now reads as null.
    sprite.reset();
    EXPECT_EQ(Text(Call("SpriteOf", { Value(other->GetId()) })), "null");
}

TEST_F(InterpUI, TextSetFromManagedCodeIsDrawn)
{
    auto renderer = Engine::Render::Renderer::Create({ .width = 160, .height = 120 });
    ASSERT_TRUE(renderer) << renderer.GetError().message;
    // Without fonts the text could not be drawn, so the test stops here with the font error
    // instead of failing later on a picture difference.
    ASSERT_TRUE(renderer.Value()->fonts()) << renderer.Value()->fontError();
    ASSERT_TRUE(Call("SetText", { Value(canvas->GetId()), Value(std::string("得分: 1234\nSCORE")) }));
    auto* text = label->GetComponent<UI::Text>();
    // Size and alignment are set natively; only the string comes from managed code. Both are set
    // before the step and the draw, so the frame shows them.
    text->fontSize = 20;
    text->alignment = UI::TextAnchor::MiddleCenter;
    Engine::Runtime::Step(1.f / 60.f);
    renderer.Value()->Draw();
    auto frame = renderer.Value()->ReadPixels();
    ASSERT_TRUE(frame) << frame.GetError().message;

    auto reference = std::filesystem::path(VELMOR_INTERP_REFERENCES) / "managed_text.png";
    // The null check has to come first, since a std::string must not be built from a null pointer.
    // Only the exact value "1" replaces the reference, and the test then returns without comparing
    // anything.
    if (char const* update = std::getenv("VELMOR_UPDATE_REFERENCES"); update && std::string(update) == "1") {
        ASSERT_TRUE(Engine::Render::WritePng(reference.string(), frame.Value()));
        return;
    }
    auto expected = Engine::Render::ReadPng(reference.string());
    ASSERT_TRUE(expected) << expected.GetError().message;
    // Glyph edges may move a little with the FreeType version.
    auto difference = TestSupport::CompareImages(frame.Value(), expected.Value(), 48);
    // A share of exactly 0.03 still passes. Above it the frame is kept in the working directory
    // for comparison by eye, and a failed write is ignored because the mismatch is reported either
    // way.
    if (difference.share > 0.03) {
        auto kept = std::filesystem::current_path() / "actual_managed_text.png";
        (void)Engine::Render::WritePng(kept.string(), frame.Value());
        ADD_FAILURE() << difference.mismatched << " pixels differ; this frame is in " << kept;
    }
}
