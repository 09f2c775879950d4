/*
 * Decides when objects die: at once, or from a queue that RunDeferredDestroys works through. The
 * queue in the engine context holds ids, not pointers, so an object that dies earlier by another
 * way, or is queued twice, simply resolves to null when its turn comes. DontDestroyOnLoad instead
 * moves a whole hierarchy to the surviving scene.
 */
#include "platform/engine/log/debug.h"
#include "platform/engine/engine_context.h"
#include "platform/engine/scenes/scene_manager.h"

namespace Engine {

using Detail::Ctx;
using Detail::Lifecycle;

void Object::Destroy(Object* object, float delaySeconds)
{
    if (!object)
        return;
    if (!dynamic_cast<SceneObject*>(object) && !dynamic_cast<Component*>(object)) {
        Debug::LogError("Destroy: only scene objects and components can be destroyed; '" + object->name + "' is owned elsewhere");
        return;
    }
    auto& ctx = Ctx();
    // At time 10 a delay of 2 makes the entry due at 12; a negative delay counts as 0.
    ctx.pendingDestroys.push_back({ object->GetId(), ctx.clock.time + std::max(0.0, double(delaySeconds)) });
}

namespace {

void DestroyNowOrAtFrameEnd(Object* object, bool deferRunning)
{
    if (!object)
        return;
    // Freeing now would pull the memory from under the code further up the stack.
    if (Lifecycle::MustDefer(*object, deferRunning)) {
        // Due now, so the next RunDeferredDestroys takes it, unless the object must still be
        // deferred then, which queues it again.
        Ctx().pendingDestroys.push_back({ object->GetId(), Ctx().clock.time });
        return;
    }
    if (auto* sceneObject = dynamic_cast<SceneObject*>(object))
        Lifecycle::DestroyObject(*sceneObject);
    else if (auto* component = dynamic_cast<Component*>(object))
        Lifecycle::DestroyComponent(*component);
    else
        Debug::LogError("DestroyImmediate: only scene objects and components can be destroyed; '" + object->name + "' is owned elsewhere");
}

}

void Object::DestroyImmediate(Object* object)
{
    DestroyNowOrAtFrameEnd(object, false);
}

void Object::DestroyImmediateWhenIdle(Object* object)
{
    DestroyNowOrAtFrameEnd(object, true);
}

void Object::DontDestroyOnLoad(Object* object)
{
    SceneObject* sceneObject = dynamic_cast<SceneObject*>(object);
    if (!sceneObject)
        if (auto* component = dynamic_cast<Component*>(object))
            sceneObject = component->gameObject();
    if (!sceneObject) {
        Debug::LogWarning("DontDestroyOnLoad only works for scene objects and their components");
        return;
    }
    auto* root = sceneObject->transform()->root()->gameObject();
    auto* survivor = Ctx().Find(SceneManager::GetSurvivingScene());
    if (root->scene() == survivor->Handle())
        return;
    // Moving between two open scenes leaves activity as it was, so scripts hear nothing. A root
    // from a scene that is not yet loaded can become active through the move and then needs the
    // refresh.
    bool wasActive = root->activeInHierarchy();
    auto owned = Lifecycle::Detach(*root);
    survivor->AddRoot(std::move(owned));
    if (root->activeInHierarchy() != wasActive)
        Lifecycle::RefreshHierarchy(*root);
}

void Detail::Lifecycle::RunDeferredDestroys()
{
    auto& ctx = Ctx();
    if (ctx.pendingDestroys.empty())
        return;
    // Destruction notifications may ask for more destruction; those wait for the next frame.
    auto pending = std::move(ctx.pendingDestroys);
    // A moved-from vector has no guaranteed content; clearing it makes sure that only requests
    // made during the loop are in it afterwards.
    ctx.pendingDestroys.clear();
    std::vector<PendingDestroy> later;
    for (auto& entry : pending) {
        if (entry.due > ctx.clock.time) {
            later.push_back(entry);
            continue;
        }
        Object::DestroyImmediate(Object::Find(entry.id));
    }
    // Joins the entries not yet due with those queued during the loop; assigning `later` alone
    // would lose the new ones.
    later.insert(later.end(), ctx.pendingDestroys.begin(), ctx.pendingDestroys.end());
    ctx.pendingDestroys = std::move(later);
}

}
