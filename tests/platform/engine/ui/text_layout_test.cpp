/*
 * Checks how text is wrapped, coloured, decoded and cached, and how a ContentSizeFitter turns the
 * text's width into a rectangle. Most tests call the layout functions directly and need no scene.
 * The last one builds a canvas and steps the engine, so it resets the shared runtime state before
 * and after.
 */
#include "platform/engine/ui/text_layout.h"

#include "platform/engine/runtime.h"
#include "platform/engine/objects/scene_object.h"
#include "platform/engine/ui/canvas.h"
#include "platform/engine/ui/content_size_fitter.h"
#include "platform/engine/ui/input.h"
#include "platform/engine/ui/text.h"
#include "platform/engine/ui/toolkit.h"

#include <gtest/gtest.h>

namespace {

using namespace Engine;
using namespace Engine::UI;

std::u32string Glyphs(TextLayout const& layout, size_t line, float lineSkip)
{
    std::u32string out;
    for (auto const& g : layout.glyphs)
        if (size_t(g.y / lineSkip + 0.5f) == line)
            out += g.codepoint;
    return out;
}

// Layout with the stand-in metrics: ASCII advances half the size, CJK the full size.
struct WrapCase {
    char const* text;
    float width;
    std::vector<std::u32string> lines;
};

class Wrapping : public testing::TestWithParam<WrapCase> { };

TEST_P(Wrapping, BreaksWhereTheLineIsFull)
{
    TextSettings settings;
    settings.text = GetParam().text;
    settings.font.pixelSize = 10;
    // A height of 1000 leaves room for all the lines, so the width alone decides the breaks.
    settings.size = { GetParam().width, 1000 };
    auto layout = LayoutText(settings);
    // Also catches surplus lines, which the loop below would not look at.
    ASSERT_EQ(layout.lineWidths.size(), GetParam().lines.size());
    for (size_t i = 0; i < GetParam().lines.size(); ++i)
        EXPECT_EQ(Glyphs(layout, i, 12), GetParam().lines[i]) << "line " << i;
}

// At size 10 a CJK character takes 10 and an ASCII one 5. "ab cd" takes 25 of 26 and breaks at the
// space, which the expected lines leave out. "abcdefgh" has no space and is split after four
// letters, which fill 20 exactly.
INSTANTIATE_TEST_SUITE_P(Text, Wrapping,
    testing::Values(
        WrapCase { "开始游戏", 25, { U"开始", U"游戏" } },
        WrapCase { "ab cd ef", 26, { U"abcd", U"ef" } },
        WrapCase { "abcdefgh", 20, { U"abcd", U"efgh" } },
        WrapCase { "ok开始", 22, { U"ok开", U"始" } },
        WrapCase { "一\n二", 100, { U"一", U"二" } }));

TEST(RichText, ColourTagsColourTheirCharacters)
{
    auto styled = ParseRichText("<color=#ffa673>[V]</color> a<b>b</b><color=red>c</color><x>", Color::White(), true);
    // The known tags vanish, <b> included, while the unknown <x> stays as text.
    EXPECT_EQ(styled.text, U"[V] abc<x>");
    ASSERT_EQ(styled.colors.size(), styled.text.size());
    EXPECT_NEAR(styled.colors[0].g, 0xa6 / 255.f, 1e-6);
    // Index 3 is the space after </color>, where the base colour returns; index 6 is the c inside
    // the red tag.
    EXPECT_EQ(styled.colors[3], Color::White());
    EXPECT_EQ(styled.colors[6], (Color { 1, 0, 0, 1 }));
    EXPECT_EQ(ParseRichText("<color=red>c</color>", Color::White(), false).text, U"<color=red>c</color>");
    // One replacement per invalid byte or truncated sequence.
    EXPECT_EQ(DecodeUtf8("a\xff\xe5\xbc"), U"a\uFFFD\uFFFD");
}

// Layouts are kept per object: a and b share a text but count as two, and the repeated Get for a
// adds none. After a's text changes only a is laid out again, since b's newly built settings equal
// its earlier ones.
TEST(LayoutCacheTest, LaysOutAgainOnlyWhatChanged)
{
    TextLayoutCache cache;
    TextSettings settings;
    settings.text = "资源版本号";
    settings.size = { 100, 20 };
    ObjectId a { 1, 1 }, b { 2, 1 };
    cache.Get(a, settings);
    cache.Get(b, settings);
    cache.Get(a, settings);
    EXPECT_EQ(cache.layoutsComputed(), 2u);
    settings.text = "下载完成";
    cache.Get(a, settings);
    cache.Get(b, TextSettings { .text = "资源版本号", .size = { 100, 20 } });
    EXPECT_EQ(cache.layoutsComputed(), 3u);
}

}


namespace {

TEST(ContentSizeFitterTest, SizesTheRectangleToItsTextBeforeTheEndOfTheFrame)
{
    Runtime::Reset();
    UI::Toolkit::Reset();
    UI::Screen::SetSize(400, 200);
    auto* canvas = SceneObject::Create("Canvas", nullptr, TransformKind::Rect);
    canvas->AddComponent<Canvas>()->referenceResolution = { 200, 100 }; // 2 pixels per unit
    auto* label = SceneObject::Create("Marquee", canvas->transform(), TransformKind::Rect);
    auto* text = label->AddComponent<Text>();
    text->text = "ab开始"; // stand-in metrics at 20 px: 10 + 10 + 20 + 20
    text->fontSize = 10;
    auto* fitter = label->AddComponent<ContentSizeFitter>();
    fitter->horizontalFit = ContentSizeFitter::FitMode::PreferredSize;
    Runtime::Step(0.02f);
    // The four glyphs are 60 pixels wide, and at 2 pixels per unit that is 30 canvas units.
    EXPECT_FLOAT_EQ(label->rectTransform()->rect().width, 30);
    EXPECT_FLOAT_EQ(label->rectTransform()->sizeDelta.y, 100) << "the other axis is left alone";
    Runtime::Reset();
}

}
