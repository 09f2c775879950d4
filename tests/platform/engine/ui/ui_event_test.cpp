/*
 * Checks what a UIEvent does when its listeners change it during a raise, and what a copy or a
 * move of an event carries. The first test is a table: each case puts listeners that append
 * letters to one trace string on the onClick of a fresh Button, and the loop raises the event and
 * compares the trace. The second test works on plain UIEvent<int> objects and needs no engine
 * setup.
 */
#include "tests/platform/engine/ui/ui_fixture.h"

#include "platform/engine/log/log_capture.h"
#include "platform/engine/ui/button.h"
#include "platform/engine/ui/ui_event.h"

#include <stdexcept>
#include <string>

namespace {

using namespace Engine;
using namespace Engine::UI;
using UITest::Fixture;

// Listeners changing the event while it is raised, one throwing, one destroying the event's owner.
TEST_F(Fixture, ListenersThatChangeOrEndTheEventWhileItIsRaised)
{
    struct Case {
        char const* name;
        // Adds listeners to `event` that write to `trace`; `owner` holds the event.
        std::function<void(UIEvent<>& event, std::string& trace, SceneObject* owner)> listen;
        char const* first; // trace after the first raise
        // Null also picks the branch of the loop that expects the button to be gone.
        char const* second; // after a second raise (not made when the owner is gone)
    };
    Case const cases[] = {
        { "added during the raise waits",
            [](UIEvent<>& event, std::string& trace, SceneObject*) {
                event.AddListener([&event, &trace] {
                    trace += "a";
                    // Each raise adds one more of these. The one from the first raise is heard in
                    // the second, while the one from the second raise waits again, so "a" grows to
                    // "aan" and not "aann".
                    event.AddListener([&trace] { trace += "n"; });
                });
            },
            "a", "aan" },
        { "removed before its turn is not called",
            [](UIEvent<>& event, std::string& trace, SceneObject*) {
                // The first listener needs an id that exists only after the second is added, so
                // both share a heap slot that is filled in last. The captured pointer keeps the
                // slot alive after `listen` returns.
                auto later = std::make_shared<UIEvent<>::ListenerId>();
                event.AddListener([&event, &trace, later] {
                    trace += "a";
                    // The second raise removes an id that is already gone, which must change
                    // nothing.
                    event.RemoveListener(*later);
                });
                *later = event.AddListener([&trace] { trace += "b"; });
            },
            "a", "aa" },
        { "a listener that throws is logged and the others run",
            [](UIEvent<>& event, std::string& trace, SceneObject*) {
                event.AddListener([&trace] {
                    trace += "a";
                    throw std::runtime_error("listener failed");
                });
                event.AddListener([&trace] { trace += "b"; });
            },
            "ab", "abab" },
        { "the owner destroyed by a listener ends the raise",
            [](UIEvent<>& event, std::string& trace, SceneObject* owner) {
                event.AddListener([&trace, owner] {
                    trace += "a";
                    // This destroys the button, its event and the running listener's own event
                    // list in the middle of Invoke, so Invoke may not go on to "b".
                    Object::DestroyImmediate(owner);
                });
                event.AddListener([&trace] { trace += "b"; });
            },
            "a", nullptr },
    };
    for (auto const& c : cases) {
        auto* object = Box("Owner", { 0, 0 }, { 10, 10 });
        // The Ref reads as false once the button is destroyed, which a raw pointer could not tell.
        Ref<Button> button(object->AddComponent<Button>());
        std::string trace;
        LogCapture log;
        c.listen(button->onClick, trace, object);
        button->onClick.Invoke();
        EXPECT_EQ(trace, c.first) << c.name;
        if (c.second) {
            ASSERT_TRUE(button) << c.name;
            button->onClick.Invoke();
            EXPECT_EQ(trace, c.second) << c.name;
            Object::DestroyImmediate(object);
        } else {
            EXPECT_FALSE(button) << c.name;
        }
        // The expected count hangs on the word "throws" in the case name, so keep it when
        // renaming. Two raises log one exception each, hence 2.
        bool threw = std::string(c.name).find("throws") != std::string::npos;
        EXPECT_EQ(log.Lines(LogType::Exception).size(), threw ? 2u : 0u) << c.name;
    }
}

TEST(UIEventCopy, ACopyHasTheSameCallsAndListenersAndAMoveKeepsThem)
{
    int heard = 0;
    std::vector<UIEvent<int>> events(1);
    auto id = events[0].AddListener([&heard](int value) { heard += value; });
    events[0].AddListener([&heard](int value) { heard += 10 * value; });
    for (int i = 0; i < 8; ++i)
        events.emplace_back(); // the first one moves as the vector grows
    events[0].Invoke(1);
    EXPECT_EQ(heard, 11);
    UIEvent<int> copy = events[0];
    EXPECT_EQ(copy.GetListenerCount(), 2u);
    // The id was given out before the event moved and was copied, and it still finds its listener
    // here. The other one is left and adds 10 * 2, taking 11 to 31.
    copy.RemoveListener(id); // the same ids
    copy.Invoke(2);
    EXPECT_EQ(heard, 31);
    // Both listeners run, 1 + 10, taking 31 to 42.
    events[0].Invoke(1); // the original keeps both
    EXPECT_EQ(heard, 42);
}

}
