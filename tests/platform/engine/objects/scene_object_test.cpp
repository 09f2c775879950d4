/*
 * Compares two answers to whether an object is active: activeInHierarchy, and a shared table of
 * words in which the entry at the object's slot equals its stamp only while it is active. The
 * tests switch, move, copy, load and destroy objects and compare after the changes. Slot and stamp
 * are copied out before an object is destroyed, since it can't be asked afterwards.
 */
#include "tests/platform/engine/engine_fixture.h"

#include "platform/engine/scenes/scene_manager.h"
#include "platform/engine/objects/scene_object.h"

#include <string>
#include <vector>

namespace {

using namespace Engine;

class SceneObjectTest : public EngineTest::Fixture { };

bool WordSaysActive(SceneObject const& object)
{
    return (*SceneObject::ActiveWords())[object.ActiveSlot()] == object.ActiveStamp();
}

// The active word follows activeInHierarchy through every kind of change, and a destroyed
// object's stamp never matches again, also when its slot goes to a new object.
TEST_F(SceneObjectTest, ActiveWordFollowsTheHierarchy)
{
    auto* root = SceneObject::Create("root");
    auto* child = SceneObject::Create("child", root->transform());
    auto* grandchild = SceneObject::Create("grandchild", child->transform());
    auto* other = SceneObject::Create("other");
    std::vector<SceneObject*> all { root, child, grandchild, other };
    // Captures the list by reference, so objects added or removed later are taken into account.
    // The list may hold live objects only, as each one is dereferenced.
    auto agree = [&](std::string const& step) {
        for (auto* object : all)
            EXPECT_EQ(WordSaysActive(*object), object->activeInHierarchy()) << step << ": " << object->name;
    };
    agree("created");
    root->SetActive(false);
    agree("root off");
    // Switched off while its parent is off, so nothing changes yet; once root is on again, child
    // and grandchild must stay inactive because of child's own flag.
    child->SetActive(false);
    root->SetActive(true);
    agree("child off, root on");
    child->transform()->SetParent(other->transform());
    child->SetActive(true);
    agree("child moved and on");
    other->SetActive(false);
    agree("new parent off");
    // Leaving the inactive parent makes child and grandchild active without any SetActive call.
    child->transform()->SetParent(nullptr);
    agree("child made a root");
    auto* copy = Object::Instantiate(child);
    all.push_back(copy);
    agree("copied");

    uint32_t slot = grandchild->ActiveSlot();
    uint64_t stamp = grandchild->ActiveStamp();
    Object::DestroyImmediate(child);
    // Destroying child took grandchild along, so both pointers have to leave the list before the
    // next check.
    all = { root, other, copy };
    agree("destroyed");
    EXPECT_NE((*SceneObject::ActiveWords())[slot], stamp);
    auto* reused = SceneObject::Create("reused");
    // Holds whether or not the new object took this slot, because it would bring a stamp of its
    // own.
    EXPECT_NE((*SceneObject::ActiveWords())[slot], stamp);
    EXPECT_TRUE(WordSaysActive(*reused));
}

TEST_F(SceneObjectTest, ActiveWordFollowsSceneLoading)
{
    std::string const text = R"({"objects": [{"id": 1, "name": "a"}, {"id": 2, "name": "b", "parent": 1, "active": false}]})";
    auto loaded = SceneManager::LoadSceneFromText(text, "Words.scene");
    ASSERT_TRUE(loaded);
    auto* a = SceneObject::Find("a");
    ASSERT_NE(a, nullptr);
    auto* b = a->transform()->GetChild(0)->gameObject();
    EXPECT_TRUE(WordSaysActive(*a));
    EXPECT_FALSE(WordSaysActive(*b));
    b->SetActive(true);
    EXPECT_TRUE(WordSaysActive(*b));
    uint32_t slot = a->ActiveSlot();
    uint64_t stamp = a->ActiveStamp();
    // Opening the empty scene replaces the first and destroys a, so only the copied slot and stamp
    // are used from here on.
    ASSERT_TRUE(SceneManager::LoadSceneFromText(R"({"objects": []})", "Empty.scene"));
    EXPECT_NE((*SceneObject::ActiveWords())[slot], stamp);
}

}
