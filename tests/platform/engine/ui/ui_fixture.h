/*
 * Gives UI tests a small running scene and short ways to drive it. SetUp builds the canvas and the
 * event system, Box adds image objects below the canvas, the static input helpers put events into
 * the Input queue, and Frame steps the runtime.
 */
#pragma once

#include "platform/core/process_state.h"
#include "platform/engine/runtime.h"
#include "platform/engine/objects/scene_object.h"
#include "platform/engine/ui/canvas.h"
#include "platform/engine/ui/event_system.h"
#include "platform/engine/ui/image.h"
#include "platform/engine/ui/input.h"
#include "platform/engine/ui/toolkit.h"

#include <gtest/gtest.h>

namespace UITest {

// A fresh engine and toolkit, a 200x200 screen, a canvas and an event system.
class Fixture : public testing::Test {
protected:
    void SetUp() override
    {
        // Must come first, because the lines after it build on the process-wide state. The same
        // reset in TearDown keeps the objects of one test out of the next.
        Velmor::ProcessState::ResetAll();
        Engine::UI::Toolkit::RegisterComponents();
        Engine::UI::Screen::SetSize(200, 200);
        canvas = Engine::SceneObject::Create("Canvas", nullptr, Engine::TransformKind::Rect);
        canvas->AddComponent<Engine::UI::Canvas>();
        events = Engine::SceneObject::Create("EventSystem")->AddComponent<Engine::UI::EventSystem>();
    }
    void TearDown() override
    {
        Velmor::ProcessState::ResetAll();
    }

    // A child of `parent` (the canvas when null) at `position` (from the parent's centre) with an image.
    Engine::SceneObject* Box(char const* name, Engine::Vector2 position, Engine::Vector2 size, Engine::SceneObject* parent = nullptr)
    {
        auto* object = Engine::SceneObject::Create(name, (parent ? parent : canvas)->transform(), Engine::TransformKind::Rect);
        object->rectTransform()->anchoredPosition = position;
        object->rectTransform()->sizeDelta = size;
        object->AddComponent<Engine::UI::Image>();
        return object;
    }

    static void Pointer(Engine::UI::InputEvent::Type type, Engine::Vector2 at, int pointer = -1)
    {
        Engine::UI::InputEvent event;
        event.type = type;
        event.position = at;
        event.pointerId = pointer;
        Engine::UI::Input::Enqueue(event);
    }
    static void Key(Engine::UI::KeyCode key)
    {
        Engine::UI::InputEvent event;
        event.type = Engine::UI::InputEvent::Type::KeyDown;
        event.key = key;
        Engine::UI::Input::Enqueue(event);
        // The same event is reused, so the release carries the same key as the press. Both are
        // queued together, with no frame between them.
        event.type = Engine::UI::InputEvent::Type::KeyUp;
        Engine::UI::Input::Enqueue(event);
    }
    static void Type(std::string text)
    {
        Engine::UI::InputEvent event;
        event.type = Engine::UI::InputEvent::Type::Text;
        event.text = std::move(text);
        Engine::UI::Input::Enqueue(event);
    }
    // The move goes first so that the pointer is already at `at` when it is pressed. All three
    // events use the default pointer id, -1.
    static void Click(Engine::Vector2 at)
    {
        using T = Engine::UI::InputEvent::Type;
        Pointer(T::PointerMove, at);
        Pointer(T::PointerDown, at);
        Pointer(T::PointerUp, at);
    }
    static void Frame() { Engine::Runtime::Step(1.f / 60.f); }

    // Neither pointer owns its object. They hold from SetUp until the object is destroyed or the
    // engine state is reset.
    Engine::SceneObject* canvas = nullptr;
    Engine::UI::EventSystem* events = nullptr;
};

}
