#pragma once

#include "platform/render/png_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace TestSupport {

struct ImageDifference {
    int mismatched = 0; // pixels with a channel off by more than the tolerance
    double share = 0; // of all pixels
};

// Pixels of `a` and `b` that differ by more than `tolerance` in a channel; all of them when the
// sizes differ.
inline ImageDifference CompareImages(Engine::Render::Pixels const& a, Engine::Render::Pixels const& b, int tolerance)
{
    ImageDifference d;
    if (a.width != b.width || a.height != b.height) {
        d.mismatched = a.width * a.height;
        d.share = 1;
        return d;
    }
    for (size_t i = 0; i < a.rgba.size(); i += 4) {
        int worst = 0;
        for (size_t c = 0; c < 4; ++c)
            worst = std::max(worst, std::abs(int(a.rgba[i + c]) - int(b.rgba[i + c])));
        d.mismatched += worst > tolerance;
    }
    d.share = double(d.mismatched) / double(a.width * a.height);
    return d;
}

// Checks a frame against the reference PNG at `reference`; VELMOR_UPDATE_REFERENCES=1 writes it
// instead. A failing frame is kept in the current folder as "actual_" + its name for a look.
inline void ExpectMatchesReference(Engine::Render::Pixels const& frame, std::filesystem::path const& reference, double allowedShare)
{
    if (char const* update = std::getenv("VELMOR_UPDATE_REFERENCES"); update && std::string(update) == "1") {
        auto written = Engine::Render::WritePng(reference.string(), frame);
        ASSERT_TRUE(written) << written.GetError().message;
        return;
    }
    auto expected = Engine::Render::ReadPng(reference.string());
    ASSERT_TRUE(expected) << expected.GetError().message;
    auto difference = CompareImages(frame, expected.Value(), 48);
    if (difference.share > allowedShare) {
        auto name = reference.filename().string();
        auto kept = std::filesystem::current_path() / ("actual_" + name);
        (void)Engine::Render::WritePng(kept.string(), frame);
        ADD_FAILURE() << name << ": " << difference.mismatched << " pixels differ (" << difference.share * 100 << "%, allowed "
                      << allowedShare * 100 << "%); this frame is in " << kept;
    }
}

}
