/*
 * Guards the promise that one ResetAll call clears the process-wide state of every layer listed
 * here, so tests sharing a process do not affect each other. Each table row pairs a change with a
 * check for the default value. The test resets, applies all changes while confirming that each
 * check notices its own, resets again and repeats the checks.
 */
#include "platform/core/process_state.h"

#include "content/runtime/asset_component_config.h"
#include "content/update/content_signature.h"
#include "content/update/download_bundle_helper.h"
#include "content/update/file_committer.h"
#include "hotobjects/class_bind_mgr.h"
#include "hotobjects/loom.h"
#include "boot/json/json_mapper.h"
#include "host/log/game_stats.h"
#include "boot/registration/adaptor_list.h"
#include "platform/engine/scenes/scene_manager.h"
#include "platform/engine/objects/scene_object.h"
#include "platform/engine/lifecycle/time.h"
#include "platform/engine/ui/input.h"
#include "platform/taptap/local_tap_client.h"
#include "platform/tasks/main_thread.h"
#include "startup/message_box.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// What one test may leave behind in each layer, and that the next test finds the default again
// after the reset every fixture runs.
TEST(ProcessStateLayers, ResetAllBringsBackTheDefaultOfEveryLayer)
{
    // The adaptor list is not compared with zero because it may hold built-in entries. Their
    // number is taken before any change, and the adaptor row compares against it through its
    // by-reference capture.
    auto const builtInAdaptors = Velmor::Core::AdaptorList::Entries().size();
    // A row must change exactly what its isDefault reads. For the fixed step, 0.02 is the default,
    // change sets 0.5, and the second reset must bring back 0.02. The timer row uses a deadline
    // one hour ahead so that the timer is still pending when it is checked.
    struct Case {
        char const* what;
        std::function<void()> change;
        std::function<bool()> isDefault;
    } const cases[] = {
        { "tasks: a timer of the main thread", [] { Tasks::MainThread::AddTimer(Tasks::Clock::now() + std::chrono::hours(1), [] {}); },
            [] { return Tasks::MainThread::PendingTimers() == 0; } },
        { "engine: objects of the scene", [] { Engine::SceneObject::Create("Left"); }, [] { return !Engine::SceneObject::Find("Left"); } },
        { "engine: the fixed step", [] { Engine::Time::SetFixedDeltaTime(0.5f); }, [] { return Engine::Time::fixedDeltaTime() == 0.02f; } },
        { "ui: the screen size", [] { Engine::UI::Screen::SetSize(10, 10); }, [] { return Engine::UI::Screen::width() == 1280 && Engine::UI::Screen::height() == 720; } },
        { "taptap: the client", [] { TapTap::SetClient(std::make_unique<TapTap::LocalTapClient>(TapTap::LocalTapClient::Settings {})); },
            [] { return TapTap::Client() == nullptr; } },
        { "content: a setting", [] { Tolva::AssetComponentConfig::MaxDownLoadCount = 1; }, [] { return Tolva::AssetComponentConfig::MaxDownLoadCount == 8; } },
        { "content: package keys", [] { Tolva::ContentSignature::PackagePublicKeys["Main"] = "key"; }, [] { return Tolva::ContentSignature::PackagePublicKeys.empty(); } },
        { "content: the retry delay", [] { Tolva::DownloadBundleHelper::RetryDelayFirst = std::chrono::milliseconds(1); },
            [] { return Tolva::DownloadBundleHelper::RetryDelayFirst == std::chrono::milliseconds(200); } },
        { "content: durable commits", [] { Tolva::FileCommitter::Durable = false; }, [] { return Tolva::FileCommitter::Durable; } },
        { "host: the statistics switch", [] { Velmor::Core::GameStats::Debug = true; }, [] { return !Velmor::Core::GameStats::Debug; } },
        { "host: JSON mappers", [] { Velmor::Core::JsonMapper::RegisterExporter("Left", nullptr); }, [] { return Velmor::Core::JsonMapper::Count() == 0; } },
        { "host: adaptors", [] { (void)Velmor::Core::AdaptorList::SetAdaptor("Left", nullptr); },
            [&] { return Velmor::Core::AdaptorList::Entries().size() == builtInAdaptors; } },
        { "hotobjects: scenes seen by the binder", [] { Velmor::Core::ClassBindMgr::LoadedScenes().push_back(Engine::SceneManager::GetActiveScene()); },
            [] { return Velmor::Core::ClassBindMgr::LoadedScenes().empty(); } },
        { "hotobjects: queued actions", [] { Velmor::Core::Loom::QueueOnMainThread([] {}); }, [] { return Velmor::Core::Loom::QueuedCount() == 0; } },
        { "startup: the dialog template", [] { MessageBox::SetTemplate("{}"); }, [] { return MessageBox::Template().empty(); } },
    };
    // Another test in the same process may have run before this one, so the starting point is made
    // explicit.
    Velmor::ProcessState::ResetAll();
    for (auto const& c : cases) {
        SCOPED_TRACE(c.what);
        // Stops the test at the first row that does not start from its default, since its later
        // checks would prove nothing.
        ASSERT_TRUE(c.isDefault()) << "not the default to begin with";
        c.change();
        // Shows that the check can fail. Without this, a change that had no effect would let the
        // row pass after the reset.
        EXPECT_FALSE(c.isDefault());
    }
    // A single reset follows all the changes, so it has to clear the layers while all of them are
    // dirty together.
    Velmor::ProcessState::ResetAll();
    for (auto const& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_TRUE(c.isDefault());
    }
}

}
