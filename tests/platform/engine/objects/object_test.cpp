/*
 * Destroys an object held by a Ref and puts another in its slot, to show that neither the old
 * handle nor its packed id comes to mean the newcomer.
 */
#include "platform/engine/objects/object.h"

#include <gtest/gtest.h>
#include <memory>

namespace {

struct Thing : Engine::Object {
    int value = 7;
};

TEST(Object, HandleReadsAsNoneOnceDestroyedEvenWhenTheSlotIsReused)
{
    auto first = std::make_unique<Thing>();
    Engine::Ref<Thing> ref(first.get());
    auto packed = ref.GetId().Packed();
    EXPECT_EQ(ref->value, 7);

    first.reset();
    EXPECT_FALSE(ref);
    auto second = std::make_unique<Thing>(); // takes the freed slot
    // Proves that the slot really was reused; otherwise the checks below would show nothing about
    // reuse.
    EXPECT_EQ(second->GetId().index, Engine::ObjectId::FromPacked(packed).index);
    EXPECT_FALSE(ref);
    EXPECT_EQ(Engine::Object::Find(Engine::ObjectId::FromPacked(packed)), nullptr);
    EXPECT_EQ(Engine::Ref<Thing>(second.get()).Get(), second.get());
}

}
