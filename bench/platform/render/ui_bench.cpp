// ui-frame-500: one frame of a 1280x720 canvas of 500 widgets (images, texts, buttons of an image
// and a label) with the mouse moving over it: the frame's input raycast, the engine frame, layout
// and drawing offscreen. The peer issues the same SDL calls (recorded from one of our frames)
// directly to SDL's software renderer, without our layer. ms per frame, lower is better.
//
// text-cjk: glyphs per second for Chinese text that changes every frame (so it is laid out again)
// with the glyph cache warm, drawn offscreen; the peer draws the same text the plain SDL2_ttf way
// (TTF_RenderUTF8_Blended_Wrapped to a surface, a texture, one copy). Reported, higher is better.
//
//   bench_platform_render --figures [NAME...]   prints one line per figure, ours beside the peer
#include "bench/figures.h"
#include "platform/engine/runtime.h"
#include "platform/engine/objects/scene_object.h"
#include "platform/engine/ui/button.h"
#include "platform/engine/ui/canvas.h"
#include "platform/engine/ui/event_system.h"
#include "platform/engine/ui/image.h"
#include "platform/engine/ui/input.h"
#include "platform/engine/ui/text.h"
#include "platform/engine/ui/toolkit.h"
#include "platform/render/font_library.h"
#include "platform/render/renderer.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_ttf.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

namespace {

using namespace Engine;
using Bench::Clock;

// Both anchors and the pivot are the parent's top left corner. Position is therefore the offset of
// the child's own top left corner, with y negative downwards, and because the anchors coincide
// sizeDelta is the size itself.
SceneObject* Rect(char const* name, Transform* parent, Vector2 position, Vector2 size)
{
    auto* object = SceneObject::Create(name, parent, TransformKind::Rect);
    auto* rt = object->rectTransform();
    rt->anchorMin = rt->anchorMax = { 0, 1 };
    rt->pivot = { 0, 1 };
    rt->anchoredPosition = position;
    rt->sizeDelta = size;
    return object;
}

// Builds the widget grid, warms the caches, records the calls of one frame and then times whole
// frames against a bare replay of that recording. The ratio therefore shows what the engine,
// layout and input add on top of the drawing itself.
void UIFrameFigure()
{
    Runtime::Reset();
    UI::Toolkit::Reset();
    auto renderer = Render::Renderer::Create({ .width = 1280, .height = 720 });
    if (!renderer || !renderer.Value()->fonts()) {
        std::fprintf(stderr, "ui-frame-500: no renderer or font\n");
        return;
    }
    auto& draw = *renderer.Value();
    auto* canvas = SceneObject::Create("Canvas", nullptr, TransformKind::Rect);
    canvas->AddComponent<UI::Canvas>()->referenceResolution = { 1280, 720 };
    SceneObject::Create("EventSystem")->AddComponent<UI::EventSystem>();
    std::vector<UI::Text*> counters;
    constexpr int kColumns = 25, kRows = 20;
    // Cells are 51.2 by 36.
    float w = 1280.f / kColumns, h = 720.f / kRows;
    for (int i = 0; i < kColumns * kRows; ++i) {
        // Each widget is inset by 2 on every side of its cell, hence the 4 taken off its size.
        // Widget 26 is in column 1, row 1: it starts at (53.2, -38) and measures 47.2 by 32.
        Vector2 at { float(i % kColumns) * w + 2, -float(i / kColumns) * h - 2 };
        Vector2 size { w - 4, h - 4 };
        std::string label = (i % 2 ? "按钮" : "Item") + std::to_string(i);
        // The remainder spreads the kinds evenly over the grid: 167 images, 167 texts and 166
        // buttons. Only the plain texts go into counters; button labels never change.
        switch (i % 3) {
        case 0: {
            auto* image = Rect("Image", canvas->transform(), at, size)->AddComponent<UI::Image>();
            image->color = { float(i % 7) / 7.f, 0.5f, 0.8f, 1 };
            break;
        }
        case 1: {
            auto* text = Rect("Text", canvas->transform(), at, size)->AddComponent<UI::Text>();
            text->text = label;
            text->fontSize = 14;
            text->alignment = UI::TextAnchor::MiddleCenter;
            counters.push_back(text);
            break;
        }
        default: {
            auto* object = Rect("Button", canvas->transform(), at, size);
            auto* image = object->AddComponent<UI::Image>();
            image->color = { 0.9f, 0.9f, 0.9f, 1 };
            auto* button = object->AddComponent<UI::Button>();
            button->targetGraphic = image;
            // The label is a child of the button, so offset zero with the same size covers it
            // exactly.
            auto* text = Rect("Text", object->transform(), { 0, 0 }, size)->AddComponent<UI::Text>();
            text->text = label;
            text->fontSize = 12;
            text->color = { 0.1f, 0.1f, 0.1f, 1 };
            text->alignment = UI::TextAnchor::MiddleCenter;
        }
        }
    }
    int64_t frame = 0;
    // Runs one full frame. The frame number picks the text to change, so with 167 counters frame
    // 168 comes back to the text of frame 1 and gives it a new number.
    auto ours = [&] {
        ++frame;
        UI::InputEvent move;
        move.type = UI::InputEvent::Type::PointerMove;
        // The remainder is taken on integers before the conversion, keeping the pointer inside the
        // canvas: frame 1 is at (37, 23), and frame 35 wraps to x = 15, since 1295 - 1280 = 15.
        move.position = { float(frame * 37 % 1280), float(frame * 23 % 720) };
        UI::Input::Enqueue(move);
        // One text changes per frame; the other layouts come from the cache.
        counters[size_t(frame) % counters.size()]->text = "第" + std::to_string(frame % 1000) + "帧";
        Runtime::Step(1.f / 60.f);
        draw.Draw();
        // SDL may queue render commands; flushing makes the drawing happen within the measured
        // time. The peer flushes too, for the same reason.
        SDL_RenderFlush(draw.sdl());
    };
    for (int i = 0; i < 30; ++i)
        ours(); // warm the glyph cache
    // Recorded after the warm-up, so the peer replays an ordinary frame and not one that fills the
    // glyph cache. Recording has to end before timing starts, or our frames would pay for it and
    // the list would no longer be that of one frame.
    std::vector<Render::RecordedCall> calls;
    draw.Record(&calls);
    ours();
    draw.Record(nullptr);
    auto peer = [&] {
        Render::Renderer::Replay(draw.sdl(), calls);
        SDL_RenderFlush(draw.sdl());
    };
    auto seconds = Bench::AlternateRounds(9, 0.15, ours, peer);
    Bench::Print("ui-frame-500", { seconds.ours * 1e3, "ms", 3 }, { seconds.peer * 1e3, "ms", 3 }, seconds.ours / seconds.peer, Bench::Verdict::AtMost(1.5));
    Runtime::Reset();
}

// Compares rates, not times: each side counts the glyphs it drew, and the count is divided by the
// time its round took.
void TextFigure()
{
    Runtime::Reset();
    UI::Toolkit::Reset();
    auto renderer = Render::Renderer::Create({ .width = 1280, .height = 720 });
    if (!renderer || !renderer.Value()->fonts()) {
        std::fprintf(stderr, "text-cjk: no renderer or font\n");
        return;
    }
    auto& draw = *renderer.Value();
    auto* canvas = SceneObject::Create("Canvas", nullptr, TransformKind::Rect);
    canvas->AddComponent<UI::Canvas>();
    auto* object = SceneObject::Create("Text", canvas->transform(), TransformKind::Rect);
    object->rectTransform()->anchorMin = { 0, 0 };
    object->rectTransform()->anchorMax = { 1, 1 };
    // With the anchors stretched over the parent, a negative sizeDelta shrinks the text: a canvas
    // 1280 wide leaves 1240, the width at which the peer wraps.
    object->rectTransform()->sizeDelta = { -40, -40 };
    auto* text = object->AddComponent<UI::Text>();
    text->fontSize = 20;
    std::string paragraph = "发现资源有更新，总计需要下载。下载中，进度百分之四十五。资源版本号初始版本。加载场景成功进入热更场景。"
                            "您的游戏时长还剩一小时二分。当前未登录，登录取消。确定要删除缓存吗？无法获取服务器信息，返回或退出。";
    // The eight variants differ only in the page digit near the end. Stepping through them means
    // that two rounds in a row never set the same string, while the set of glyphs stays small
    // enough to be warmed fully.
    std::vector<std::string> variants;
    for (int i = 0; i < 8; ++i)
        variants.push_back(paragraph + paragraph + "第" + std::to_string(i) + "页");
    int64_t glyphs = 0;
    int64_t round = 0;
    auto ours = [&] {
        text->text = variants[size_t(round++) % variants.size()];
        draw.Draw();
        SDL_RenderFlush(draw.sdl());
        // Relies on the last draw command being that of the text, the only graphic in this scene.
        // A graphic drawn after it would break the count.
        glyphs += int64_t(draw.drawList().commands.back().text->glyphs.size());
    };
    for (int i = 0; i < 16; ++i)
        ours(); // warm the glyph cache
    // Size 20 and the normal style match the text component above, so both sides draw the same
    // amount of work.
    TTF_Font* font = draw.fonts()->Open({ "", 20, UI::FontStyle::Normal });
    int64_t peerGlyphs = 0;
    int64_t peerRound = 0;
    auto peer = [&] {
        auto const& t = variants[size_t(peerRound++) % variants.size()];
        SDL_SetRenderDrawColor(draw.sdl(), 0, 0, 0, 255);
        SDL_RenderClear(draw.sdl());
        // The surface and texture are made and freed in each round, since the peer keeps nothing
        // between frames; that cost belongs to its time.
        SDL_Surface* surface = TTF_RenderUTF8_Blended_Wrapped(font, t.c_str(), SDL_Color { 255, 255, 255, 255 }, 1240);
        SDL_Texture* texture = SDL_CreateTextureFromSurface(draw.sdl(), surface);
        SDL_Rect dst { 20, 20, surface->w, surface->h };
        SDL_RenderCopy(draw.sdl(), texture, nullptr, &dst);
        SDL_RenderFlush(draw.sdl());
        SDL_DestroyTexture(texture);
        SDL_FreeSurface(surface);
        // The peer has no glyph list, so its decoded characters are counted instead.
        peerGlyphs += int64_t(UI::DecodeUtf8(t).size());
    };
    double bestOurs = 0, bestPeer = 0;
    // Five rounds per side, taken in turn, and the best rate of each is kept, as other load on the
    // machine only lowers a rate.
    for (int r = 0; r < 5; ++r) {
        // Cleared per round, which also drops the glyphs counted during the warm-up.
        glyphs = 0;
        auto start = Clock::now();
        while (Bench::SecondsSince(start) < 0.2)
            ours();
        // Read again after the loop because the last call runs past the limit: if it ends at 0.21
        // s, the glyphs are divided by 0.21, not 0.2.
        double seconds = Bench::SecondsSince(start);
        bestOurs = std::max(bestOurs, double(glyphs) / seconds);
        peerGlyphs = 0;
        start = Clock::now();
        while (Bench::SecondsSince(start) < 0.2)
            peer();
        seconds = Bench::SecondsSince(start);
        bestPeer = std::max(bestPeer, double(peerGlyphs) / seconds);
    }
    // A rate, so the ratio reads the other way from the frame figure: above 1 means ours is
    // faster.
    Bench::Print("text-cjk", { bestOurs, "glyphs/s", 0 }, { bestPeer, "glyphs/s", 0 }, bestOurs / bestPeer, Bench::Verdict::Report());
    Runtime::Reset();
}

}

int main(int argc, char** argv)
{
    // Each figure resets the runtime and toolkit itself, so neither depends on the other having
    // run.
    return Bench::Main(argc, argv, { { "ui-frame-500", UIFrameFigure }, { "text-cjk", TextFigure } });
}
