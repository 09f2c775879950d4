/*
 * Instantiates a two-object template from JSON and checks the copy's name and position at the
 * moment its component awakes, not just afterwards. Probe writes both into the shared journal, and
 * Take returns and empties that journal, so each case compares its own entry. The second test
 * stores two roots and expects a null result with a single logged error.
 */
#include "platform/engine/assets/asset_bundle.h"
#include "platform/engine/fields/component_fields.h"
#include "platform/engine/log/log_capture.h"
#include "platform/engine/objects/scene_object.h"
#include "platform/engine/objects/script_component.h"
#include "platform/engine/objects/transform.h"
#include "tests/platform/engine/engine_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace {

using namespace Engine;
using EngineTest::Journal;
using EngineTest::Take;

// Writes where its object is, and under which name, when it awakes.
struct Probe : ScriptComponent {
    std::string_view TypeName() const override { return "Test.Probe"; }
    void Awake() override
    {
        Vector3 at = transform()->position();
        // Rounding keeps a float such as 10.9999 from printing as 10.
        Journal().push_back(gameObject()->name + "@" + std::to_string(int(std::lround(at.x))) + "," + std::to_string(int(std::lround(at.y))));
    }
};

class TemplateObjectTest : public EngineTest::Fixture {
protected:
    void SetUp() override
    {
        Fixture::SetUp();
        // The "type" string in the JSON below must match this name for the probe to be found.
        RegisterComponent<Probe>("Test.Probe", StoredFields::None);
        templ.name = "Enemy";
        // "parent": 1 refers to the id of Enemy, which leaves Enemy as the only root, as
        // Instantiate requires.
        templ.json = R"({"objects": [
          {"id": 1, "name": "Enemy", "transform": {"id": 2, "position": [1, 2, 0]}, "components": [{"id": 3, "type": "Test.Probe"}]},
          {"id": 4, "name": "Eye", "parent": 1, "transform": {"id": 5, "position": [0, 1, 0]}}]})";
    }
    TemplateObject templ;
};

}

TEST_F(TemplateObjectTest, CopiesAreNamedAndPlacedBeforeTheirComponentsAwake)
{
    auto* holder = SceneObject::Create("Holder");
    // The offset of 10 tells the cases apart: a local position of 1,2 under this parent is 11,2 in
    // the world, while a copy placed in world space stays at 1,2 or 5,5.
    holder->transform()->SetPosition({ 10, 0, 0 });
    struct Case {
        char const* shape;
        std::function<SceneObject*()> make;
        char const* awake; // the probe's name and world position when it awoke
    };
    Case const cases[] = {
        { "as stored", [&] { return templ.Instantiate(); }, "Enemy(Clone)@1,2" },
        { "under a parent", [&] { return templ.Instantiate(holder->transform()); }, "Enemy(Clone)@11,2" },
        // A template has no world placement of its own: its stored values are where it goes.
        { "under a parent in world space", [&] { return templ.Instantiate(holder->transform(), Object::InWorldSpace::Yes); }, "Enemy(Clone)@1,2" },
        { "at a place", [&] { return templ.Instantiate({ 5, 5, 0 }, Quaternion {}, holder->transform()); }, "Enemy(Clone)@5,5" },
    };
    for (auto const& c : cases) {
        SceneObject* copy = c.make();
        ASSERT_NE(copy, nullptr) << c.shape;
        // Eye carries no probe, so a copy leaves exactly one entry.
        EXPECT_EQ(Take(), c.awake) << c.shape;
        ASSERT_EQ(copy->transform()->childCount(), 1) << c.shape;
        EXPECT_EQ(copy->transform()->GetChild(0)->gameObject()->name, "Eye") << c.shape;
    }
    // No case destroys its copy, so all four are still there.
    EXPECT_EQ(SceneObject::FindAll("Enemy(Clone)", Object::FindInactive::Include).size(), 4u);
}

TEST_F(TemplateObjectTest, ATreeThatDoesNotBuildIsNoneAndNamesTheTemplate)
{
    // Neither object names a parent, so both count as roots.
    templ.json = R"({"objects": [{"id": 1, "name": "A"}, {"id": 2, "name": "B"}]})";
    LogCapture log;
    EXPECT_EQ(templ.Instantiate(), nullptr);
    auto errors = log.Lines(LogType::Error);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0], "Instantiate: Enemy: a template must have exactly one root object, not 2");
    // A refused template must not leave half-built objects in the scene.
    EXPECT_TRUE(SceneObject::FindAll("A", Object::FindInactive::Include).empty());
}
