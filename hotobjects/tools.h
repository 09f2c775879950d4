#pragma once

#include "platform/engine/objects/object.h"
#include "platform/engine/scenes/scene.h"
#include "platform/engine/objects/scene_object.h"
#include "platform/interp/fwd.h"
#include "platform/interp/instance.h"
#include "platform/interp/result.h"
#include "platform/interp/type.h"
#include "platform/interp/value.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace Velmor::Core {

// Small operations on interpreted objects: finding them on scene objects, looking up interpreted
// types and invoking their methods by name, converting stored texts and numbers to member values,
// and three plain utilities. Stateless except the stand-alone domain. Main thread.
class Tools {
public:
    // The interpreted instances of the carriers on `object` (component order) whose class can be
    // assigned to the named interpreted type (looked up in the boot controller's domain). Carriers
    // without an instance are skipped; empty for an unknown name or a null object.
    static std::vector<Interp::Instance> GetHotComponent(Engine::SceneObject* object, std::string_view typeFullName);
    static std::vector<Interp::Instance> GetHotComponent(Engine::SceneObject* object, Interp::Type type);
    static std::vector<Interp::Instance> GetHotComponent(std::span<Engine::Component* const> carriers, Interp::Type type);
    // As GetHotComponent over the object and all its descendants, inactive ones included.
    static std::vector<Interp::Instance> GetHotComponentInChildren(Engine::SceneObject* object, std::string_view typeFullName);
    // Asks the engine to destroy (end of frame) every carrier on `object` holding `instance`.
    static void DestroyHotComponent(Engine::SceneObject* object, Interp::Instance const& instance);
    // Every carrier among the script components of the active objects of the loaded scenes.
    static std::vector<Engine::Component*> GetAllComponentAdapters();
    // The scene object of a scene object, an interpreted instance (FindGOForHotClass) or a component;
    // null otherwise.
    static Engine::SceneObject* GetSceneObject(Interp::Value const& value);
    static Engine::SceneObject* GetSceneObject(Engine::Object* object);
    // The scene object of an interpreted component's carrier; null for other instances.
    static Engine::SceneObject* FindGOForHotClass(Interp::Instance const& instance);
    // The value for a member of type `fieldType` found on a referenced object: the object itself
    // when it is of that type, else on its scene object the transform (rectangle transform first),
    // the first carrier whose instance fits an interpreted type, or the component of a native type.
    static Interp::Value GetInstanceFromGO(Interp::Type fieldType, Engine::Object* obj);

    // The boot controller's domain in play mode; otherwise a stand-alone domain with the hot assembly
    // and the registrations, made anew on each call (the previous one is forgotten). Null when none
    // can be made, also before the composition root has handed over the registrations.
    static Interp::Domain* Domain();
    // The registrations a stand-alone domain gets: the boot layer's registration discovery, which
    // lies above this layer and is handed down once by the composition root.
    using Registrations = void (*)(Interp::Domain& domain);
    static void SetRegistrations(Registrations registrations);
    static Interp::Type GetHotType(std::string_view fullName);
    static Interp::Type GetHotILType(std::string_view fullName);
    // A new instance (parameterless constructor), or none for an unknown type or a failing constructor.
    static Interp::Instance GetHotInstance(std::string_view fullName);
    static bool HasHotType(std::string_view fullName);
    static bool IsVBehaviourType(Interp::Type type);
    static bool IsVBehaviourType(std::string_view fullName);
    // Static, parameterless, in the boot controller's domain; none when it is missing.
    static Interp::Result<Interp::Value> InvokeHotMethod(std::string_view typeFullName, std::string_view methodName);
    // The method of that name on the instance (or static when `instance` is none) with the arguments.
    static Interp::Result<Interp::Value> InvokeHotMethod(std::string_view typeFullName, std::string_view methodName,
        Interp::Value const& instance, std::span<Interp::Value const> arguments);
    struct ParameterInfo {
        std::string name;
        Interp::Type type;
    };
    // The parameters of the public method of that name, or none when there is none.
    static std::optional<std::vector<ParameterInfo>> GetHotMethodParams(Interp::Type type, std::string_view methodName);
    static bool CanAssignTo(Interp::Instance const& instance, Interp::Type type);
    static Interp::Type GetRealType(Interp::Type type);

    // A member value parsed from text for a number, bool or string member; none for other types.
    // A text that does not parse (or a missing one for a bool) is an error.
    static Interp::Result<Interp::Value> GetPrimitiveFromString(Interp::Type type, std::optional<std::string_view> text);
    // An array or list of the member's element type from texts (primitive) or objects. False, and
    // `value` untouched, when the member is neither an array nor a list; the parse error of the
    // first text that does not parse as the element type.
    static Interp::Result<bool> MakeHotArray(Interp::Type type, bool primitive, Interp::Value& value,
        std::optional<std::span<std::string const>> pLst, std::optional<std::span<Engine::Object* const>> lst);
    static std::optional<std::vector<std::string>> GetEnumAllNames(Interp::Type type);
    static Interp::Result<Interp::Value> GetEnumObjectFromNumber(Interp::Type type, int64_t number);
    static Interp::Result<int64_t> GetEnumValueAsNumber(Interp::Type type, std::string_view name);
    // `value` converted to the destination type; its default after a logged failure.
    static Interp::Value ConvertSimpleType(Interp::Value const& value, Interp::Type destination);

    // Whole seconds since 1970-01-01 00:00 UTC.
    static int64_t TimeStamp();
    // "1.50KB", "1.00MB", "10.00B".
    static std::string GetDisplaySize(float downloadSpeed);
    static void EnsureEndWith(std::string& text, std::string_view suffix);

    // Every T component on the objects of the searched scenes (ClassBindMgr's loaded scenes in play
    // mode, the active scene otherwise), inactive objects included, roots in order, each root's
    // hierarchy depth-first.
    template<typename T>
    static std::vector<T*> FindObjectsOfTypeAll()
    {
        std::vector<T*> found;
        for (Engine::Scene scene : SearchedScenes()) {
            for (auto* root : scene.GetRootGameObjects()) {
                auto inRoot = root->GetComponentsInChildren<T>(Engine::Object::FindInactive::Include);
                found.insert(found.end(), inRoot.begin(), inRoot.end());
            }
        }
        return found;
    }
    static std::vector<Engine::Scene> SearchedScenes();

    // The engine's script component base type in a domain.
    static Interp::Type ScriptComponentType(Interp::Domain& domain);
    // Forgets the stand-alone domain (tests).
    static void ResetStatics();
};

}
