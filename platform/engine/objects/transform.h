#pragma once

#include "platform/engine/objects/component.h"
#include "platform/engine/math_types.h"

#include <string_view>

namespace Engine {

// A scene object's node in the hierarchy with its local position, rotation and scale. Every scene
// object has exactly one (a Transform or a RectTransform), created with it. Main thread.
class Transform : public Component {
public:
    std::string_view TypeName() const override { return "Engine.Transform"; }

    Vector3 localPosition;
    Quaternion localRotation;
    Vector3 localScale = Vector3::One();

    // Null for a root.
    Transform* parent() const;
    Transform* root() const;
    int childCount() const;
    // The child at `index` in sibling order; null when out of range.
    Transform* GetChild(int index) const;
    int GetSiblingIndex() const;
    void SetSiblingIndex(int index);
    void SetAsLastSibling();
    // The child with this name, or a path of names separated by '/'. Null when absent.
    Transform* Find(std::string_view path) const;
    bool IsChildOf(Transform const* ancestor) const;

    // Moves this object under `parent` (null: a root of its current scene), keeping its world
    // position, rotation and scale with WorldPositionStays::Yes. Making an object its own
    // descendant is refused (logged). Activation notifications follow when the change makes the
    // object active or inactive in the hierarchy.
    enum class WorldPositionStays { No, Yes };
    void SetParent(Transform* parent, WorldPositionStays stays = WorldPositionStays::Yes);

    // World space, composed through the parents.
    Vector3 position() const;
    void SetPosition(Vector3 position);
    Quaternion rotation() const;
    void SetRotation(Quaternion rotation);
    Vector3 lossyScale() const;
    Vector3 TransformPoint(Vector3 local) const;
    Vector3 InverseTransformPoint(Vector3 world) const;
};

// A transform of a UI rectangle laid out against its parent rectangle.
class RectTransform final : public Transform {
public:
    std::string_view TypeName() const override { return "Engine.RectTransform"; }

    Vector2 anchorMin { 0.5f, 0.5f };
    Vector2 anchorMax { 0.5f, 0.5f };
    Vector2 anchoredPosition;
    Vector2 sizeDelta { 100, 100 };
    Vector2 pivot { 0.5f, 0.5f };

    // The rectangle in local space (origin at the pivot); sized against the parent's rectangle when
    // the parent is a RectTransform, else against an empty one.
    Rect rect() const;
    enum class Axis { Horizontal = 0, Vertical = 1 };
    // Sets the size along one axis, keeping the anchors.
    void SetSizeWithCurrentAnchors(Axis axis, float size);
};

}
