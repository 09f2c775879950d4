#pragma once

#include "boot/init_velmor.h"
#include "startup/host_root.h"
#include "boot/load_ostrel.h"
#include "boot/registration/redirections.h"
#include "platform/core/process_state.h"
#include "platform/engine/log/log_capture.h"
#include "platform/engine/runtime.h"
#include "platform/engine/objects/scene_object.h"
#include "platform/engine/objects/script_component.h"
#include "platform/engine/lifecycle/time.h"
#include "platform/interp/domain.h"
#include "platform/interp/memory_stream.h"
#include "platform/tasks/main_thread.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace RedirectTest {

inline std::vector<std::byte> ReadFile(std::filesystem::path const& path)
{
    std::ifstream file(path, std::ios::binary);
    std::vector<char> chars { std::istreambuf_iterator<char>(file), {} };
    std::vector<std::byte> bytes(chars.size());
    std::memcpy(bytes.data(), chars.data(), chars.size());
    return bytes;
}

// The native side of an interpreted component in these tests: a plain script component whose
// managed object is the interpreted instance.
class Carrier final : public Engine::ScriptComponent {
public:
    std::string_view TypeName() const override { return "Test.Carrier"; }
};

// A new domain with RedirectFixture.dll (and its symbols) loaded and every registration run.
class RedirectFixture : public testing::Test {
protected:
    void SetUp() override
    {
        Velmor::ProcessState::ResetAll();
        ASSERT_TRUE(Velmor::Startup::InstallHost());
        auto created = Interp::Domain::Create();
        ASSERT_TRUE(created) << created.GetError().FullText();
        domain = created.Value();
        std::filesystem::path dir = VELMOR_HOST_FIXTURES;
        Interp::MemoryStream code(ReadFile(dir / "RedirectFixture.dll"));
        Interp::MemoryStream symbols(ReadFile(dir / "RedirectFixture.dll.mdb"));
        auto loaded = domain->LoadAssembly(code, &symbols);
        ASSERT_TRUE(loaded) << loaded.GetError().FullText();
        InitVelmor::SetAppdomain(domain);
        LoadOstrel::InitializeOstrel(*domain);
        InitVelmor::StartHotServices();
        Trace();
    }
    void TearDown() override
    {
        Velmor::Core::Redirections::EndAllInvokes();
        Velmor::ProcessState::ResetAll();
    }

    // A scene object carrying an interpreted HotUpdateScripts.Walker.
    Interp::Instance Walker(std::string name, Engine::Transform* parent = nullptr, Engine::SceneObject** objectOut = nullptr)
    {
        auto* object = Engine::SceneObject::Create(std::move(name), parent);
        auto* carrier = object->AddComponent<Carrier>();
        auto instance = domain->CreateInstance(domain->FindType("HotUpdateScripts.Walker"));
        EXPECT_TRUE(instance) << instance.GetError().FullText();
        EXPECT_TRUE(domain->BindEngineObject(carrier->GetId(), instance.Value()));
        if (objectOut)
            *objectOut = object;
        return instance.Value();
    }

    Interp::Value Call(Interp::Instance const& target, std::string_view method, std::vector<Interp::Value> arguments = {})
    {
        auto result = domain->Invoke(Interp::Value(target), method, arguments);
        EXPECT_TRUE(result) << method << ": " << result.GetError().FullText();
        return result ? result.Value() : Interp::Value();
    }

    // The interpreted trace since the last call.
    std::string Trace()
    {
        auto text = domain->InvokeStatic("HotUpdateScripts.Trace", "Take");
        return text && text.Value().AsString() ? *text.Value().AsString() : std::string();
    }

    void Frames(int count, float delta)
    {
        for (int i = 0; i < count; i++)
            Engine::Runtime::Step(delta);
    }

    Interp::Domain* domain = nullptr;
};

}
