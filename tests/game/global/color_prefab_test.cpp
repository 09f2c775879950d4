/*
 * Looks colours up by key in one component's list: the first entry whose key matches exactly wins,
 * and a key without an entry gives opaque white.
 */
#include "game/global/color_prefab.h"

#include "platform/core/process_state.h"
#include "platform/engine/objects/scene_object.h"

#include <gtest/gtest.h>

namespace {

using Game::Global::ColorPrefab;

TEST(ColorPrefabTest, FirstExactKeyElseOpaqueWhite)
{
    Velmor::ProcessState::ResetAll();
    auto* table = Engine::SceneObject::Create("colours")->AddComponent<ColorPrefab>();
    EXPECT_EQ(ColorPrefab::Instance(), table);
    EXPECT_EQ(table->GetColor("red"), (Engine::Color { 1, 1, 1, 1 })); // no entries
    // The second "red" is blue, so a lookup that let the last entry win would fail here; "Red"
    // differs only in case and must keep its own colour.
    table->values = { { "red", { 1, 0, 0, 1 } }, { "Red", { 0.5f, 0, 0, 1 } }, { "red", { 0, 0, 1, 1 } } };
    EXPECT_EQ(table->GetColor("red"), (Engine::Color { 1, 0, 0, 1 }));
    EXPECT_EQ(table->GetColor("Red"), (Engine::Color { 0.5f, 0, 0, 1 }));
    EXPECT_EQ(table->GetColor("blue"), (Engine::Color { 1, 1, 1, 1 }));
    Velmor::ProcessState::ResetAll();
}

}
