#pragma once

#include "platform/engine/scenes/async_operation.h"
#include "platform/core/event.h"
#include "platform/engine/scenes/scene.h"
#include "platform/core/result.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace Engine {

// Scenes: the build list, opening and closing, the active scene, the scene that survives scene
// changes, and the loaded / unloaded events. Main thread.
//
// Where a scene comes from: a path of the build list (or its name, the file name without
// extension), else the scene sources that loaded asset bundles register (FindSceneInSources).
//
// Opening one, in order: it is read and built without notifications; with Single every open scene
// (not the surviving one) closes first - disable and destroy notifications of its objects, then
// sceneUnloaded; the new scene joins the open ones (with Single, or when none is active, it becomes
// the active scene, then activeSceneChanged); Awake and OnEnable of its active objects, parents
// first; then sceneLoaded. A bad file (not JSON, an unknown component type, a missing id, ...)
// opens nothing and closes nothing: the error, naming the file and the place, is logged and returned.
class SceneManager {
public:
    // The scene paths of the build list; index 0 is the first scene. Paths are read as files.
    static void SetBuildList(std::vector<std::string> scenePaths);
    static std::vector<std::string> const& buildList();
    // The build-list scene `path` opens from `text` instead of its file: a first scene that the host
    // opens with the run's settings filled in is opened with them again by index, name or path (a
    // hot reload opens build index 0). Kept until the next SetBuildList.
    static void SetBuildSceneText(std::string path, std::string text);

    // Opens a scene inside the call.
    static Velmor::Result<Scene> LoadScene(std::string_view pathOrName, LoadSceneMode mode = LoadSceneMode::Single);
    static Velmor::Result<Scene> LoadScene(int buildIndex, LoadSceneMode mode = LoadSceneMode::Single);
    // Opens a scene from its text; `path` names it (and its errors).
    static Velmor::Result<Scene> LoadSceneFromText(std::string_view json, std::string_view path, LoadSceneMode mode = LoadSceneMode::Single);

    // Opens a scene over the next frames: built in the first frame step after the call, activated
    // in a later one once allowSceneActivation is true (openings activate in the order asked).
    static std::shared_ptr<AsyncOperation> LoadSceneAsync(std::string_view pathOrName, LoadSceneMode mode = LoadSceneMode::Single);
    static std::shared_ptr<AsyncOperation> LoadSceneAsync(int buildIndex, LoadSceneMode mode = LoadSceneMode::Single);

    // Closes an open scene inside the call (not the surviving one; not the last open scene).
    static bool UnloadScene(Scene scene);
    // Closes it in the next frame step.
    static std::shared_ptr<AsyncOperation> UnloadSceneAsync(Scene scene);

    // A new empty open scene.
    static Scene CreateScene(std::string name);
    static Scene GetActiveScene();
    // False for a scene that is not open.
    static bool SetActiveScene(Scene scene);
    // Open scenes (not the surviving one) in the order they opened.
    static int sceneCount();
    static Scene GetSceneAt(int index);
    static Scene GetSceneByName(std::string_view name);
    static Scene GetSceneByPath(std::string_view path);
    static Scene GetSceneByBuildIndex(int buildIndex);
    // The scene that survives scene changes (made on first use).
    static Scene GetSurvivingScene();
    // Moves a root object to another open scene.
    static void MoveGameObjectToScene(SceneObject* object, Scene scene);

    static Velmor::Event<Scene, LoadSceneMode>& sceneLoaded();
    static Velmor::Event<Scene>& sceneUnloaded();
    // (previous active scene, new active scene)
    static Velmor::Event<Scene, Scene>& activeSceneChanged();
};

}
