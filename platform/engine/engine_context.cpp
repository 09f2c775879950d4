/*
 * Holds the process-wide engine state: creates it on first use, takes default paths and culture
 * from the environment, and replaces it on reset. Ctx and ResetContext share the pointer kept in
 * Current. Scenes live in numbered slots whose generation is copied into their handles, so
 * NewScene can reuse a slot that FreeScene emptied while older handles stop resolving in Find. On
 * teardown, objects go before routines; ResetContext first destroys them through Lifecycle, while
 * the destructor just clears them.
 */
#include "platform/engine/engine_context.h"

#include "platform/core/process_state.h"
#include "platform/core/verify.h"
#include "platform/engine/log/log_handler.h"

#include <filesystem>
#include <algorithm>
#include <cstdlib>

namespace Engine::Detail {

namespace {

std::unique_ptr<EngineContext>& Current()
{
    static std::unique_ptr<EngineContext> context;
    return context;
}

// Exists for its initializer, which hooks the reset into ProcessState during static
// initialization.
[[maybe_unused]] bool const registered = Velmor::ProcessState::Register("Engine::Runtime", Velmor::ProcessState::Stage::World, [] { ResetContext(); });

std::string DefaultDataPath()
{
    // A variable that is set but empty counts as unset. This directory is used as it stands; the
    // fallbacks below append their own subdirectory.
    if (char const* dir = std::getenv("VELMOR_DATA_DIR"); dir && *dir)
        return dir;
    if (char const* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg)
        return std::string(xdg) + "/velmor";
    if (char const* home = std::getenv("HOME"); home && *home)
        return std::string(home) + "/.local/share/velmor";
    std::error_code error;
    auto temp = std::filesystem::temp_directory_path(error);
    return ((error ? std::filesystem::path("/tmp") : temp) / "velmor").string();
}

// "zh_CN.UTF-8" -> "zh-CN"; the C and POSIX locales say nothing.
std::string DefaultCulture()
{
    for (char const* name : { "LC_ALL", "LC_MESSAGES", "LANG" }) {
        char const* value = std::getenv(name);
        if (!value || !*value)
            continue;
        std::string culture(value);
        culture = culture.substr(0, culture.find_first_of(".@"));
        // Moves on to the next variable instead of giving up: LC_ALL=C with LANG=fr_FR.UTF-8
        // yields "fr-FR".
        if (culture == "C" || culture == "POSIX" || culture.empty())
            continue;
        std::replace(culture.begin(), culture.end(), '_', '-');
        return culture;
    }
    return "en-US";
}

}

void SceneData::AddRoot(std::unique_ptr<SceneObject> object, size_t at)
{
    Lifecycle::SetScene(*object, this);
    // The clamp is what makes the default size_t(-1) append.
    if (at > roots.size())
        at = roots.size();
    roots.insert(roots.begin() + ptrdiff_t(at), std::move(object));
}

std::unique_ptr<SceneObject> SceneData::TakeRoot(SceneObject* object)
{
    for (auto it = roots.begin(); it != roots.end(); ++it) {
        if (it->get() == object) {
            // Ownership is taken before the erase, which would otherwise destroy the object.
            auto owned = std::move(*it);
            roots.erase(it);
            Lifecycle::SetScene(*owned, nullptr);
            return owned;
        }
    }
    return nullptr;
}

EngineContext::EngineContext()
    : logger(std::make_shared<ConsoleLogHandler>())
{
    // Slot 0 stays empty so that index 0 can mean no scene; NewScene searches from 1.
    scenes.resize(1);
    application.persistentDataPath = DefaultDataPath();
    application.streamingAssetsPath = "StreamingAssets";
    application.cultureName = DefaultCulture();
}

EngineContext::~EngineContext()
{
    for (auto& slot : scenes)
        if (slot.data)
            slot.data->roots.clear();
    // A coroutine handle does not own its frame, so clearing the list alone would leak it.
    for (auto& routine : routines)
        if (routine && routine->handle)
            routine->handle.destroy();
    routines.clear();
}

SceneData* EngineContext::Find(Engine::Scene scene) const
{
    auto* data = SceneAt(scene.index());
    return data && data->generation == scene.generation() ? data : nullptr;
}

SceneData* EngineContext::NewScene(std::string name, std::string path, int buildIndex)
{
    uint32_t index = 0;
    for (uint32_t i = 1; i < scenes.size(); ++i) {
        if (!scenes[i].data) {
            index = i;
            break;
        }
    }
    if (index == 0) {
        index = uint32_t(scenes.size());
        // Growth may relocate the slots, but SceneData pointers stay valid because each is
        // allocated separately.
        scenes.push_back({});
    }
    auto& slot = scenes[index];
    slot.data = std::make_unique<SceneData>();
    slot.data->index = index;
    slot.data->generation = slot.generation;
    slot.data->name = std::move(name);
    slot.data->path = std::move(path);
    slot.data->buildIndex = buildIndex;
    return slot.data.get();
}

void EngineContext::FreeScene(SceneData* scene)
{
    VERIFY(scene && scene->roots.empty(), "a scene is removed only once it holds no objects");
    // Removed first, so that the replacement active scene picked below cannot be this one.
    std::erase(loadOrder, scene->index);
    if (activeScene == scene->index)
        activeScene = loadOrder.empty() ? 0 : loadOrder.front();
    if (survivorScene == scene->index)
        survivorScene = 0;
    auto& slot = scenes[scene->index];
    // A wrapped counter skips 0, so no scene is ever given generation 0.
    if (++slot.generation == 0)
        slot.generation = 1;
    slot.data.reset();
}

EngineContext& Ctx()
{
    auto& context = Current();
    if (!context)
        context = std::make_unique<EngineContext>();
    return *context;
}

void ResetContext()
{
    auto& context = Current();
    if (context) {
        // Notifications of the objects being torn down may create or destroy others; a few rounds
        // settle that, after which whatever is left goes without notifications.
        for (int round = 0; round < 4; ++round) {
            bool any = false;
            for (auto& slot : context->scenes) {
                if (!slot.data)
                    continue;
                while (!slot.data->roots.empty()) {
                    any = true;
                    auto* root = slot.data->roots.back().get();
                    Lifecycle::DestroyObject(*root);
                    // DestroyObject may already have removed the root, so only its address is
                    // compared. Popping it if it is still last keeps the loop advancing.
                    if (!slot.data->roots.empty() && slot.data->roots.back().get() == root)
                        slot.data->roots.pop_back();
                }
            }
            if (!any)
                break;
        }
        for (auto& routine : context->routines)
            if (routine && routine->handle)
                routine->handle.destroy();
        context->routines.clear();
        // Done while this context is still current, so destructors that call Ctx() reach its lists
        // and not the fresh one's.
        for (auto& slot : context->scenes)
            if (slot.data)
                slot.data->roots.clear();
    }
    auto fresh = std::make_unique<EngineContext>();
    // The replacement is installed before the old context dies, so Ctx() returns a live context
    // throughout.
    auto old = std::exchange(context, std::move(fresh));
    old.reset();
}

}
