/*
 * Provides the common ground for the startup tests: a reset process with the host installed, a
 * temporary data directory, the sample dialog template and a log capture. A derived fixture that
 * overrides SetUp or TearDown has to call the ones here, its own setup after and its own cleanup
 * before. Tests then create widgets on new objects and advance the engine by hand with Frames.
 */
#pragma once

#include "startup/host_root.h"
#include "startup/message_box.h"
#include "startup/startup_component_types.h"
#include "startup/update_screen.h"
#include "startup/updater.h"
#include "startup/widgets.h"

#include "content/runtime/asset_component.h"
#include "content/runtime/asset_component_config.h"
#include "game/game_component_types.h"
#include "game/global/develop_state_config.h"
#include "platform/core/process_state.h"
#include "platform/engine/application.h"
#include "platform/engine/log/log_capture.h"
#include "platform/engine/runtime.h"
#include "platform/engine/objects/scene_object.h"
#include "platform/engine/ui/button.h"
#include "platform/engine/ui/slider.h"
#include "platform/engine/ui/text.h"
#include "platform/engine/ui/toolkit.h"
#include "platform/taptap/tap_client.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

namespace StartupTest {

// Reads in binary mode, so line endings stay as they are. A file that cannot be opened gives an
// empty string, not an error.
inline std::string ReadText(std::string const& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// A fresh process state around each test, the data directory in a temporary folder, the dialog
// template of the sample application and a log capture.
class Fixture : public testing::Test {
protected:
    void SetUp() override
    {
        Velmor::ProcessState::ResetAll();
        Engine::Application::SetPersistentDataPath(dir.Path().string());
        // Content gets the same folder as the engine's data path, so files a test looks for under
        // dir are the ones the update code writes.
        Tolva::AssetComponentConfig::HotfixPath = dir.Path().string();
        ASSERT_TRUE(Velmor::Startup::InstallHost());
        MessageBox::SetTemplate(ReadText(std::string(VELMOR_SAMPLES) + "/app/Resources/MessageBox.json"));
        // Created last, so the capture holds what the test itself causes and not the messages of
        // the setup above.
        log = std::make_unique<Engine::LogCapture>();
    }
    void TearDown() override
    {
        // The capture ends before the reset, while the state it was created in still exists.
        log.reset();
        Velmor::ProcessState::ResetAll();
    }

    // A widget of type T on a new object.
    template<typename T>
    static T* Widget(std::string name, Engine::SceneObject* parent = nullptr)
    {
        auto* object = Engine::SceneObject::Create(std::move(name), parent ? parent->transform() : nullptr, Engine::TransformKind::Rect);
        return object->AddComponent<T>();
    }
    static void Frames(int count, float deltaTime = 1.f / 60)
    {
        for (int i = 0; i < count; ++i)
            Engine::Runtime::Step(deltaTime);
    }
    // Lines of the information level, in order.
    std::vector<std::string> InfoLines() const { return log->Lines(Engine::LogType::Log); }

    TestSupport::TempDir dir;
    std::unique_ptr<Engine::LogCapture> log;
};

}
