/*
 * Gives every engine object an id and resolves ids back to live objects, which is what Ref<T>
 * rests on. An id pairs a slot index with the slot's generation, so a reused slot does not answer
 * to the id of its former object.
 */
#include "platform/engine/objects/object.h"

#include "platform/core/verify.h"

#include <vector>

namespace Engine {

namespace {

struct Slot {
    Object* object = nullptr;
    uint32_t generation = 1;
};

struct Registry {
    std::vector<Slot> slots { Slot {} }; // slot 0 is none
    std::vector<uint32_t> free;
    size_t live = 0;
};

// Never destroyed: objects owned by other statics may die after it at exit.
Registry& Objects()
{
    static Registry* registry = new Registry;
    return *registry;
}

}

Object::Object()
{
    auto& registry = Objects();
    uint32_t index;
    if (!registry.free.empty()) {
        index = registry.free.back();
        registry.free.pop_back();
    } else {
        index = uint32_t(registry.slots.size());
        registry.slots.push_back({});
    }
    // Taken only after the push_back above, which may move the slots.
    auto& slot = registry.slots[index];
    slot.object = this;
    _id = { index, slot.generation };
    ++registry.live;
}

Object::~Object()
{
    auto& registry = Objects();
    auto& slot = registry.slots[_id.index];
    VERIFY(slot.object == this, "an object's slot holds the object");
    slot.object = nullptr;
    // An object in slot 3 with generation 1 leaves generation 2 behind: the next one there gets
    // {3, 2}, and Find({3, 1}) gives null. Zero is skipped on wrap-around.
    ++slot.generation;
    if (slot.generation == 0)
        slot.generation = 1;
    registry.free.push_back(_id.index);
    --registry.live;
}

Object* Object::Find(ObjectId id)
{
    auto& registry = Objects();
    if (id.index == 0 || id.index >= registry.slots.size())
        return nullptr;
    auto const& slot = registry.slots[id.index];
    return slot.generation == id.generation ? slot.object : nullptr;
}

size_t Object::LiveCount()
{
    return Objects().live;
}

}
