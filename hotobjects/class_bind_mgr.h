#pragma once

#include "platform/core/event.h"
#include "platform/engine/objects/object.h"
#include "platform/engine/scenes/scene.h"
#include "platform/engine/objects/script_component.h"

#include <vector>

namespace Velmor::Core {

class ClassBind;

// Binds the class bindings of every loaded scene in three passes (all instances and disabled
// carriers, then all values, then all activations), so values may refer to instances made by later
// records and nothing interpreted runs before every value is set. Main thread.
class ClassBindMgr final : public Engine::ScriptComponent {
public:
    std::string_view TypeName() const override { return "Velmor.Core.ClassBindMgr"; }

    // Creates the scene object "ClassBindMgr" (surviving scene changes) with the manager, which
    // binds the active scene at once, unless a manager exists. The boot calls it after the hot
    // code's set-up entry; hot reload destroys the manager's object. Main thread.
    static void Instantiate();
    static ClassBindMgr* Instance();
    // Full search of the loaded scenes: every binding found is appended to Cbs and bound.
    static void DoBind();
    // Binds one binding unless a full search found it before (it is not added to Cbs).
    static void DoBind(ClassBind* cb);
    // The list pass: add, value and activation passes over the bindings in order. The redirection
    // of Instantiate hands it the bindings of a fresh copy.
    static void DoBind(std::vector<ClassBind*> const& cbs);

    // The scenes the manager has seen loaded, in order; what FindObjectsOfTypeAll searches.
    static std::vector<Engine::Scene>& LoadedScenes();
    // Every binding a full search found, in order.
    static std::vector<Engine::Ref<ClassBind>>& Cbs();

    void Awake() override;
    void OnDestroy() override;

private:
    void OnSceneLoaded(Engine::Scene scene, Engine::LoadSceneMode mode);
    void OnSceneUnloaded(Engine::Scene scene);

    Velmor::Connection _loaded;
    Velmor::Connection _unloaded;
};

}
