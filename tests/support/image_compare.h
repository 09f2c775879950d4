#pragma once

#include "platform/render/png_file.h"

#include <algorithm>
#include <cstdlib>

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

}
