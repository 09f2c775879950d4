/*
 * Checks that ScriptedInput refuses malformed scripts with an exact message, and that a valid
 * script really drives the UI. Parse gives either a script or an error. After Start the script
 * plays while Runtime::Step advances the frames, and its clicks reach ordinary buttons that note
 * the frame they were hit in.
 */
#include "tests/platform/engine/ui/ui_fixture.h"

#include "platform/engine/log/log_capture.h"
#include "platform/engine/lifecycle/time.h"
#include "platform/engine/ui/button.h"
#include "platform/engine/ui/scripted_input.h"

namespace {

using namespace Engine;
using namespace Engine::UI;
using UITest::Fixture;

// A script text and the complete message it must produce, not just a part of it.
struct BadScript {
    char const* json;
    char const* error;
};

class BadScripts : public testing::TestWithParam<BadScript> { };

TEST_P(BadScripts, AreRefusedNamingTheStep)
{
    auto parsed = ScriptedInput::Parse(GetParam().json, "input.json");
    // Has to stop the test here, since reading the error below makes sense only after a refusal.
    ASSERT_FALSE(parsed);
    EXPECT_EQ(parsed.GetError().message, GetParam().error);
}

// Broken syntax and repeated fields are reported as line:column, other faults by the step's index
// from 0. The first text has 12 characters, so 1:13 is just past its end; in the second, column 26
// is where the repeated "frame" begins. Several cases use a bare array, which is accepted in place
// of an object with "events".
INSTANTIATE_TEST_SUITE_P(Parse, BadScripts,
    testing::Values(
        BadScript { "{\"events\": [", "input.json:1:13: not valid JSON" },
        BadScript { "{\"events\": [{\"frame\": 1, \"frame\": 2, \"type\": \"click\", \"target\": \"A\"}]}", "input.json:1:26: events[0]: field \"frame\" is given twice" },
        BadScript { "{\"steps\": []}", "input.json: the document needs an \"events\" array" },
        BadScript { "[{\"frame\": 1, \"type\": \"clack\", \"position\": [1, 2]}]", "input.json: events[0]: unknown type \"clack\"" },
        BadScript { "[{\"frame\": 1, \"type\": \"click\", \"target\": \"A\"}, {\"type\": \"click\", \"target\": \"A\"}]",
            "input.json: events[1]: a step needs exactly one of \"frame\" and \"time\"" },
        BadScript { "[{\"frame\": -1, \"type\": \"click\", \"target\": \"A\"}]", "input.json: events[0]: \"frame\" must be a whole number from 0" },
        BadScript { "[{\"frame\": 1, \"type\": \"click\"}]", "input.json: events[0]: a pointer step needs exactly one of \"position\" and \"target\"" },
        BadScript { "[{\"frame\": 1, \"type\": \"click\", \"position\": [1]}]", "input.json: events[0]: \"position\" must be [x, y]" },
        BadScript { "[{\"frame\": 1, \"type\": \"drag\", \"position\": [1, 1], \"to\": [2, 2], \"frames\": 0}]", "input.json: events[0]: \"frames\" must be 1..10000" },
        BadScript { "[{\"frame\": 1, \"type\": \"key\", \"key\": \"f13\"}]", "input.json: events[0]: unknown key \"f13\"" },
        BadScript { "[{\"frame\": 1, \"type\": \"keydown\", \"key\": \"w\", \"frames\": 3}]", "input.json: events[0]: only a \"key\" step holds its key for \"frames\"" },
        BadScript { "[{\"frame\": 1, \"type\": \"key\", \"key\": \"w\", \"frames\": 0}]", "input.json: events[0]: \"frames\" must be 1..10000" },
        BadScript { "[{\"frame\": 1, \"type\": \"text\", \"txt\": \"a\"}]", "input.json: events[0]: unknown field \"txt\"" }));

TEST_F(Fixture, ScriptedStepsPlayAtTheirFramesAndTimes)
{
    std::vector<std::string> clicks;
    for (auto [name, x] : { std::pair { "Left", -50.f }, std::pair { "Right", 50.f } }) {
        auto* button = Box(name, { x, 0 }, { 40, 40 })->AddComponent<Button>();
        button->onClick.AddListener([&clicks, name, this] { clicks.push_back(std::string(name) + "@" + std::to_string(Time::frameCount())); });
    }
    // The first step finds its button by object path, starting at the canvas, and the second by
    // screen point: the canvas centre is at 100, so Right at x = 50 is hit at 150.
    auto script = ScriptedInput::Parse(R"({"events": [
        {"frame": 2, "type": "click", "target": "Canvas/Left"},
        {"time": 0.1, "type": "click", "position": [150, 100]},
        {"frame": 3, "type": "click", "target": "Canvas/Missing"}
    ]})",
        "input.json");
    ASSERT_TRUE(script) << script.GetError().message;
    LogCapture log;
    script.Value()->Start();
    // Eight steps of 0.02 s reach 0.16 s, enough to pass the step at 0.1 s, which falls on frame 5
    // (5 * 0.02).
    for (int i = 0; i < 8; ++i)
        Engine::Runtime::Step(0.02f);
    // Frame 2 after the start; then the first frame at 0.1 s; a step waits for the one before it.
    EXPECT_EQ(clicks, (std::vector<std::string> { "Left@2", "Right@5" }));
    // A missing target must not stall the script: the step is logged and skipped, and the script
    // still counts as finished.
    EXPECT_TRUE(script.Value()->finished());
    EXPECT_EQ(log.Lines(LogType::Error), std::vector<std::string> { "input.json: events[2]: no active object \"Canvas/Missing\" under a canvas; the step is skipped" });
}

}
