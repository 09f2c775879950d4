/*
 * Answers hierarchy queries and works out world-space values by recursing through the parents.
 * Nothing is cached, so the local fields may be written directly, and a world read costs more the
 * deeper the object lies. The links live in the scene objects: a parent owns its children and a
 * scene owns its roots, so moving an object means handing over its owning pointer.
 */
#include "platform/engine/objects/transform.h"

#include "platform/engine/log/debug.h"
#include "platform/engine/engine_context.h"
#include "platform/engine/objects/scene_object.h"

#include <algorithm>

namespace Engine {

using Detail::Lifecycle;

Transform* Transform::parent() const
{
    auto* parentObject = gameObject()->_parent;
    return parentObject ? parentObject->transform() : nullptr;
}

Transform* Transform::root() const
{
    return gameObject()->Root()->transform();
}

int Transform::childCount() const
{
    return int(gameObject()->_children.size());
}

Transform* Transform::GetChild(int index) const
{
    auto& children = gameObject()->_children;
    if (index < 0 || size_t(index) >= children.size())
        return nullptr;
    return children[size_t(index)]->transform();
}

namespace {
// Null for an object with a parent, whose siblings are in the parent's children, and for a root
// without a scene. Callers deal with the parent case first and pass null here.
std::vector<std::unique_ptr<SceneObject>>* SiblingList(SceneObject* object, Detail::SceneData* scene, SceneObject* parent)
{
    (void)object;
    if (parent)
        return nullptr;
    return scene ? &scene->roots : nullptr;
}
}

int Transform::GetSiblingIndex() const
{
    auto* object = gameObject();
    auto const* list = object->_parent ? &object->_parent->_children : SiblingList(object, object->_scene, nullptr);
    if (!list)
        return 0;
    for (size_t i = 0; i < list->size(); ++i)
        if ((*list)[i].get() == object)
            return int(i);
    return 0;
}

void Transform::SetSiblingIndex(int index)
{
    auto* object = gameObject();
    auto* list = object->_parent ? &object->_parent->_children : SiblingList(object, object->_scene, nullptr);
    if (!list)
        return;
    int from = GetSiblingIndex();
    // Ownership is taken out first, so the erase destroys an emptied pointer and not the object.
    auto owned = std::move((*list)[size_t(from)]);
    list->erase(list->begin() + from);
    // Clamped after the removal, so the index is the final position. In A, B, C, D, moving A to 2
    // gives B, C, A, D; index 9 becomes 3, the end, and -2 becomes 0.
    size_t to = std::clamp(index, 0, int(list->size()));
    list->insert(list->begin() + ptrdiff_t(to), std::move(owned));
}

void Transform::SetAsLastSibling()
{
    // Relies on SetSiblingIndex clamping a huge index to the end.
    SetSiblingIndex(1 << 30);
}

// Takes one name per step and looks only at direct children. The first child with the name wins
// and there is no going back: if two children are called A and only the second has B, "A/B" gives
// null. An empty path returns this transform, and "A/" the same as "A".
Transform* Transform::Find(std::string_view path) const
{
    auto const* current = this;
    while (!path.empty()) {
        auto slash = path.find('/');
        auto part = path.substr(0, slash);
        path = slash == std::string_view::npos ? std::string_view {} : path.substr(slash + 1);
        Transform* next = nullptr;
        for (auto& child : current->gameObject()->_children) {
            if (child->name == part) {
                next = child->transform();
                break;
            }
        }
        if (!next)
            return nullptr;
        current = next;
    }
    return const_cast<Transform*>(current);
}

// Counts a transform as its own child, which is how SetParent also refuses to put an object under
// itself.
bool Transform::IsChildOf(Transform const* ancestor) const
{
    for (auto const* each = this; each; each = each->parent())
        if (each == ancestor)
            return true;
    return false;
}

void Transform::SetParent(Transform* newParent, WorldPositionStays stays)
{
    auto* object = gameObject();
    if (newParent == parent())
        return;
    if (newParent && newParent->IsChildOf(this)) {
        Debug::LogError("SetParent: '" + object->name + "' cannot become a child of its own descendant '" + newParent->gameObject()->name + "'", object);
        return;
    }
    if (newParent && !Lifecycle::FitsUnder(*object, newParent->gameObject())) {
        Debug::LogError("SetParent: '" + object->name + "' would lie deeper than " + std::to_string(SceneObject::kMaxDepth) + " parents under '"
                + newParent->gameObject()->name + "'",
            object);
        return;
    }
    // The world values, the active state and the scene must be read before the detach, because all
    // of them are found through the old parents.
    Vector3 worldPosition = position();
    Quaternion worldRotation = rotation();
    Vector3 worldScale = lossyScale();
    bool wasActive = object->activeInHierarchy();
    Detail::SceneData* scene = object->Root()->_scene;

    // From here `owned` holds the object until a new list takes it. `object` stays valid, since
    // only the owning pointer moves.
    auto owned = Lifecycle::Detach(*object);
    if (newParent) {
        owned->_parent = newParent->gameObject();
        newParent->gameObject()->_children.push_back(std::move(owned));
    } else {
        scene->AddRoot(std::move(owned));
    }
    if (stays == WorldPositionStays::Yes) {
        SetPosition(worldPosition);
        SetRotation(worldRotation);
        // The new local scale is the old world scale divided per axis: 2 under a parent scale of 4
        // gives 0.5. An axis where the parent is 0 keeps the world value undivided.
        Vector3 parentScale = newParent ? newParent->lossyScale() : Vector3::One();
        auto divide = [](float a, float b) { return b != 0 ? a / b : a; };
        localScale = { divide(worldScale.x, parentScale.x), divide(worldScale.y, parentScale.y), divide(worldScale.z, parentScale.z) };
    }
    // Done last, so the new parent and local values are already in place when the activation
    // change is carried out.
    if (object->activeInHierarchy() != wasActive)
        Lifecycle::RefreshHierarchy(*object);
}

Vector3 Transform::position() const
{
    auto* up = parent();
    return up ? up->TransformPoint(localPosition) : localPosition;
}

void Transform::SetPosition(Vector3 world)
{
    auto* up = parent();
    localPosition = up ? up->InverseTransformPoint(world) : world;
}

Quaternion Transform::rotation() const
{
    auto* up = parent();
    // The parent's rotation goes on the left, so the local one applies first; SetRotation undoes
    // it by multiplying with the inverse on the same side.
    return up ? up->rotation() * localRotation : localRotation;
}

void Transform::SetRotation(Quaternion world)
{
    auto* up = parent();
    localRotation = up ? up->rotation().Inverse() * world : world;
}

Vector3 Transform::lossyScale() const
{
    auto* up = parent();
    return up ? Vector3::Scale(up->lossyScale(), localScale) : localScale;
}

Vector3 Transform::TransformPoint(Vector3 local) const
{
    // Scales, rotates, then moves. With scale 2, no rotation and position (10, 0, 0), local (3, 0,
    // 0) becomes (16, 0, 0). InverseTransformPoint undoes the steps in the opposite order.
    return position() + rotation() * Vector3::Scale(lossyScale(), local);
}

Vector3 Transform::InverseTransformPoint(Vector3 world) const
{
    Vector3 relative = rotation().Inverse() * (world - position());
    Vector3 scale = lossyScale();
    // A zero scale flattens its axis, so the local coordinate can't be recovered and 0 is
    // returned.
    auto divide = [](float a, float b) { return b != 0 ? a / b : 0.f; };
    return { divide(relative.x, scale.x), divide(relative.y, scale.y), divide(relative.z, scale.z) };
}

Rect RectTransform::rect() const
{
    Vector2 parentSize;
    if (auto* up = dynamic_cast<RectTransform*>(parent())) {
        Rect parentRect = up->rect();
        parentSize = { parentRect.width, parentRect.height };
    }
    // The anchors take a share of the parent and sizeDelta adds to it: a parent 800 wide with
    // anchors 0.25 and 0.75 and a sizeDelta of 100 gives 500. Equal anchors make the size
    // sizeDelta alone.
    float width = parentSize.x * (anchorMax.x - anchorMin.x) + sizeDelta.x;
    float height = parentSize.y * (anchorMax.y - anchorMin.y) + sizeDelta.y;
    return { -pivot.x * width, -pivot.y * height, width, height };
}

void RectTransform::SetSizeWithCurrentAnchors(Axis axis, float size)
{
    Vector2 parentSize;
    if (auto* up = dynamic_cast<RectTransform*>(parent())) {
        Rect parentRect = up->rect();
        parentSize = { parentRect.width, parentRect.height };
    }
    // Solves the formula in rect() for sizeDelta: for a width of 500 in that parent, 500 - 800 *
    // 0.5 = 100.
    if (axis == Axis::Horizontal)
        sizeDelta.x = size - parentSize.x * (anchorMax.x - anchorMin.x);
    else
        sizeDelta.y = size - parentSize.y * (anchorMax.y - anchorMin.y);
}

}
