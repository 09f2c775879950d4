#include "platform/core/process_state.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using Velmor::ProcessState;

// Names of this test's own entries among everything the linked layers registered.
std::vector<std::string> Own(std::vector<std::string> const& names)
{
    std::vector<std::string> own;
    std::copy_if(names.begin(), names.end(), std::back_inserter(own), [](std::string const& name) { return name.starts_with("test."); });
    return own;
}

TEST(ProcessState, ResetsRunStageByStageInRegistrationOrderWithinAStage)
{
    std::vector<std::string> ran;
    auto add = [&](std::string name, ProcessState::Stage stage) {
        ProcessState::Register(name, stage, [&ran, name] { ran.push_back(name); });
    };
    add("test.queue", ProcessState::Stage::Queues);
    add("test.facade.a", ProcessState::Stage::Facades);
    add("test.world", ProcessState::Stage::World);
    add("test.facade.b", ProcessState::Stage::Facades);
    std::vector<std::string> const order { "test.world", "test.facade.a", "test.facade.b", "test.queue" };
    EXPECT_EQ(Own(ProcessState::Names()), order);
    ProcessState::ResetAll();
    EXPECT_EQ(ran, order);

    // Registering a name again replaces its reset and stage; it keeps its place within the stage.
    ran.clear();
    ProcessState::Register("test.facade.a", ProcessState::Stage::Facades, [&] { ran.push_back("replaced"); });
    ProcessState::Register("test.world", ProcessState::Stage::Queues, [&] { ran.push_back("moved"); });
    ProcessState::ResetAll();
    EXPECT_EQ(ran, (std::vector<std::string> { "replaced", "test.facade.b", "test.queue", "moved" }));

    // The entries stay registered for the process: leave them harmless.
    for (auto const& name : Own(ProcessState::Names()))
        ProcessState::Register(name, ProcessState::Stage::Facades, [] {});
}

}
