// The game components as scene files hold them: every type opens with its fields and references,
// and the self-registering ones are their class's Instance once created.

#include "game/char/character_helper.h"
#include "game/foot_in_main.h"
#include "game/game_component_types.h"
#include "game/global/frame_target.h"
#include "game/helper/center_gizmo_helper.h"
#include "game/logic/foot_sound.h"
#include "game/map/map_edge.h"
#include "game/random_color.h"
#include "platform/audio/audio_source.h"
#include "platform/core/process_state.h"
#include "platform/engine/application.h"
#include "platform/engine/random.h"
#include "platform/engine/scenes/scene_manager.h"
#include "platform/engine/objects/scene_object.h"

#include <gtest/gtest.h>

namespace {

// Registers the render, audio and game component types before each test, so that the "type" names
// in scene text can be resolved to classes.
class GameComponentTypesTest : public testing::Test {
protected:
    void SetUp() override
    {
        Velmor::ProcessState::ResetAll();
        Engine::RegisterRenderComponents();
        Audio::RegisterAudioComponents();
        Game::RegisterGameComponentTypes();
    }
    void TearDown() override { Velmor::ProcessState::ResetAll(); }
};

// Gives null both when there is no T and when there are several, so a non-null result means
// exactly one exists.
template<typename T>
T* Only()
{
    auto found = Engine::Object::FindObjectsOfType<T>();
    return found.size() == 1 ? found[0] : nullptr;
}

TEST_F(GameComponentTypesTest, SceneFieldsAndReferencesOpen)
{
    // RandomColor draws its tint from this generator while the scene opens, so the seed has to be
    // set before loading. The same seed is set again further down to repeat those draws.
    Engine::Random::InitState(7);
    // Each "$ref" names the id of a component or transform. MapEdge refers to 11 and 21, which
    // appear later in the text, so a reference must also work when its target has not been read
    // yet.
    std::string const scene = R"({"objects": [
        {"id": 1, "name": "map", "components": [
            {"id": 2, "type": "Game.Map.MapEdge", "fields": {"leftTop": {"$ref": 11}, "rightDown": {"$ref": 21}}},
            {"id": 3, "type": "Game.Helper.CenterGizmoHelper"},
            {"id": 4, "type": "Game.Global.FrameTarget"}]},
        {"id": 10, "name": "corner-a", "parent": 1, "transform": {"id": 11, "position": [-8, 4.5, 0]}},
        {"id": 20, "name": "corner-b", "parent": 1, "transform": {"id": 21, "position": [8, -4.5, 0]}},
        {"id": 30, "name": "hero", "components": [
            {"id": 31, "type": "Engine.SpriteRenderer"},
            {"id": 32, "type": "Engine.SpriteAnimator"},
            {"id": 33, "type": "Engine.AudioSource"},
            {"id": 34, "type": "Game.Char.CharacterHelper", "fields": {"spriteRenderer": {"$ref": 31}, "animator": {"$ref": 32}, "audioSource": {"$ref": 33}}},
            {"id": 35, "type": "Game.RandomColor", "fields": {"_spriteRenderer": {"$ref": 31}}},
            {"id": 36, "type": "Game.FootInMain"}]},
        {"id": 40, "name": "steps", "components": [
            {"id": 41, "type": "Engine.AudioSource"},
            {"id": 42, "type": "Game.Logic.FootSound", "fields": {"audioSource": {"$ref": 41}}}]}]})";
    auto loaded = Engine::SceneManager::LoadSceneFromText(scene, "Game.scene");
    ASSERT_TRUE(loaded) << loaded.GetError().message;

    auto* edge = Only<Game::Map::MapEdge>();
    ASSERT_NE(edge, nullptr);
    ASSERT_TRUE(edge->leftTop && edge->rightDown);
    EXPECT_EQ(edge->leftTop->position(), (Engine::Vector3 { -8, 4.5f, 0 }));
    EXPECT_EQ(edge->rightDown->position(), (Engine::Vector3 { 8, -4.5f, 0 }));
    EXPECT_NE(Only<Game::Helper::CenterGizmoHelper>(), nullptr);
    // No code here sets the rate: opening the scene with a FrameTarget in it is what applies it.
    EXPECT_EQ(Engine::Application::targetFrameRate(), Game::Global::FrameTarget::kFramesPerSecond);

    auto* hero = Engine::SceneObject::Find("hero");
    auto* helper = hero->GetComponent<Game::Char::CharacterHelper>();
    ASSERT_NE(helper, nullptr);
    EXPECT_EQ(helper->GetSpriteRenderer(), hero->GetComponent<Engine::SpriteRenderer>());
    EXPECT_EQ(helper->GetAnimator(), hero->GetComponent<Engine::SpriteAnimator>());
    EXPECT_EQ(helper->GetAudioSource(), hero->GetComponent<Audio::AudioSource>());

    // The tint is the seed's first three draws, r, g and b in that order, and opaque.
    Engine::Random::InitState(7);
    // Braces evaluate their items from left to right, which keeps the draws in the order r, g, b.
    // The arguments of an ordinary function call would have no such guaranteed order.
    Engine::Color expected { Engine::Random::value(), Engine::Random::value(), Engine::Random::value(), 1 };
    EXPECT_EQ(hero->GetComponent<Engine::SpriteRenderer>()->color, expected);

    // FootSound became the Instance by being loaded, and its reference 41 must lead to the audio
    // source on its own object.
    auto* steps = Game::Logic::FootSound::Instance();
    ASSERT_NE(steps, nullptr);
    EXPECT_EQ(steps->audioSource.Get(), Engine::SceneObject::Find("steps")->GetComponent<Audio::AudioSource>());
}

TEST_F(GameComponentTypesTest, NewestSelfRegisteringComponentIsInstance)
{
    auto* first = Engine::SceneObject::Create("a")->AddComponent<Game::Logic::FootSound>();
    EXPECT_EQ(Game::Logic::FootSound::Instance(), first);
    auto* second = Engine::SceneObject::Create("b")->AddComponent<Game::Logic::FootSound>();
    EXPECT_EQ(Game::Logic::FootSound::Instance(), second);
    // Destroying the newest leaves Instance() null. It does not fall back to first, although that
    // component still exists.
    Engine::Object::DestroyImmediate(second->gameObject());
    EXPECT_EQ(Game::Logic::FootSound::Instance(), nullptr);
}

TEST_F(GameComponentTypesTest, TargetFrameRateKeepsTheRangeARunLoopCanKeep)
{
    // A rate of 0 or below is stored as -1, meaning no target, and FrameRateOr then gives its
    // argument, here 75. A rate above the range is cut to its top, so 5000 becomes 1000 and is
    // kept in place of the 75.
    struct Case {
        int set;
        int stored;
        int kept;
    } const cases[] = { { 60, 60, 60 }, { 30, 30, 30 }, { 0, -1, 75 }, { -5, -1, 75 }, { 5000, 1000, 1000 } };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.set);
        Engine::Application::SetTargetFrameRate(c.set);
        EXPECT_EQ(Engine::Application::targetFrameRate(), c.stored);
        EXPECT_EQ(Engine::Application::FrameRateOr(75), c.kept);
    }
    // The last row left 1000 behind, so reading -1 here shows that the reset itself clears the
    // target.
    Velmor::ProcessState::ResetAll();
    EXPECT_EQ(Engine::Application::targetFrameRate(), -1);
}

}
