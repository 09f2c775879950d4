// ui-text-set-1k: 1,000 Text.text assignments from C# (each text a new score, built in C#) and the
// frame drawn offscreen at 1280x720, beside the same 1,000 texts set natively (the same strings built
// in C++) and the same frame drawn. ms per frame, lower is better.
//
//   bench_platform_interp_ui --figures   prints the figure line, ours beside the peer
#include "bench/figures.h"
#include "platform/engine/objects/scene_object.h"
#include "platform/engine/runtime.h"
#include "platform/engine/ui/canvas.h"
#include "platform/engine/ui/text.h"
#include "platform/engine/ui/toolkit.h"
#include "platform/interp/domain.h"
#include "platform/interp/engine/engine_binding.h"
#include "platform/interp/memory_stream.h"
#include "platform/interp/runtime.h"
#include "platform/render/renderer.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

using namespace Engine;

constexpr int kTexts = 1000;
constexpr int kColumns = 40;

// Takes its own copy to sort, so the caller's order stays. Nine samples give index 4, the true
// middle; an even count gives the upper of the two middle ones. The list must not be empty.
double Median(std::vector<double> samples)
{
    std::sort(samples.begin(), samples.end());
    return samples[samples.size() / 2];
}

void TextSetFigure()
{
    Runtime::Reset();
    UI::Toolkit::Reset();
    UI::Toolkit::RegisterComponents();
    auto renderer = Render::Renderer::Create({ .width = 1280, .height = 720 });
    if (!renderer || !renderer.Value()->fonts()) {
        std::fprintf(stderr, "ui-text-set-1k: no renderer or font\n");
        // The figure function returns nothing, so a failure is passed on through this call.
        Bench::MarkFailed();
        return;
    }
    auto& draw = *renderer.Value();
    auto domain = Interp::Domain::Create();
    std::ifstream file(std::filesystem::path(VELMOR_BENCH_INTERP_DIR) / "UiText.dll", std::ios::binary);
    // The whole assembly is read into memory here; a file that cannot be opened gives no bytes at
    // this point, not an error.
    std::vector<uint8_t> bytes { std::istreambuf_iterator<char>(file), {} };
    auto code = Interp::MemoryStream::FromBytes(bytes);
    if (!domain || !domain.Value()->LoadAssembly(code)) {
        std::fprintf(stderr, "ui-text-set-1k: the fixture does not load\n");
        Bench::MarkFailed();
        return;
    }
    Interp::Domain& managed = *domain.Value();

    auto* canvas = SceneObject::Create("Canvas", nullptr, TransformKind::Rect);
    canvas->AddComponent<UI::Canvas>()->referenceResolution = { 1280, 720 };
    std::vector<UI::Text*> texts;
    std::vector<Interp::Value> ids;
    // 40 columns and 25 rows make cells of 32 by 28.8. The row count is an integer division, so
    // kColumns has to divide kTexts exactly or the last row falls below the canvas.
    float w = 1280.f / kColumns, h = 720.f / float(kTexts / kColumns);
    for (int i = 0; i < kTexts; ++i) {
        auto* object = SceneObject::Create("Score", canvas->transform(), TransformKind::Rect);
        auto* rt = object->rectTransform();
        // Anchors and pivot sit at the parent's top left, so y runs negative downwards: text 41 is
        // in column 1, row 1, at (32, -28.8).
        rt->anchorMin = rt->anchorMax = rt->pivot = { 0, 1 };
        rt->anchoredPosition = { float(i % kColumns) * w, -float(i / kColumns) * h };
        rt->sizeDelta = { w, h };
        auto* text = object->AddComponent<UI::Text>();
        text->fontSize = 10;
        texts.push_back(text);
        ids.emplace_back(text->GetId());
    }
    auto array = managed.CreateArray(managed.FindType("Engine.UI.Text"), ids);
    // An empty value stands in when the array failed; the test below stops at !array before
    // passing it on.
    Interp::Value held[] { array ? Interp::Value(array.Value()) : Interp::Value() };
    if (!array || !managed.InvokeStatic("UiText", "Hold", held)) {
        std::fprintf(stderr, "ui-text-set-1k: the texts do not reach the fixture\n");
        Bench::MarkFailed();
        return;
    }

    // Shared by both sides, so the number moves on with each call whichever side runs. In the
    // peer, round 3 writes 3000 to 3999, which keeps each assignment a real change of text.
    int round = 0;
    auto frame = [&] {
        // A fixed time step, so the engine sees the same game time per frame however long the
        // frame takes.
        Runtime::Step(1.f / 60.f);
        draw.Draw();
    };
    auto ours = [&] {
        Interp::Value argument[] { Interp::Value(int32_t(round++)) };
        (void)managed.InvokeStatic("UiText", "SetAll", argument);
        frame();
    };
    auto peer = [&] {
        int start = round++ * kTexts;
        for (int i = 0; i < kTexts; ++i)
            texts[size_t(i)]->text = "得分 " + std::to_string(start + i);
        frame();
    };
    // Warm: the glyphs of every digit are cached, the managed code compiled.
    for (int i = 0; i < 3; ++i) {
        ours();
        peer();
    }
    // Three warm-up pairs leave round at 6. The peer ran last, with start 5000, so the last text
    // must read 5999, which is 6 * 1000 - 1.
    if (texts.back()->text != "得分 " + std::to_string(round * kTexts - 1)) {
        std::fprintf(stderr, "ui-text-set-1k: the texts were not set\n");
        Bench::MarkFailed();
    }
    std::vector<double> oursMs, peerMs;
    for (int i = 0; i < 9; ++i) {
        auto pair = Bench::AlternateRounds(1, 0.2, ours, peer);
        oursMs.push_back(pair.ours * 1000);
        peerMs.push_back(pair.peer * 1000);
    }
    double o = Median(oursMs), p = Median(peerMs);
    // The ratio is ours over the peer's, so lower is better: 3 ms against 2.5 ms gives 1.2, within
    // the limit of 1.5.
    Bench::Print("ui-text-set-1k", { o, "ms" }, { p, "ms" }, o / p,
        Bench::Verdict::AtMost(1.5, "1,000 texts set and one frame drawn, medians of alternating rounds; peer: the same texts set natively"));
    Runtime::Reset();
}

}

int main(int argc, char** argv)
{
    Interp::InstallEngineBinding();
    if (auto started = Interp::Runtime::Start(); !started) {
        std::fprintf(stderr, "the runtime does not start: %s\n", started.GetError().message.c_str());
        return 1;
    }
    return Bench::Main(argc, argv, { { "ui-text-set-1k", TextSetFigure } });
}
