/*
 * Calls static interpreted methods that use host functions, and checks their results or what they
 * trace. One test drives a wait through the content runtime's own update; the other passes number
 * pairs through Min, including NaN.
 */
#include "tests/hotobjects/hot_fixture.h"

#include "content/runtime/asset_component.h"

#include <cmath>
#include <limits>

using namespace HotTest;

namespace {

class HotObjectCallsTest : public HotObjectsTest { };

TEST_F(HotObjectCallsTest, InterpretedCodeAwaitsFrameTimeOfTheContentRuntime)
{
    // The call returns while the wait is still pending. Only the updates below move it on; no
    // engine frame is stepped.
    ASSERT_TRUE(FixtureDomain().InvokeStatic("HotUpdateScripts.HostCalls", "AwaitFrameTime", std::vector<Interp::Value> { Interp::Value(0.5f) }));
    // Frames of 0.2 s: the summed time reaches 0.5 on the third.
    Tolva::AssetComponent::Update(0.2f);
    Tolva::AssetComponent::Update(0.2f);
    EXPECT_EQ(TakeTrace(), "");
    Tolva::AssetComponent::Update(0.2f);
    EXPECT_EQ(TakeTrace(), "waited 0.5");
}

TEST_F(HotObjectCallsTest, InterpretedCodeTakesTheSmallerValue)
{
    float const nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        float a, b, expected;
    };
    // A NaN first value is returned as it is (no comparison with it holds).
    Case const cases[] = { { 3, 2, 2 }, { 2, 3, 2 }, { -1, -1, -1 }, { 1, nan, 1 } };
    for (auto const& c : cases) {
        auto min = FixtureDomain().InvokeStatic("HotUpdateScripts.HostCalls", "Min", std::vector<Interp::Value> { Interp::Value(c.a), Interp::Value(c.b) });
        ASSERT_TRUE(min) << min.GetError().FullText();
        // An absent number never equals the expected value, so a result of another type fails here
        // too.
        EXPECT_EQ(min.Value().AsNumber<float>(), c.expected) << c.a << " " << c.b;
    }
    // NaN does not equal even itself, so this case cannot be a row of the table and needs isnan.
    auto first = FixtureDomain().InvokeStatic("HotUpdateScripts.HostCalls", "Min", std::vector<Interp::Value> { Interp::Value(nan), Interp::Value(1.0f) });
    ASSERT_TRUE(first);
    EXPECT_TRUE(std::isnan(*first.Value().AsNumber<float>()));
}

}
