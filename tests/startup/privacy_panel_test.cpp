/*
 * Checks that a stored consent value decides whether the privacy panel stays open, and that
 * agreeing stores the value, hides the panel and raises its event. The tests build panels through
 * one helper that activates the object last, because the panel makes its decision during
 * activation. Consent passes from one panel to the next through the integer preference
 * "privacySate", which the tests write or read directly.
 */
#include "startup/host_root.h"
#include "tests/startup/startup_fixture.h"

#include "startup/privacy_panel.h"

#include "platform/engine/settings/player_prefs.h"

namespace StartupTest {
namespace {

class PrivacyPanelTest : public Fixture {
protected:
    // A panel whose consent event counts into `raised` (or has no listener), on an inactive object
    // that is then enabled, as a scene opens it.
    UI::PrivacyPanel* MakePanel(int* raised, bool debug = false)
    {
        if (debug) {
            // The debug flag has to be in place before the panel is activated below, or a stored 1
            // would hide the panel at once.
            auto* config = Engine::SceneObject::Create("DevelopState")->AddComponent<Game::Global::DevelopStateConfig>();
            config->isDebug = true;
            config->Awake();
        }
        auto* object = Engine::SceneObject::Create("PrivacyPanel");
        object->SetActive(false);
        auto* panel = object->AddComponent<UI::PrivacyPanel>();
        // Added while the object is still inactive: with consent already stored the event fires
        // inside SetActive(true), and a later listener would miss it.
        if (raised)
            panel->configuredEvent.AddListener([raised] { ++*raised; });
        object->SetActive(true);
        return panel;
    }
};

TEST_F(PrivacyPanelTest, StoredConsentDecidesWhetherThePanelShows)
{
    struct Case {
        char const* name;
        std::optional<int> stored;
        bool debug;
        bool shown;
        int raised;
    } const cases[] = {
        { "first start", std::nullopt, false, true, 0 },
        { "agreed before", 1, false, false, 1 },
        { "any non-zero value agrees", 2, false, false, 1 },
        { "debug build asks again", 1, true, true, 0 },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        // SetUp ran once for the whole test, so each case repeats its reset and host setup;
        // otherwise the value 1 of one case could reach the next.
        Velmor::ProcessState::ResetAll();
        ASSERT_TRUE(Velmor::Startup::InstallHost());
        Engine::Application::SetPersistentDataPath(dir.Path().string());
        Engine::PlayerPrefs::DeleteAll();
        if (c.stored)
            Engine::PlayerPrefs::SetInt("privacySate", *c.stored);
        int raised = 0;
        auto* panel = MakePanel(&raised, c.debug);
        EXPECT_EQ(panel->gameObject()->activeSelf(), c.shown);
        EXPECT_EQ(raised, c.raised);
    }
}

TEST_F(PrivacyPanelTest, AgreeingStoresConsentHidesThePanelAndRaisesTheEventOnce)
{
    int raised = 0;
    auto* panel = MakePanel(&raised);
    // Frames passing without an answer must not count as consent.
    Frames(3);
    EXPECT_EQ(raised, 0);
    panel->OnNotification("AgreeInvoke", {});
    EXPECT_EQ(raised, 1);
    EXPECT_FALSE(panel->gameObject()->activeSelf());
    EXPECT_EQ(Engine::PlayerPrefs::GetInt("privacySate"), 1);
    Frames(1);

    // The stored value survives a restart: the next start raises the event at once.
    Engine::Runtime::Reset();
    Engine::Application::SetPersistentDataPath(dir.Path().string());
    int again = 0;
    auto* next = MakePanel(&again);
    EXPECT_EQ(again, 1);
    EXPECT_FALSE(next->gameObject()->activeSelf());
}

TEST_F(PrivacyPanelTest, AgreeingWithoutListenersStillStoresAndHides)
{
    auto* panel = MakePanel(nullptr);
    panel->AgreeInvoke();
    EXPECT_FALSE(panel->gameObject()->activeSelf());
    EXPECT_EQ(Engine::PlayerPrefs::GetInt("privacySate"), 1);
}

TEST_F(PrivacyPanelTest, QuitAsksTheApplicationToQuitAndLogs)
{
    auto* panel = MakePanel(nullptr);
    panel->OnNotification("Quit", {});
    EXPECT_TRUE(Engine::Application::quitRequested());
    EXPECT_TRUE(log->Contains("Quit Game"));
}

}
}
