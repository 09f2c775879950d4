#include "startup/host_root.h"
#include "host/hotcode/dll_mgr.h"
#include "host/log/game_stats.h"
#include "boot/host_component_types.h"
#include "host/host_error.h"
#include "boot/init_velmor.h"
#include "boot/load_ostrel.h"
#include "host/hotcode/v_stream.h"
#include "host/hotcode/crypto_mgr.h"

#include "content/runtime/asset_component_config.h"
#include "platform/core/process_state.h"
#include "platform/engine/fields/component_registry.h"
#include "platform/engine/log/log_capture.h"
#include "platform/engine/runtime.h"
#include "platform/engine/objects/scene_object.h"
#include "platform/interp/binding_initializer.h"
#include "platform/interp/domain.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>

using namespace Velmor::Core;
namespace fs = std::filesystem;

namespace {

constexpr std::string_view kKey = "0123456789abcdef";
fs::path const kFixtures = VELMOR_HOST_FIXTURES;

std::vector<uint8_t> ReadBytes(fs::path const& path)
{
    std::ifstream file(path, std::ios::binary);
    return { std::istreambuf_iterator<char>(file), {} };
}

// What the registration classes of these tests saw, in order.
std::vector<std::pair<std::string, Interp::Domain*>>& Registered()
{
    static std::vector<std::pair<std::string, Interp::Domain*>> seen;
    return seen;
}

struct FirstRegistration : Velmor::Interface::IRegisterHelper {
    void Register(Interp::Domain& appdomain) override { Registered().emplace_back("First", &appdomain); }
};
struct SecondRegistration : Velmor::Interface::IRegisterHelper {
    void Register(Interp::Domain& appdomain) override { Registered().emplace_back("Second", &appdomain); }
};
struct FailingRegistration : Velmor::Interface::IRegisterHelper {
    void Register(Interp::Domain&) override { throw HostError(HostErrorKind::InvalidOperation, "registration failed"); }
};

template<typename T>
std::unique_ptr<Velmor::Interface::IRegisterHelper> Make()
{
    return std::make_unique<T>();
}

// A project folder as the working directory, holding the test assembly where Develop mode reads it.
class BootTest : public testing::Test {
protected:
    void SetUp() override
    {
        Velmor::ProcessState::ResetAll();
        Registered().clear();
        ASSERT_TRUE(Velmor::Startup::InstallHost());
        Tolva::AssetComponentConfig::AssetLoadMode = Tolva::AssetLoadMode::Develop;
        _previous = fs::current_path();
        fs::current_path(_dir.Path());
        fs::create_directories("Assets/HotUpdateResources/Dll/Hidden~");
        fs::copy_file(kFixtures / "HotFixture.dll", DllMgr::GetDllInEditorPath("HotUpdateScripts"));
    }
    void TearDown() override
    {
        fs::current_path(_previous);
        Velmor::ProcessState::ResetAll();
    }

    // A controller whose settings are applied before its creation step runs.
    InitVelmor* Controller(std::string name, std::string key, bool debug = true)
    {
        auto* object = Engine::SceneObject::Create(std::move(name));
        object->SetActive(false);
        auto* controller = object->AddComponent<InitVelmor>();
        controller->key = std::move(key);
        controller->debug = debug;
        object->SetActive(true);
        return controller;
    }

    TestSupport::TempDir _dir;
    fs::path _previous;
};

}

TEST_F(BootTest, NewestControllerWins)
{
    auto* first = Controller("First", std::string(kKey), false);
    Engine::Ref<InitVelmor> firstRef(first);
    EXPECT_EQ(InitVelmor::Instance(), first);
    EXPECT_FALSE(GameStats::Debug);
    ASSERT_NE(Engine::SceneObject::Find("GameStats"), nullptr);

    auto* second = Controller("Second", std::string(kKey), true);
    EXPECT_TRUE(firstRef.IsNone());
    EXPECT_EQ(InitVelmor::Instance(), second);
    EXPECT_TRUE(GameStats::Debug);
}

TEST_F(BootTest, StoredSettingsUnderBothNames)
{
    auto const* info = Engine::ComponentRegistry::Find("InitVelmor");
    ASSERT_NE(info, nullptr);
    struct NoReferences : Engine::FieldReader {
        Engine::Object* Resolve(nlohmann::json const&) override { return nullptr; }
        void Fail(std::string) override { failed = true; }
        bool Failed() const override { return failed; }
        bool failed = false;
    } reader;
    struct Case {
        nlohmann::json fields;
        std::string key;
        bool usePdb;
        bool debug;
        InitVelmor::OstrelJITFlag jit;
    };
    Case const cases[] = {
        { nlohmann::json::object(), "", false, true, InitVelmor::OstrelJITFlag::JITOnDemand },
        { { { "Key", "old-key" }, { "UsePdb", true }, { "Debug", false } }, "old-key", true, false, InitVelmor::OstrelJITFlag::JITOnDemand },
        { { { "key", "new-key" }, { "usePdb", true }, { "debug", false }, { "useJIT", 2 } }, "new-key", true, false, InitVelmor::OstrelJITFlag::JITImmediately },
        { { { "Key", "old" }, { "key", "new" }, { "Debug", false }, { "debug", true } }, "new", false, true, InitVelmor::OstrelJITFlag::JITOnDemand },
    };
    for (auto const& c : cases) {
        InitVelmor controller;
        info->readFields(controller, c.fields, reader);
        EXPECT_EQ(controller.key, c.key) << c.fields.dump();
        EXPECT_EQ(controller.usePdb, c.usePdb) << c.fields.dump();
        EXPECT_EQ(controller.debug, c.debug) << c.fields.dump();
        EXPECT_EQ(controller.useJIT, c.jit) << c.fields.dump();
    }
    EXPECT_FALSE(reader.failed);
}

TEST_F(BootTest, DevelopModeEncryptsLoadsAndRunsTheRegistrationsInOrder)
{
    ScopedRegistrationClass first("Tests.FirstRegistration", Make<FirstRegistration>);
    ScopedRegistrationClass second("Tests.SecondRegistration", Make<SecondRegistration>);
    // The generated bindings, found by name, run after every registration class.
    Interp::BindingInitializer::Register(std::string(LoadOstrel::GeneratedBindingsType),
        [](Interp::Domain& domain) { Registered().emplace_back("Generated", &domain); });
    struct Unregister {
        ~Unregister() { Interp::BindingInitializer::Unregister(LoadOstrel::GeneratedBindingsType); }
    } unregister;
    auto* controller = Controller("Boot", std::string(kKey));
    controller->LoadHotFixAssembly();

    ASSERT_TRUE(InitVelmor::Success());
    auto* domain = InitVelmor::Appdomain();
    ASSERT_NE(domain, nullptr);
    EXPECT_FALSE(domain->FindHotType("HotUpdateScripts.Program").IsNone());
    ASSERT_EQ(Registered().size(), 3u);
    EXPECT_EQ(Registered()[0], std::make_pair(std::string("First"), domain));
    EXPECT_EQ(Registered()[1], std::make_pair(std::string("Second"), domain));
    EXPECT_EQ(Registered()[2], std::make_pair(std::string("Generated"), domain));

    ASSERT_TRUE(domain->InvokeStatic("HotUpdateScripts.Program", "SetupGame"));
    ASSERT_TRUE(domain->InvokeStatic("HotUpdateScripts.Program", "RunGame"));
    auto trace = domain->InvokeStatic("HotUpdateScripts.Program", "Trace");
    ASSERT_TRUE(trace);
    EXPECT_EQ(trace->Describe().find("SetupGame;RunGame;") != std::string::npos, true) << trace->Describe();
    // A missing entry does nothing.
    EXPECT_TRUE(domain->InvokeStatic("HotUpdateScripts.Program", "NoSuchMethod"));

    // A second discovery on the same domain runs every class again; without generated bindings
    // only the classes run.
    LoadOstrel::InitializeOstrel(*domain);
    EXPECT_EQ(Registered().size(), 6u);
    Interp::BindingInitializer::Unregister(LoadOstrel::GeneratedBindingsType);
    LoadOstrel::InitializeOstrel(*domain);
    EXPECT_EQ(Registered().size(), 8u);
    EXPECT_EQ(Registered().back().first, "Second");
}

TEST_F(BootTest, RegistrationErrorsReachTheCaller)
{
    ScopedRegistrationClass failing("Tests.FailingRegistration", Make<FailingRegistration>);
    ScopedRegistrationClass later("Tests.SecondRegistration", Make<SecondRegistration>);
    auto* controller = Controller("Boot", std::string(kKey));
    EXPECT_THROW(controller->LoadHotFixAssembly(), HostError);
    EXPECT_TRUE(Registered().empty());
}

TEST_F(BootTest, ErrorsBeforeTheGuardedStepsAreRaised)
{
    struct Case {
        std::string key;
        bool usePdb;
        std::string symbolFile;
        std::string message;
    };
    Case const cases[] = {
        { "0123456789abcde", false, "", "key to encrypt has to be length of 16" },
        { "", false, "", "key to encrypt has to be length of 16" },
        { std::string(kKey), true, "", "Pdb is invalid" },
    };
    for (auto const& c : cases) {
        auto* controller = Controller("Boot", c.key);
        controller->usePdb = c.usePdb;
        try {
            controller->LoadHotFixAssembly();
            ADD_FAILURE() << "no error for " << c.message;
        } catch (HostError const& error) {
            EXPECT_EQ(std::string(error.what()), c.message);
        }
        EXPECT_FALSE(InitVelmor::Success());
    }

    fs::remove(DllMgr::GetDllInEditorPath("HotUpdateScripts"));
    auto* controller = Controller("Boot", std::string(kKey));
    try {
        controller->LoadHotFixAssembly();
        ADD_FAILURE() << "no error for a missing assembly";
    } catch (HostError const& error) {
        EXPECT_EQ(error.FullText(), "System.IO.FileNotFoundException: DLL not found in: Assets/HotUpdateResources/Dll/Hidden~/HotUpdateScripts.dll");
    }
}

TEST_F(BootTest, RejectedSymbolsAreSkippedOnASecondDomain)
{
    // Garbage where the symbol file belongs, fresh against the assembly.
    std::ofstream(DllMgr::GetPdbInEditorPath("HotUpdateScripts"), std::ios::binary) << std::string(300, '\x5a');
    fs::last_write_time(DllMgr::GetPdbInEditorPath("HotUpdateScripts"), fs::last_write_time(DllMgr::GetDllInEditorPath("HotUpdateScripts")));
    auto* controller = Controller("Boot", std::string(kKey));
    controller->usePdb = true;

    Engine::LogCapture capture;
    auto before = Interp::Domain::Current();
    controller->LoadHotFixAssembly();
    auto errors = capture.Lines(Engine::LogType::Error);
    ASSERT_EQ(errors.size(), 2u) << testing::PrintToString(errors);
    EXPECT_TRUE(errors[0].starts_with("<color=#db4259>[Velmor Error]</color> 加载热更DLL错误：\n")) << errors[0];
    EXPECT_EQ(errors[1], "<color=#db4259>[Velmor Error]</color> " + std::string(InitVelmor::kPdbSkippedLine));
    EXPECT_TRUE(InitVelmor::Success());
    EXPECT_FALSE(controller->usePdb);
    EXPECT_NE(InitVelmor::Appdomain(), before);
    EXPECT_FALSE(InitVelmor::Appdomain()->FindHotType("HotUpdateScripts.Program").IsNone());
}

TEST_F(BootTest, AnotherKeyFailsWithTheThreeLinesAndTheDomainStaysUsable)
{
    auto plain = ReadBytes(kFixtures / "HotFixture.dll");
    auto encrypted = CryptoMgr::AesEncrypt(plain, kKey).value();
    auto domain = Interp::Domain::Create();
    ASSERT_TRUE(domain);

    Engine::LogCapture capture;
    VStream wrong(encrypted, "fedcba9876543210");
    auto failed = InitVelmor::LoadAssembly(*domain.Value(), wrong, nullptr);
    ASSERT_FALSE(failed);
    EXPECT_FALSE(InitVelmor::ReportLoadFailure(failed.GetError().message, false, false));
    auto errors = capture.Lines(Engine::LogType::Error);
    ASSERT_EQ(errors.size(), 3u);
    EXPECT_TRUE(errors[0].starts_with("<color=#db4259>[Velmor Error]</color> 加载热更DLL错误：\n"));
    EXPECT_EQ(errors[1], "<color=#db4259>[Velmor Error]</color> " + std::string(InitVelmor::kLoadFailedLine));
    EXPECT_EQ(errors[2], "<color=#db4259>[Velmor Error]</color> 也有可能是密码不匹配或密码包含特殊字符导致的");

    VStream right(encrypted, std::string(kKey));
    EXPECT_TRUE(InitVelmor::LoadAssembly(*domain.Value(), right, nullptr));
    EXPECT_FALSE(domain.Value()->FindHotType("HotUpdateScripts.Program").IsNone());
}
