// The game components as interpreted code sees them through Game.dll.

#include "game/global/color_prefab.h"
#include "game/global/develop_state_config.h"
#include "platform/engine/scenes/scene.h"
#include "platform/engine/objects/scene_object.h"
#include "tests/hotobjects/hot_fixture.h"

#include <gtest/gtest.h>

namespace {

using HotTest::FixtureDomain;

class GameFacesTest : public HotTest::HotObjectsTest { };

std::string Call(std::string_view method, std::vector<Interp::Value> arguments = {})
{
    auto result = FixtureDomain().InvokeStatic("HotUpdateScripts.Faces", method, arguments);
    if (!result)
        return "error: " + result.GetError().FullText();
    auto const* text = result.Value().AsString();
    return text ? *text : "<not text>";
}

TEST_F(GameFacesTest, GlobalsAreReachedThroughTheirNewestInstance)
{
    EXPECT_EQ(Call("ColorOf", { Interp::Value("red") }), "none");
    EXPECT_EQ(Call("FlipDebug"), "none");

    auto& object = *Engine::SceneObject::Create("Globals");
    auto* older = object.AddComponent<Game::Global::ColorPrefab>();
    older->values = { { "red", { 0.5f, 0, 0, 1 } } };
    auto* newer = Engine::SceneObject::Create("Later")->AddComponent<Game::Global::ColorPrefab>();
    newer->values = { { "red", { 1, 0, 0, 1 } }, { "red", { 0, 1, 0, 1 } } };
    EXPECT_EQ(Call("ColorOf", { Interp::Value("red") }), "1,0,0,1");
    EXPECT_EQ(Call("ColorOf", { Interp::Value("Red") }), "1,1,1,1");

    auto* config = object.AddComponent<Game::Global::DevelopStateConfig>();
    EXPECT_EQ(Call("FlipDebug"), "False>True editor False");
    EXPECT_TRUE(config->isDebug);

    Engine::Object::DestroyImmediate(newer);
    EXPECT_EQ(Call("ColorOf", { Interp::Value("red") }), "none");
}

}
