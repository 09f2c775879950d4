// libFuzzer target for the scene file reader: any text opens as a scene or fails with an error and
// leaves nothing behind; a scene that opens is written back and that text opens again.

#include "fuzz/fuzz_check.h"
#include "platform/engine/objects/object.h"
#include "platform/engine/runtime.h"
#include "platform/engine/scenes/scene_file.h"
#include "platform/engine/scenes/scene_manager.h"
#include "platform/tasks/main_thread.h"

#include <string_view>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    Tasks::MainThread::BindToCurrentThread();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size)
{
    using namespace Engine;
    using FuzzSupport::Check;
    Runtime::Reset();
    std::string_view text(reinterpret_cast<char const*>(data), size);
    auto scene = SceneManager::LoadSceneFromText(text, "Fuzz.scene");
    if (!scene) {
        Check(!scene.GetError().message.empty(), "scene_file_fuzz", "an error without text");
    } else {
        std::string written = SceneFile::Write(scene.Value());
        auto again = SceneManager::LoadSceneFromText(written, "Again.scene");
        Check(bool(again), "scene_file_fuzz", "a written scene does not open again");
        Check(SceneFile::Write(again.Value()) == written, "scene_file_fuzz", "a written scene changes when written again");
    }
    Runtime::Reset();
    Tasks::MainThread::Drain();
    return 0;
}
