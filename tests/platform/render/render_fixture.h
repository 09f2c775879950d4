/*
 * Gives the render tests a common base: a fixture that resets the engine, registers the component
 * types and serves two generated sprites, plus helpers for scenes and reference images. A test
 * calls Play to load a scene and step the engine, then inspects objects or draws a frame and hands
 * its pixels to ExpectMatchesReference. The sprites belong to the fixture while scene components
 * refer to them, which fixes the order of the teardown.
 */
#pragma once

#include "platform/core/process_state.h"
#include "platform/engine/assets/asset_bundle.h"
#include "platform/engine/runtime.h"
#include "platform/engine/scenes/scene_manager.h"
#include "platform/engine/ui/scripted_input.h"
#include "platform/engine/ui/toolkit.h"
#include "platform/render/png_file.h"
#include "platform/render/renderer.h"
#include "platform/render/sprite_renderer.h"
#include "tests/support/image_compare.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace RenderTest {

// VELMOR_RENDER_TEST_DIR must be defined wherever this header is compiled.
inline std::filesystem::path SceneDir() { return std::filesystem::path(VELMOR_RENDER_TEST_DIR) / "scenes"; }
inline std::filesystem::path ReferenceDir() { return std::filesystem::path(VELMOR_RENDER_TEST_DIR) / "reference"; }

// Every render test starts with a fresh engine and toolkit and the UI types registered.
class Fixture : public testing::Test {
protected:
    void SetUp() override
    {
        // The reset comes first, so that the registrations and the resolver below are made on a
        // clean state.
        Velmor::ProcessState::ResetAll();
        Engine::UI::Toolkit::RegisterComponents();
        Engine::RegisterRenderComponents();
        // Sprites of the bundle "test", made here: "checker" (16x16, red and white squares of 4) and
        // "stripe" (8x8, a green top half over blue).
        Engine::UI::Toolkit::SetSpriteResolver([this](std::string const& bundle, std::string const& path) -> Velmor::Result<Engine::Sprite*> {
            // Any other bundle or path gives an error in place of a sprite.
            if (bundle != "test" || (path != "checker" && path != "stripe"))
                return Velmor::Error { "no sprite " + bundle + ":" + path };
            auto sprite = std::make_unique<Engine::Sprite>();
            sprite->name = path;
            int side = path == "checker" ? 16 : 8;
            sprite->texture.width = sprite->texture.height = side;
            for (int y = 0; y < side; ++y)
                for (int x = 0; x < side; ++x) {
                    // The checker adds the cell numbers: (5, 2) is in cells 1 and 0, an odd sum,
                    // so it is white, while (5, 6) gives 2 and is red. The stripe switches colour
                    // at y = 4.
                    bool first = path == "checker" ? ((x / 4 + y / 4) % 2 == 0) : y < side / 2;
                    uint8_t rgba[4] { uint8_t(first ? (path == "checker" ? 230 : 40) : (path == "checker" ? 250 : 40)),
                        uint8_t(first ? (path == "checker" ? 40 : 200) : (path == "checker" ? 250 : 80)),
                        uint8_t(first ? (path == "checker" ? 40 : 60) : (path == "checker" ? 250 : 220)), 255 };
                    sprite->texture.pixels.insert(sprite->texture.pixels.end(), rgba, rgba + 4);
                }
            sprite->rectWidth = sprite->rectHeight = float(side);
            // A new sprite is made on each request. The vector may move its unique_ptrs as it
            // grows, but the sprites stay where they are, so pointers returned earlier remain
            // valid.
            _sprites.push_back(std::move(sprite));
            return _sprites.back().get();
        });
    }
    void TearDown() override
    {
        // The engine state goes first, then the resolver, which captures this fixture, and last
        // the sprites that components may have pointed to.
        Velmor::ProcessState::ResetAll();
        Engine::UI::Toolkit::SetSpriteResolver({});
        _sprites.clear();
    }

    // Opens a scene file, plays the scripted input (when given) and steps `frames` frames of 1/60 s.
    void Play(std::string const& scene, int frames, std::string const& input = {})
    {
        // A failed ASSERT here returns from Play but not from the test that called it, so the
        // caller carries on with its own checks.
        auto text = TestSupport::ReadFile(SceneDir() / scene);
        auto loaded = Engine::SceneManager::LoadSceneFromText(text, scene);
        ASSERT_TRUE(loaded) << loaded.GetError().message;
        // Declared outside the block so that the script stays alive while the frames are stepped;
        // it is destroyed when Play returns.
        std::unique_ptr<Engine::UI::ScriptedInput> script;
        if (!input.empty()) {
            auto parsed = Engine::UI::ScriptedInput::Load((SceneDir() / input).string());
            ASSERT_TRUE(parsed) << parsed.GetError().message;
            script = std::move(parsed.Value());
            script->Start();
        }
        for (int i = 0; i < frames; ++i)
            Engine::Runtime::Step(1.f / 60.f);
    }

private:
    std::vector<std::unique_ptr<Engine::Sprite>> _sprites;
};

// Checks a frame against the reference PNG `name` of this folder (see TestSupport::ExpectMatchesReference).
inline void ExpectMatchesReference(Engine::Render::Pixels const& frame, std::string const& name, double allowedShare)
{
    TestSupport::ExpectMatchesReference(frame, ReferenceDir() / name, allowedShare);
}

}
