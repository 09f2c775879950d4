#pragma once

#include "platform/engine/scenes/scene.h"

#include <span>
#include <string>

namespace Engine {

class SceneObject;

// The scene file (and template object) form, JSON:
//   {"objects": [
//     {"id": 1, "name": "Canvas", "active": true, "parent": null,
//      "transform": {"id": 2, "kind": "rect", "position": [0,0,0], "rotation": [0,0,0,1],
//                    "scale": [1,1,1], "anchorMin": [0,0], "anchorMax": [1,1],
//                    "anchoredPosition": [0,0], "sizeDelta": [0,0], "pivot": [0.5,0.5]},
//      "components": [{"id": 3, "type": "Velmor.Core.ClassBind", "enabled": true,
//                      "fields": {"target": {"$ref": 2}}}]}]}
// Only "id" is required of an object (unique among every id of the file: objects, transforms and
// components). "parent" names an object id; children keep file order. "kind" is "plain" (the
// default) or "rect"; the rect values apply to "rect" only. A component's "type" is a name of the
// ComponentRegistry; its "fields" go to the type's stored-field reader, where {"$ref": id} names
// an object, a transform or a component of the same file and null names none.
//
// Writing gives that form back. Main thread.
class SceneFile {
public:
    // The hierarchies of `roots` (a template object when there is one root).
    static std::string Write(std::span<SceneObject* const> roots);
    // Every root of an open scene.
    static std::string Write(Scene scene);
};

}
