/*
 * Gives the suites one interpreter domain with the fixture assembly loaded, and the helpers to
 * create, step and trace interpreted components in it. The domain is made on first use and
 * outlives each test, while SetUp and TearDown reset the process state around it. Static data of
 * the interpreted code, such as the trace, therefore carries over unless it is taken.
 */
#include "startup/host_root.h"
#include "tests/hotobjects/hot_fixture.h"

#include "hotobjects/life_cycle_mgr.h"
#include "hotobjects/tools.h"
#include "boot/init_velmor.h"
#include "platform/core/process_state.h"
#include "platform/engine/runtime.h"
#include "platform/engine/lifecycle/time.h"
#include "platform/interp/memory_stream.h"
#include "platform/interp/runtime.h"

#include <filesystem>
#include <fstream>

// The fixture assembly of the suite that compiles this file.
#ifndef VELMOR_HOT_FIXTURE_NAME
#define VELMOR_HOT_FIXTURE_NAME "HotObjects"
#endif

namespace HotTest {

Interp::Domain& FixtureDomain()
{
    // The static's initializer runs once, so the assembly and its symbols are read and loaded by
    // the first caller only. Later calls return the same domain.
    static Interp::Domain* domain = [] {
        EXPECT_TRUE(Velmor::Startup::InstallHost());
        auto created = Interp::Domain::Create();
        EXPECT_TRUE(created);
        std::filesystem::path dir = VELMOR_HOTOBJECTS_FIXTURES;
        std::ifstream file(dir / VELMOR_HOT_FIXTURE_NAME ".dll", std::ios::binary);
        std::vector<uint8_t> bytes { std::istreambuf_iterator<char>(file), {} };
        std::ifstream symbolFile(dir / VELMOR_HOT_FIXTURE_NAME ".dll.mdb", std::ios::binary);
        std::vector<uint8_t> symbols { std::istreambuf_iterator<char>(symbolFile), {} };
        auto code = Interp::MemoryStream::FromBytes(bytes);
        auto pdb = Interp::MemoryStream::FromBytes(symbols);
        auto loaded = created.Value()->LoadAssembly(code, &pdb);
        EXPECT_TRUE(loaded) << (loaded ? "" : loaded.GetError().FullText());
        return created.Value();
    }();
    return *domain;
}

Interp::Type HotType(std::string_view fullName)
{
    return FixtureDomain().FindHotType(fullName);
}

// Interpreted code keeps the trace and hands it over here. A failed call gives "<no trace>", which
// differs from the empty string of a trace without entries.
std::string TakeTrace()
{
    auto taken = FixtureDomain().InvokeStatic("HotUpdateScripts.Trace", "Take");
    if (!taken || !taken.Value().AsString())
        return "<no trace>";
    return *taken.Value().AsString();
}

Velmor::Core::ComponentAdapter::Adaptor* AddHot(Engine::SceneObject& object, std::string_view typeName, std::string_view tag)
{
    using Velmor::Core::ComponentAdapter;
    auto& domain = FixtureDomain();
    auto type = HotType(std::string("HotUpdateScripts.") + std::string(typeName));
    EXPECT_TRUE(type) << typeName;
    // Activation is put off so that the tag is in place before Awake runs; with tag "a" even the
    // first trace reads "a.Awake".
    auto made = ComponentAdapter::AddTo(object, domain, type, ComponentAdapter::Activation::Later);
    EXPECT_TRUE(made) << (made ? "" : made.GetError().FullText());
    if (!made)
        return nullptr;
    auto* adaptor = made.Value();
    if (!tag.empty()) {
        EXPECT_TRUE(domain.SetMember(Interp::Value(adaptor->ILInstance()), "tag", Interp::Value(tag)));
    }
    adaptor->Awake();
    return adaptor;
}

void StepFrame()
{
    // Slightly more than the fixed step of 0.02, so rounding cannot lose the step. The 0.0001 left
    // over would need about 200 frames to add up to a second one.
    Engine::Runtime::Step(0.0201f);
}

void HotObjectsTest::SetUp()
{
    // The reset comes first, since the fixed step, domain and scheduler set after it would
    // otherwise be wiped again.
    Velmor::ProcessState::ResetAll();
    Engine::Time::SetFixedDeltaTime(0.02f);
    InitVelmor::SetAppdomain(&FixtureDomain());
    Velmor::Core::LifeCycleMgr::Initialize();
    TakeTrace();
}

void HotObjectsTest::TearDown()
{
    Velmor::ProcessState::ResetAll();
    // Taken after the reset, so calls traced while objects go away do not reach the next test.
    TakeTrace();
}

}
