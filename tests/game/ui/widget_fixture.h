#pragma once

#include "game/game_component_types.h"
#include "platform/core/process_state.h"
#include "platform/engine/log/log_capture.h"
#include "platform/engine/objects/object.h"
#include "platform/engine/runtime.h"
#include "platform/engine/objects/scene_object.h"
#include "platform/engine/objects/transform.h"
#include "platform/engine/ui/input.h"
#include "platform/engine/ui/toolkit.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>

namespace WidgetTest {

// A fresh engine and toolkit with the UI and game types registered, a 1280x720 screen and a log
// capture per test.
class Fixture : public testing::Test {
protected:
    void SetUp() override
    {
        Velmor::ProcessState::ResetAll();
        Engine::UI::Toolkit::Reset();
        Engine::UI::Toolkit::RegisterComponents();
        Game::RegisterGameComponentTypes();
        log = std::make_unique<Engine::LogCapture>();
    }
    void TearDown() override
    {
        log.reset();
        Velmor::ProcessState::ResetAll();
        Engine::UI::Toolkit::Reset();
        Engine::UI::Toolkit::SetSpriteResolver({});
    }

    // A fresh engine and log within a test (between rows of a table).
    void Restart()
    {
        log.reset();
        Velmor::ProcessState::ResetAll();
        log = std::make_unique<Engine::LogCapture>();
    }

    // Makes the objects of a scene text under a new root; fails the test when it does not load.
    Engine::SceneObject* Load(std::string_view json)
    {
        auto made = Engine::Object::InstantiateFromJson(json);
        EXPECT_TRUE(made) << (made ? "" : made.GetError().message);
        return made ? made.Value() : nullptr;
    }

    template<typename T>
    static T* Find(std::string_view path)
    {
        auto slash = path.find('/');
        auto* root = Engine::SceneObject::Find(path.substr(0, slash));
        if (!root)
            return nullptr;
        Engine::SceneObject* object = root;
        if (slash != std::string_view::npos) {
            auto* child = root->transform()->Find(path.substr(slash + 1));
            object = child ? child->gameObject() : nullptr;
        }
        if constexpr (std::is_same_v<T, Engine::SceneObject>)
            return object;
        else
            return object ? object->GetComponent<T>() : nullptr;
    }

    static void Step(float seconds = 0.02f, int frames = 1)
    {
        for (int i = 0; i < frames; ++i)
            Engine::Runtime::Step(seconds);
    }

    // A left click at a screen pixel (origin bottom-left), pressed and released over two frames.
    static void Click(Engine::Vector2 at)
    {
        using Engine::UI::InputEvent;
        for (auto type : { InputEvent::Type::PointerMove, InputEvent::Type::PointerDown, InputEvent::Type::PointerUp }) {
            InputEvent event;
            event.type = type;
            event.position = at;
            Engine::UI::Input::Enqueue(event);
            Step();
        }
    }

    std::unique_ptr<Engine::LogCapture> log;
};

}
