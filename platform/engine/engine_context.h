#pragma once

// Internal to the engine core: the one resettable context behind the static facades (Time,
// SceneManager, Debug, PlayerPrefs, Application, Runtime). Not for use outside platform/engine.

#include "platform/core/event.h"
#include "platform/engine/log/logger.h"
#include "platform/engine/lifecycle/routine.h"
#include "platform/engine/scenes/scene.h"
#include "platform/engine/objects/scene_object.h"
#include "platform/tasks/main_thread.h"
#include "platform/engine/objects/script_component.h"
#include "platform/engine/lifecycle/tween.h"

#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <variant>
#include <vector>

namespace Engine {
class AsyncOperation;
}

namespace Engine::Detail {

struct PendingSceneOperation; // scene_manager.cpp

struct SceneData {
    enum class State { Building, Loaded, Closing };

    uint32_t index = 0;
    uint32_t generation = 0;
    std::string name;
    std::string path;
    int buildIndex = -1;
    State state = State::Building;
    bool survivor = false;
    std::vector<std::unique_ptr<SceneObject>> roots;

    Scene Handle() const { return Scene(index, generation); }
    // Takes `object` as a root at `at` (the end when out of range).
    void AddRoot(std::unique_ptr<SceneObject> object, size_t at = size_t(-1));
    std::unique_ptr<SceneObject> TakeRoot(SceneObject* object);
};

struct SceneSlot {
    std::unique_ptr<SceneData> data;
    uint32_t generation = 1;
};

struct RoutineState {
    uint64_t id = 0;
    Ref<ScriptComponent> owner;
    std::coroutine_handle<Routine::promise_type> handle;
    bool running = false;
    bool stopped = false;
};

struct InvokeState {
    Ref<ScriptComponent> owner;
    std::string name;
    double due = 0;
    double repeat = 0;
    int64_t frame = 0;
    bool cancelled = false;
};

struct PendingDestroy {
    ObjectId id;
    double due = 0;
};

struct Clock {
    double time = 0;
    double unscaledTime = 0;
    double fixedTime = 0;
    double deltaTime = 0;
    double unscaledDeltaTime = 0;
    double timeScale = 1;
    double fixedDeltaTime = 0.02;
    double maximumDeltaTime = 1.0 / 3.0;
    double accumulator = 0;
    int64_t frameCount = 0;
    bool inFixedStep = false;
    Tasks::Clock::time_point start = Tasks::MainThread::Now();
};

struct ApplicationState {
    std::string version = "0.1.0";
    std::string persistentDataPath;
    std::string streamingAssetsPath;
    std::string cultureName;
    bool isPlaying = true;
    bool quitRequested = false;
    int targetFrameRate = -1;
    Velmor::Event<> quitting;
};

struct PrefsState {
    using Value = std::variant<int32_t, float, std::string>;
    std::map<std::string, Value, std::less<>> values;
    bool loaded = false;
    bool dirty = false;
    // The frame's save failed and nothing changed since: the next frames do not try (and report) again.
    bool saveFailed = false;
    std::string loadedFrom;
};

// One running size tween (tween.cpp).
struct SizeTweenState {
    Ref<RectTransform> rect;
    Vector2 from;
    Vector2 to;
    float duration = 0;
    float elapsed = 0;
    Ease ease = Ease::OutQuad;
};

struct EngineContext {
    EngineContext();
    // Frees what is left without notifications (process exit): objects first, while the lists
    // their destructors update still exist.
    ~EngineContext();
    EngineContext(EngineContext const&) = delete;
    EngineContext& operator=(EngineContext const&) = delete;

    Clock clock;

    std::vector<SceneSlot> scenes; // slot 0 is none
    std::vector<uint32_t> loadOrder; // loaded scenes, not the surviving one
    uint32_t activeScene = 0;
    uint32_t survivorScene = 0;
    std::vector<std::string> buildList;
    // Texts of build-list scenes held by the host, by path (SetBuildSceneText).
    std::map<std::string, std::string, std::less<>> buildTexts;
    std::vector<std::shared_ptr<PendingSceneOperation>> sceneOperations;
    Velmor::Event<Scene, LoadSceneMode> sceneLoaded;
    Velmor::Event<Scene> sceneUnloaded;
    Velmor::Event<Scene, Scene> activeSceneChanged;

    // Script components in the order they were attached. Slots of destroyed ones hold null until
    // the list is compacted, which happens only between passes: passes walk it by index up to the
    // length taken when they began, so components added meanwhile wait for the next pass.
    std::vector<ScriptComponent*> scripts;
    // Beside each slot, what the passes need to know without touching the component: kRunnable
    // (started, enabled and active) and kNeedsStart (enabled and active, not started).
    static constexpr uint8_t kRunnable = 1;
    static constexpr uint8_t kNeedsStart = 2;
    std::vector<uint8_t> scriptState;
    // How many entries of scriptState are kNeedsStart: a frame with none skips the start pass.
    size_t scriptsNeedingStart = 0;
    size_t deadScripts = 0;
    int passDepth = 0;

    std::vector<std::unique_ptr<RoutineState>> routines;
    uint64_t nextRoutineId = 1;
    std::vector<InvokeState> invokes;
    std::vector<PendingDestroy> pendingDestroys;
    std::vector<SizeTweenState> tweens;

    Logger logger;
    ApplicationState application;
    PrefsState prefs;

    SceneData* SceneAt(uint32_t index) const { return index < scenes.size() ? scenes[index].data.get() : nullptr; }
    SceneData* Find(Engine::Scene scene) const;
    SceneData* NewScene(std::string name, std::string path, int buildIndex);
    // Frees the slot (handles to it read as invalid from here on). The scene must be empty.
    void FreeScene(SceneData* scene);
};

EngineContext& Ctx();
// Behind SceneObject::HierarchyVersion: bumped wherever activation, parents or lifetimes change.
uint64_t& HierarchyCounter();
// Destroys everything and starts over with a fresh context.
void ResetContext();

// Where the notifications are made; every change of activation, enabling and destruction goes
// through here.
struct Lifecycle {
    static void Register(ScriptComponent& script);
    static void Unregister(ScriptComponent& script);
    // Brings one script's notifications in line with its state (Awake once active in the
    // hierarchy, OnEnable / OnDisable to match enabled-and-active).
    static void Refresh(ScriptComponent& script);
    // The same for every script of the object and its children, parents first.
    static void RefreshHierarchy(SceneObject& object);
    static void DestroyObject(SceneObject& object);
    static void DestroyComponent(Component& component);
    // True when `object` is a scene object whose hierarchy holds an object being destroyed, or with
    // `running`, when `object` is or holds a script whose callback runs now: its memory is in use
    // further up the stack.
    static bool MustDefer(Object& object, bool running);
    // Whether `object` with its children may go under `parent` within SceneObject::kMaxDepth.
    static bool FitsUnder(SceneObject const& object, SceneObject const* parent);
    // Calls one notification, logging a C++ exception that escapes it.
    static void Call(ScriptComponent& script, void (ScriptComponent::*method)());
    static void Notify(ScriptComponent& script, std::string_view name, NotificationArgs const& args);

    // Recomputes the slot state of one script after its flags changed.
    static void UpdateState(ScriptComponent& script);
    static void RunStarts();
    template<void (ScriptComponent::*Method)()>
    static void RunPass();
    static void RunInvokes();
    enum class RoutinePhase { Frame, EndOfFrame };
    static void RunRoutines(RoutinePhase phase);
    static void RunDeferredDestroys();
    static void StopRoutinesOf(ScriptComponent const& owner);
    static void Compact();

    static SceneObject* NewObject(std::string name, TransformKind kind);
    static std::unique_ptr<SceneObject> Detach(SceneObject& object);
    // Makes `object` the last child of `parent`, or a root of the active scene (made when none).
    static void Place(std::unique_ptr<SceneObject> object, Transform* parent);
    static void SetScene(SceneObject& root, SceneData* scene);
};

}
