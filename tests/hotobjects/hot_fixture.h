#pragma once

#include "hotobjects/component_adapter.h"
#include "platform/engine/objects/scene_object.h"
#include "platform/interp/domain.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace HotTest {

// The test assembly loaded once into a domain of its own, which is also the boot's domain.
Interp::Domain& FixtureDomain();
Interp::Type HotType(std::string_view fullName);
// What the interpreted code traced since the last call.
std::string TakeTrace();
// A carrier of a new instance of the class on `object`, activated at once.
Velmor::Core::ComponentAdapter::Adaptor* AddHot(Engine::SceneObject& object, std::string_view typeName, std::string_view tag = {});
// Steps a frame whose delta holds exactly one fixed step.
void StepFrame();

// Fresh engine and scheduler per test; the domain stays.
class HotObjectsTest : public testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
};

}
