/*
 * Plays a scripted sequence of input events through the engine and compares, frame by frame, a
 * line of text that managed code builds from its input queries. The script must be started before
 * the first Runtime::Step, and each step must come before the read that checks its frame. A second
 * test covers queries for axes, touches, buttons and keys that do not exist.
 */
#include "interp_test_support.h"

#include "platform/core/process_state.h"
#include "platform/engine/runtime.h"
#include "platform/engine/ui/scripted_input.h"

using namespace Interp;
using namespace InterpTest;

namespace {

// Folds errors into the returned text, so a managed exception shows up in the comparison instead
// of ending the test.
std::string Text(Result<Value> result)
{
    if (!result)
        return "error: " + result.GetError().FullText();
    return result->AsString() ? *result->AsString() : result->Describe();
}

class InterpInput : public testing::Test {
protected:
    // Input and engine state belong to the process, so it is reset on both sides: a key left down
    // here would be seen by whichever test runs next.
    void SetUp() override { Velmor::ProcessState::ResetAll(); }
    void TearDown() override { Velmor::ProcessState::ResetAll(); }
};

}

TEST_F(InterpInput, KeysAxesMouseAndTouchesOfScriptedInputReadFromManagedCode)
{
    Domain& domain = FixtureDomain();
    auto script = Engine::UI::ScriptedInput::Parse(R"({"events": [
        {"frame": 1, "type": "key", "key": "right", "frames": 3},
        {"frame": 2, "type": "keydown", "key": "a"},
        {"frame": 2, "type": "down", "position": [10, 20]},
        {"frame": 3, "type": "key", "key": "space"},
        {"frame": 3, "type": "down", "position": [50, 60], "pointer": 2},
        {"frame": 4, "type": "up", "position": [10, 20]},
        {"frame": 4, "type": "keyup", "key": "a"},
        {"frame": 4, "type": "keydown", "key": "w"},
        {"frame": 5, "type": "move", "position": [55, 60], "pointer": 2},
        {"frame": 5, "type": "text", "text": "好"},
        {"frame": 6, "type": "up", "position": [55, 60], "pointer": 2}
    ]})", "keys");
    ASSERT_TRUE(script) << script.GetError().message;
    script.Value()->Start();
    // Frames of 0.1 s: the smoothed axis moves 0.3 a frame.
    std::string const expected[] = {
        "v*.... h1 0.30 v0 0.00 m(0.0, 0.0, 0.0) []",
        "*.v*... h0 0.00 v0 0.00 mv*(10.0, 20.0, 0.0) []",
        "*.*..v^. h0 0.00 v0 0.00 m*(10.0, 20.0, 0.0) 2:Began(50.0, 60.0)[]",
        "^.^.v*.. h0 0.00 v1 0.30 m^(10.0, 20.0, 0.0) 2:Stationary(50.0, 60.0)[]",
        "..*.. h0 0.00 v1 0.60 m(10.0, 20.0, 0.0) 2:Moved(55.0, 60.0)[好]",
        "..*.. h0 0.00 v1 0.90 m(10.0, 20.0, 0.0) 2:Ended(55.0, 60.0)[]",
        "..*.. h0 0.00 v1 1.00 m(10.0, 20.0, 0.0) []",
    };
    // Index 0 is script frame 1. The key held for three frames from frame 1 reads as released on
    // frame 4. The axis climbs 0.30, 0.60, 0.90 and then stops at 1.00 instead of 1.20, because w
    // is never released.
    for (size_t frame = 0; frame < std::size(expected); ++frame) {
        Engine::Runtime::Step(0.1f);
        EXPECT_EQ(Text(domain.InvokeStatic("Fixture.InputUse", "Read")), expected[frame]) << "frame " << frame + 1;
    }
}

TEST_F(InterpInput, BadQueriesRaiseOrReadAsNothing)
{
    Domain& domain = FixtureDomain();
    struct Case {
        char const* what;
        char const* expected;
    };
    // An unknown axis or touch index raises, while an unknown button or key just reads as not
    // pressed.
    Case const cases[] = {
        { "axis", "System.ArgumentException: Input Axis Jump is not setup." },
        { "touch", "System.ArgumentOutOfRangeException: Index out of bounds." },
        { "button", "False" },
        { "key", "False" },
    };
    for (auto const& row : cases)
        EXPECT_EQ(Text(domain.InvokeStatic("Fixture.InputUse", "Misuse", std::vector<Value> { Value(std::string(row.what)) })), row.expected) << row.what;
}
