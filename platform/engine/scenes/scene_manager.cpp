/*
 * Finds, loads, activates and closes scenes and keeps the list of open ones in the engine context.
 * A load goes through locating the scene, reading its text, building it unseen and activating it;
 * LoadNow does this in one go, while the asynchronous calls queue an entry that
 * AdvanceSceneOperations carries forward over several calls. Open scenes are replaced only during
 * activation, so a load that fails earlier leaves them alone. Events run callers' code, which may
 * load or close scenes; for that reason several loops here work on copies and look scenes up
 * again.
 */
#include "platform/engine/scenes/scene_manager.h"

#include "platform/engine/log/debug.h"
#include "platform/engine/engine_context.h"
#include "platform/engine/scenes/scene_builder.h"
#include "platform/engine/scenes/scene_source.h"
#include "platform/core/regular_file.h"

#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>

namespace Engine {

using Detail::Ctx;
using Detail::Lifecycle;
using Detail::SceneData;

namespace Detail {

// One queued load or unload, shared between the context's queue and the copy that
// AdvanceSceneOperations walks. `built` means that building was attempted, not that it succeeded;
// `finished` marks the entry for removal from the queue.
struct PendingSceneOperation {
    enum class Kind { Load, Unload };
    Kind kind = Kind::Load;
    std::shared_ptr<AsyncOperation> operation;
    // Load
    std::string request;
    // From 0 up it decides what is loaded and `request` is ignored; -1 means look up by `request`.
    int buildIndex = -1;
    LoadSceneMode mode = LoadSceneMode::Single;
    // A handle, not a pointer: calls may pass before activation, and the scene has to be looked up
    // again by then.
    Scene staged;
    bool built = false;
    // Unload
    Scene target;
    bool finished = false;
};

}

struct SceneOperations {
    // The fields are set before the completion fires, because handlers are given the operation and
    // read its result. An empty error means success.
    static void Finish(AsyncOperation& operation, Scene scene, std::string error)
    {
        operation._progress = 1;
        operation._done = true;
        operation._scene = scene;
        operation._error = std::move(error);
        operation._completed.TrySetResult();
    }
    static void SetProgress(AsyncOperation& operation, float progress) { operation._progress = progress; }
};

void AsyncOperation::OnCompleted(std::function<void(AsyncOperation&)> callback)
{
    // Handlers run inside the frame's scene step: one that throws goes to the exception log, and the
    // other handlers, the scene operations and the frame go on.
    _completed.OnCompleted([this, callback = std::move(callback)] {
        try {
            callback(*this);
        } catch (...) {
            Debug::LogException(std::current_exception());
        }
    });
}

namespace {

// Where a scene's text comes from. With isFile set, the path is opened and `text` stays empty;
// otherwise `text` is the content and the path serves only for names and messages.
struct Located {
    std::string path;
    int buildIndex = -1;
    bool isFile = false;
    std::string text; // when it came from a source
};

// "levels/Intro.json" gives "Intro"; only the last extension goes, so "a.b.json" gives "a.b".
std::string StemOf(std::string_view path)
{
    return std::filesystem::path(std::string(path)).stem().string();
}

// Entry `i` of the build list: its file, or the text the host holds for it.
Located BuildListEntry(size_t i)
{
    auto const& ctx = Ctx();
    auto const& path = ctx.buildList[i];
    if (auto held = ctx.buildTexts.find(path); held != ctx.buildTexts.end())
        return Located { path, int(i), false, held->second };
    return Located { path, int(i), true, {} };
}

// Exact paths are tried over the whole list before bare names. With the list "a/Menu.json",
// "Menu", a request for "Menu" gives the second entry, although the stem of the first matches as
// well. Among equal stems the earliest entry wins, and other sources are asked last.
Velmor::Result<Located> Locate(std::string_view pathOrName)
{
    auto const& list = Ctx().buildList;
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i] == pathOrName)
            return BuildListEntry(i);
    for (size_t i = 0; i < list.size(); ++i)
        if (StemOf(list[i]) == pathOrName)
            return BuildListEntry(i);
    if (auto text = FindSceneInSources(pathOrName))
        return Located { std::string(pathOrName), -1, false, std::move(*text) };
    return Velmor::Error { "Scene '" + std::string(pathOrName) + "' couldn't be loaded: it is not in the build list and no loaded asset bundle has it" };
}

Velmor::Result<Located> Locate(int buildIndex)
{
    auto const& list = Ctx().buildList;
    if (buildIndex < 0 || size_t(buildIndex) >= list.size())
        return Velmor::Error { "Scene with build index " + std::to_string(buildIndex) + " couldn't be loaded: the build list has " + std::to_string(list.size()) + " scenes" };
    return BuildListEntry(size_t(buildIndex));
}

Velmor::Result<std::string> ReadText(Located const& located)
{
    if (!located.isFile)
        return located.text;
    // The size limit applies to files only; text that is already held is returned without this
    // check.
    auto text = Velmor::ReadRegularFileText(located.path, Velmor::kDocumentMaxBytes);
    if (!text)
        return Velmor::Error { "scene file: " + text.GetError().message };
    return text;
}

// Reads and builds a scene without notifications; nothing is left behind on failure.
Velmor::Result<SceneData*> Stage(Located const& located, std::string_view text)
{
    auto& ctx = Ctx();
    auto* scene = ctx.NewScene(StemOf(located.path), located.path, located.buildIndex);
    auto built = Detail::SceneBuilder::Build(text, located.path, *scene);
    if (!built) {
        // A failed Build has already removed its objects, so only the scene itself remains to be
        // freed.
        ctx.FreeScene(scene);
        return built.GetError();
    }
    return scene;
}

// Does nothing if the scene is already active, so no event is raised. Otherwise the new index is
// stored first, and handlers asking for the active scene get the new one. With no previous scene
// they receive an empty handle as the first argument.
void SetActive(SceneData* scene)
{
    auto& ctx = Ctx();
    auto* previous = ctx.SceneAt(ctx.activeScene);
    if (previous == scene)
        return;
    Scene before = previous ? previous->Handle() : Scene();
    ctx.activeScene = scene->index;
    ctx.activeSceneChanged.Invoke(before, scene->Handle());
}

// Destroys every root (with notifications), then tells the scene is gone and frees it.
void Close(SceneData* scene)
{
    auto& ctx = Ctx();
    // Taken now because the events below need it when the scene data is gone.
    Scene handle = scene->Handle();
    // Destruction notifications may create objects in this scene; those go too.
    for (int guard = 0; !scene->roots.empty() && guard < 100000; ++guard) {
        auto* root = scene->roots.front().get();
        Lifecycle::DestroyObject(*root);
        // Takes the root out if destroying it left it in the list; otherwise the loop would pick
        // the same one again. The old pointer is compared, not followed.
        if (!scene->roots.empty() && scene->roots.front().get() == root)
            scene->roots.erase(scene->roots.begin());
    }
    // Handlers of sceneUnloaded see a scene that is no longer loaded, so an attempt to unload it
    // again or to move an object into it is refused.
    scene->state = SceneData::State::Closing;
    bool wasActive = ctx.activeScene == scene->index;
    ctx.sceneUnloaded.Invoke(handle);
    // Releases what the bounded loop above left over and what handlers added since.
    scene->roots.clear();
    ctx.FreeScene(scene);
    // ctx.activeScene is read again after the scene is freed, and the change is told only if it
    // names a scene then. Activate clears it before closing a scene that is being replaced, so no
    // event comes from here in that case.
    if (wasActive) {
        if (auto* next = ctx.SceneAt(ctx.activeScene))
            ctx.activeSceneChanged.Invoke(handle, next->Handle());
    }
}

// Closes the others if asked, then enters the scene into the open list, makes it active where due,
// refreshes its roots and finally raises sceneLoaded. Additive mode takes over as active scene
// only if there is none.
Scene Activate(SceneData* scene, LoadSceneMode mode)
{
    auto& ctx = Ctx();
    if (mode == LoadSceneMode::Single) {
        // A copy, because closing runs handlers that may open or close scenes and so change the
        // list. Each index is looked up again for the same reason. The surviving scene is not
        // entered in this list and therefore stays.
        auto open = ctx.loadOrder;
        for (auto index : open) {
            auto* other = ctx.SceneAt(index);
            if (other && other != scene && other->state == SceneData::State::Loaded) {
                // No activeSceneChanged for a scene that is about to be replaced.
                if (ctx.activeScene == index)
                    ctx.activeScene = 0;
                Close(other);
            }
        }
    }
    scene->state = SceneData::State::Loaded;
    ctx.loadOrder.push_back(scene->index);
    if (mode == LoadSceneMode::Single || !ctx.SceneAt(ctx.activeScene))
        SetActive(scene);
    Scene handle = scene->Handle();
    // Refreshing one root may destroy another or alter the root list, so weak references are
    // collected first and tested one at a time.
    std::vector<Ref<SceneObject>> roots;
    for (auto& root : scene->roots)
        roots.emplace_back(root.get());
    for (auto& root : roots)
        if (auto* object = root.Get())
            Lifecycle::RefreshHierarchy(*object);
    // If the scene was closed during the refresh, the event is skipped and the returned handle is
    // no longer valid.
    if (ctx.Find(handle))
        ctx.sceneLoaded.Invoke(handle, mode);
    return handle;
}

// The result as it is, its error logged first.
template<typename T>
Velmor::Result<T> Logged(Velmor::Result<T> result)
{
    if (!result)
        Debug::LogError(result.GetError().message);
    return result;
}

// Each step logs its own error and TRY returns it. The order matters: Activate, which closes the
// open scenes in Single mode, is reached only after the new scene has been built completely.
Velmor::Result<Scene> LoadNow(Velmor::Result<Located> located, LoadSceneMode mode)
{
    auto place = TRY(Logged(std::move(located)));
    auto text = TRY(Logged(ReadText(place)));
    auto* staged = TRY(Logged(Stage(place, text)));
    return Activate(staged, mode);
}

// Nothing is looked up or read yet; a scene that does not exist shows up as an error on the
// operation during a later AdvanceSceneOperations.
std::shared_ptr<AsyncOperation> Queue(std::string request, int buildIndex, LoadSceneMode mode)
{
    auto pending = std::make_shared<Detail::PendingSceneOperation>();
    pending->operation = std::make_shared<AsyncOperation>();
    pending->request = std::move(request);
    pending->buildIndex = buildIndex;
    pending->mode = mode;
    Ctx().sceneOperations.push_back(pending);
    return pending->operation;
}

}

namespace Detail {

// Moves each queued entry on by at most one stage: a load is built in one call and activated in a
// later one. Entries queued by handlers during the walk wait for the next call.
void AdvanceSceneOperations()
{
    auto& ctx = Ctx();
    if (ctx.sceneOperations.empty())
        return;
    auto operations = ctx.sceneOperations; // finishing runs callers' code, which may queue more
    // Set by a built load whose activation is held back. Later activations and unloads then wait
    // for it, while later loads are still read and built.
    bool blocked = false;
    for (auto& pending : operations) {
        auto& operation = *pending->operation;
        if (pending->kind == PendingSceneOperation::Kind::Unload) {
            if (blocked)
                continue;
            // Looked up before unloading, as the handle is dead afterwards. A scene that was
            // already gone counts as done without an error on the operation, although UnloadScene
            // logs one.
            auto* scene = ctx.Find(pending->target);
            bool ok = SceneManager::UnloadScene(pending->target);
            pending->finished = true;
            SceneOperations::Finish(operation, pending->target, ok || !scene ? "" : "the scene could not be closed");
            continue;
        }
        if (!pending->built) {
            // Set before the attempt, so a failing load is not tried again on the next call.
            pending->built = true;
            auto located = pending->buildIndex >= 0 ? Locate(pending->buildIndex) : Locate(pending->request);
            // A placeholder only; each branch below replaces it.
            Velmor::Result<SceneData*> staged = Velmor::Error {};
            if (!located) {
                staged = located.GetError();
            } else if (auto text = ReadText(located.Value()); !text) {
                staged = text.GetError();
            } else {
                staged = Stage(located.Value(), text.Value());
            }
            if (!staged) {
                Debug::LogError(staged.GetError().message);
                pending->finished = true;
                SceneOperations::Finish(operation, Scene(), staged.GetError().message);
                continue;
            }
            pending->staged = staged.Value()->Handle();
            // The value stays at 0.9 until Finish sets it to 1, so a caller holding back
            // activation sees 0.9 as ready.
            SceneOperations::SetProgress(operation, 0.9f);
            continue; // activation comes in a later frame at the earliest
        }
        if (blocked)
            continue;
        if (!operation.allowSceneActivation) {
            blocked = true;
            continue;
        }
        auto* scene = ctx.Find(pending->staged);
        pending->finished = true;
        if (!scene) {
            SceneOperations::Finish(operation, Scene(), "the scene was dropped before activation");
            continue;
        }
        Scene opened = Activate(scene, pending->mode);
        SceneOperations::Finish(operation, opened, "");
    }
    // Removes from the real queue, not the copy. Both share the entries, so the marks set above
    // count here, and entries added meanwhile stay.
    std::erase_if(ctx.sceneOperations, [](auto const& pending) { return pending->finished; });
}

void CloseAllScenes()
{
    auto& ctx = Ctx();
    auto open = ctx.loadOrder;
    // The surviving scene is missing from loadOrder, so it is added by hand and closes last. Index
    // 0 means that it was never created.
    if (ctx.survivorScene)
        open.push_back(ctx.survivorScene);
    for (auto index : open)
        if (auto* scene = ctx.SceneAt(index); scene && scene->state == SceneData::State::Loaded)
            Close(scene);
}

}

// Also forgets the texts held for scenes, so SetBuildSceneText has to be called after this, not
// before.
void SceneManager::SetBuildList(std::vector<std::string> scenePaths)
{
    Ctx().buildList = std::move(scenePaths);
    Ctx().buildTexts.clear();
}

// The path must equal the entry in the build list character for character, or the text is not
// found and the entry is read as a file.
void SceneManager::SetBuildSceneText(std::string path, std::string text) { Ctx().buildTexts[std::move(path)] = std::move(text); }
std::vector<std::string> const& SceneManager::buildList() { return Ctx().buildList; }

Velmor::Result<Scene> SceneManager::LoadScene(std::string_view pathOrName, LoadSceneMode mode)
{
    return LoadNow(Locate(pathOrName), mode);
}

Velmor::Result<Scene> SceneManager::LoadScene(int buildIndex, LoadSceneMode mode)
{
    return LoadNow(Locate(buildIndex), mode);
}

// The path is not opened; it gives the scene its name and appears in errors. The scene has no
// build index.
Velmor::Result<Scene> SceneManager::LoadSceneFromText(std::string_view json, std::string_view path, LoadSceneMode mode)
{
    return LoadNow(Located { std::string(path), -1, false, std::string(json) }, mode);
}

std::shared_ptr<AsyncOperation> SceneManager::LoadSceneAsync(std::string_view pathOrName, LoadSceneMode mode)
{
    return Queue(std::string(pathOrName), -1, mode);
}

std::shared_ptr<AsyncOperation> SceneManager::LoadSceneAsync(int buildIndex, LoadSceneMode mode)
{
    // Only negative values are settled here, since -1 in the queue means look up by name. An index
    // past the end is queued and fails when Locate checks it.
    if (buildIndex < 0) {
        // Keeps the index form's error message instead of a lookup by an empty name.
        auto pending = Queue("", -1, mode);
        auto located = Locate(buildIndex);
        Debug::LogError(located.GetError().message);
        // The entry that was just queued is the last one. Marking it built and finished keeps it
        // from being taken for real work.
        Detail::PendingSceneOperation* entry = Ctx().sceneOperations.back().get();
        entry->built = true;
        entry->finished = true;
        SceneOperations::Finish(*pending, Scene(), located.GetError().message);
        std::erase_if(Ctx().sceneOperations, [](auto const& p) { return p->finished; });
        return pending;
    }
    return Queue("", buildIndex, mode);
}

bool SceneManager::UnloadScene(Scene scene)
{
    auto& ctx = Ctx();
    auto* data = ctx.Find(scene);
    if (!data || data->survivor || data->state != SceneData::State::Loaded) {
        Debug::LogError("UnloadScene: the scene is not open");
        return false;
    }
    // At least one scene stays open. The surviving scene does not count, as it is not in this
    // list.
    if (ctx.loadOrder.size() <= 1) {
        Debug::LogError("UnloadScene: unloading the last open scene '" + data->name + "' is not supported");
        return false;
    }
    Close(data);
    return true;
}

// The handle is not checked until the entry is processed, so a bad one is reported then and not
// here.
std::shared_ptr<AsyncOperation> SceneManager::UnloadSceneAsync(Scene scene)
{
    auto pending = std::make_shared<Detail::PendingSceneOperation>();
    pending->kind = Detail::PendingSceneOperation::Kind::Unload;
    pending->operation = std::make_shared<AsyncOperation>();
    pending->target = scene;
    Ctx().sceneOperations.push_back(pending);
    return pending->operation;
}

Scene SceneManager::CreateScene(std::string name)
{
    auto& ctx = Ctx();
    auto* scene = ctx.NewScene(std::move(name), "", -1);
    // Takes the same path as a load, so sceneLoaded is raised for an empty scene too.
    return Activate(scene, LoadSceneMode::Additive);
}

Scene SceneManager::GetActiveScene()
{
    auto& ctx = Ctx();
    auto* scene = ctx.SceneAt(ctx.activeScene);
    return scene ? scene->Handle() : Scene();
}

// Refuses quietly, without a log entry. Choosing the scene that is already active returns true and
// raises no event.
bool SceneManager::SetActiveScene(Scene scene)
{
    auto* data = Ctx().Find(scene);
    if (!data || data->survivor || data->state != SceneData::State::Loaded)
        return false;
    SetActive(data);
    return true;
}

int SceneManager::sceneCount() { return int(Ctx().loadOrder.size()); }

// Indices follow the order of activation and shift when an earlier scene closes. An index out of
// range gives an empty handle.
Scene SceneManager::GetSceneAt(int index)
{
    auto& ctx = Ctx();
    if (index < 0 || size_t(index) >= ctx.loadOrder.size())
        return {};
    return ctx.SceneAt(ctx.loadOrder[size_t(index)])->Handle();
}

namespace {
template<typename Match>
Scene FindOpen(Match match)
{
    auto& ctx = Ctx();
    // Only activated scenes are searched, in opening order, so the earliest of several matches
    // wins and a staged scene is not found.
    for (auto index : ctx.loadOrder)
        if (auto* scene = ctx.SceneAt(index); scene && match(*scene))
            return scene->Handle();
    return {};
}
}

Scene SceneManager::GetSceneByName(std::string_view name)
{
    return FindOpen([&](SceneData const& scene) { return scene.name == name; });
}

Scene SceneManager::GetSceneByPath(std::string_view path)
{
    return FindOpen([&](SceneData const& scene) { return scene.path == path; });
}

Scene SceneManager::GetSceneByBuildIndex(int buildIndex)
{
    // Scenes outside the build list carry -1, so without the test a request for -1 would match one
    // of them.
    return FindOpen([&](SceneData const& scene) { return buildIndex >= 0 && scene.buildIndex == buildIndex; });
}

// Creates the scene on first use. It is set to Loaded directly rather than through Activate, so it
// raises no events and does not enter loadOrder, which is what spares it when a Single load
// replaces the rest.
Scene SceneManager::GetSurvivingScene()
{
    auto& ctx = Ctx();
    auto* survivor = ctx.SceneAt(ctx.survivorScene);
    if (!survivor) {
        survivor = ctx.NewScene("DontDestroyOnLoad", "", -1);
        survivor->state = SceneData::State::Loaded;
        survivor->survivor = true;
        ctx.survivorScene = survivor->index;
    }
    return survivor->Handle();
}

// Unlike SetActiveScene, this accepts the surviving scene as a target, which is how an object is
// kept across loads.
void SceneManager::MoveGameObjectToScene(SceneObject* object, Scene scene)
{
    auto* data = Ctx().Find(scene);
    if (!object || !data || data->state != SceneData::State::Loaded) {
        Debug::LogError("MoveGameObjectToScene: the scene is not open");
        return;
    }
    if (object->transform()->parent()) {
        Debug::LogError("MoveGameObjectToScene: only root objects can be moved to another scene");
        return;
    }
    if (object->scene() == scene)
        return;
    bool wasActive = object->activeInHierarchy();
    // Ownership is held here between the two scenes. Activity is compared before and after, so an
    // object whose active state is unchanged by the move is not refreshed.
    auto owned = Lifecycle::Detach(*object);
    data->AddRoot(std::move(owned));
    if (object->activeInHierarchy() != wasActive)
        Lifecycle::RefreshHierarchy(*object);
}

Velmor::Event<Scene, LoadSceneMode>& SceneManager::sceneLoaded() { return Ctx().sceneLoaded; }
Velmor::Event<Scene>& SceneManager::sceneUnloaded() { return Ctx().sceneUnloaded; }
Velmor::Event<Scene, Scene>& SceneManager::activeSceneChanged() { return Ctx().activeSceneChanged; }

}
