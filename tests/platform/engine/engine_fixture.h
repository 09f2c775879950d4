#pragma once

#include "platform/core/process_state.h"
#include "platform/engine/runtime.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace EngineTest {

// A shared record of what happened, in order, as "who:What" entries.
inline std::vector<std::string>& Journal()
{
    static std::vector<std::string> journal;
    return journal;
}

// The journal since the last call, joined with spaces.
inline std::string Take()
{
    std::string joined;
    for (auto& entry : Journal())
        joined += (joined.empty() ? "" : " ") + entry;
    Journal().clear();
    return joined;
}

// Every engine test starts and ends with a fresh process state (the engine) and an empty journal.
class Fixture : public testing::Test {
protected:
    void SetUp() override
    {
        Velmor::ProcessState::ResetAll();
        Journal().clear();
    }
    void TearDown() override
    {
        Velmor::ProcessState::ResetAll();
        Journal().clear();
    }
};

}
