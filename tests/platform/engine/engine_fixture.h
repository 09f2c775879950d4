#pragma once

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

// Every engine test starts and ends with a fresh engine and an empty journal.
class Fixture : public testing::Test {
protected:
    void SetUp() override
    {
        Engine::Runtime::Reset();
        Journal().clear();
    }
    void TearDown() override
    {
        Engine::Runtime::Reset();
        Journal().clear();
    }
};

}
