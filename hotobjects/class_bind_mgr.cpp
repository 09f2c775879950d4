/*
 * Attaches the interpreted classes listed by scene bindings, in three passes over one list: add,
 * set values, activate. Awake makes the manager the shared instance, subscribes to scene loads and
 * unloads and binds once; a later scene load runs the full search again. The scene list, the found
 * bindings and the instance handle live in one process-wide state, which the static methods and
 * Tools::SearchedScenes read. A scene has to be recorded there before DoBind searches, or its
 * bindings are not found.
 */
#include "hotobjects/class_bind_mgr.h"

#include "hotobjects/class_bind.h"
#include "hotobjects/tools.h"
#include "platform/core/process_state.h"
#include "platform/engine/application.h"
#include "platform/engine/scenes/scene_manager.h"
#include "platform/engine/objects/scene_object.h"

#include <algorithm>

namespace Velmor::Core {

namespace {

struct ManagerState {
    Engine::Ref<ClassBindMgr> instance;
    std::vector<Engine::Scene> loadedScenes;
    std::vector<Engine::Ref<ClassBind>> cbs;

    ManagerState() { cbs.reserve(30); }
};

ManagerState& State()
{
    // Built on the first call, so it is ready whatever the initialization order of other source
    // files.
    static ManagerState state;
    return state;
}

[[maybe_unused]] bool const registered = Velmor::ProcessState::Register("Velmor::Core::ClassBindMgr", Velmor::ProcessState::Stage::Facades, [] { State() = {}; });

// Runs `step` on every record of every live binding of the list, in order; empty records are skipped.
template<typename Step>
void ForEachRecord(std::vector<Engine::Ref<ClassBind>> const& binds, Step&& step)
{
    for (auto const& ref : binds) {
        for (size_t i = 0;; i++) {
            // The handle and the list size are read again for each record, because a step may
            // destroy the binding or change its list. With two records, i takes 0 and 1, and at i
            // = 2 the loop moves on to the next binding.
            auto* bind = ref.Get();
            if (!bind || i >= bind->scriptsToBind.size())
                break;
            if (auto& record = bind->scriptsToBind[i])
                step(*bind, *record);
        }
    }
}

}

std::vector<Engine::Scene> Tools::SearchedScenes()
{
    if (!Engine::Application::isPlaying())
        return { Engine::SceneManager::GetActiveScene() };
    std::vector<Engine::Scene> scenes;
    for (auto scene : State().loadedScenes) {
        if (scene.IsValid())
            scenes.push_back(scene);
    }
    return scenes;
}

std::vector<Engine::Scene>& ClassBindMgr::LoadedScenes()
{
    return State().loadedScenes;
}

std::vector<Engine::Ref<ClassBind>>& ClassBindMgr::Cbs()
{
    return State().cbs;
}

ClassBindMgr* ClassBindMgr::Instance()
{
    return State().instance.Get();
}

void ClassBindMgr::Instantiate()
{
    if (Instance())
        return;
    auto* object = Engine::SceneObject::Create("ClassBindMgr");
    Engine::Object::DontDestroyOnLoad(object);
    object->AddComponent<ClassBindMgr>();
}

void ClassBindMgr::Awake()
{
    if (auto* existing = Instance(); existing && existing != this) {
        // At the end of the frame: the engine's AddComponent that runs this still holds it.
        Engine::Object::Destroy(this);
        return;
    }
    State().instance = this;
    _loaded = Engine::SceneManager::sceneLoaded().Subscribe([this](Engine::Scene scene, Engine::LoadSceneMode mode) { OnSceneLoaded(scene, mode); });
    _unloaded = Engine::SceneManager::sceneUnloaded().Subscribe([this](Engine::Scene scene) { OnSceneUnloaded(scene); });
    auto active = Engine::SceneManager::GetActiveScene();
    // The active scene may have loaded before the subscription above, so it is recorded here by
    // hand; the check keeps it from being listed twice.
    if (std::find(State().loadedScenes.begin(), State().loadedScenes.end(), active) == State().loadedScenes.end())
        State().loadedScenes.push_back(active);
    DoBind();
}

void ClassBindMgr::OnDestroy()
{
    // A duplicate that Awake sent to destruction also ends here and must not clear the state of
    // the manager in use.
    if (State().instance.Get() != this)
        return;
    State().instance = nullptr;
    _loaded.Disconnect();
    _unloaded.Disconnect();
    State().loadedScenes.clear();
    State().cbs.clear();
}

void ClassBindMgr::OnSceneLoaded(Engine::Scene scene, Engine::LoadSceneMode)
{
    if (std::find(State().loadedScenes.begin(), State().loadedScenes.end(), scene) == State().loadedScenes.end())
        State().loadedScenes.push_back(scene);
    DoBind();
}

void ClassBindMgr::OnSceneUnloaded(Engine::Scene scene)
{
    std::erase(State().loadedScenes, scene);
}

void ClassBindMgr::DoBind()
{
    auto found = Tools::FindObjectsOfTypeAll<ClassBind>();
    for (auto* cb : found)
        State().cbs.emplace_back(cb);
    DoBind(found);
}

void ClassBindMgr::DoBind(ClassBind* cb)
{
    if (!cb)
        return;
    auto const& cbs = State().cbs;
    if (std::find(cbs.begin(), cbs.end(), Engine::Ref<ClassBind>(cb)) != cbs.end())
        return;
    DoBind(std::vector<ClassBind*> { cb });
}

void ClassBindMgr::DoBind(std::vector<ClassBind*> const& cbs)
{
    // Handles, so a binding destroyed by a call made during the passes is skipped, not touched.
    std::vector<Engine::Ref<ClassBind>> binds(cbs.begin(), cbs.end());
    // The flags let a repeated bind skip the finished steps of a record. A record whose add left
    // no ClrInstance takes no part in the two later passes and is tried again by the next bind for
    // as long as Added is unset.
    ForEachRecord(binds, [](ClassBind& bind, ClassData& record) {
        if (!record.Added)
            bind.AddClass(record);
    });
    ForEachRecord(binds, [](ClassBind& bind, ClassData& record) {
        if (!record.BoundData && record.ClrInstance)
            bind.SetVal(record);
    });
    ForEachRecord(binds, [](ClassBind& bind, ClassData& record) {
        if (!record.Activated && record.ClrInstance)
            bind.Active(record);
    });
}

}
