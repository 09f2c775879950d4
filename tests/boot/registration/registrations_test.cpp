#include "tests/boot/registration/redirect_support.h"

#include "boot/json/json_mapper.h"
#include "boot/registration/adaptor_list.h"
#include "boot/registration/builtin_adaptors.h"
#include "boot/registration/callback_types.h"
#include "boot/registration/registrations.h"
#include "platform/engine/math_types.h"

using namespace Velmor::Core;
using RedirectTest::RedirectFixture;

TEST(RegistrationOrderTest, ProjectHooksFirstThenTheFramework)
{
    std::vector<std::string> names;
    for (auto const& registration : LoadOstrel::RegistrationClasses())
        names.push_back(registration.fullName);
    std::vector<std::string> const expected {
        "Velmor.Helper.DelegateConvertorRegister", "Velmor.Helper.FunctionDelegateRegister",
        "Velmor.Helper.MethodDelegateRegister", "Velmor.Helper.ValueTypeBinderRegister",
        "Velmor.Core.RegisterAdaptors", "Velmor.Core.RegisterDelegateConvertor", "Velmor.Core.RegisterFunctionDelegate",
        "Velmor.Core.RegisterLibraries", "Velmor.Core.RegisterJsonMapper", "Velmor.Core.RegisterMethodDelegate",
        "Velmor.Core.RegisterMethodRedirection", "Velmor.Core.RegisterValueTypeBinder",
    };
    EXPECT_EQ(names, expected);
    EXPECT_EQ(RegisterMethodDelegate::Rows().size(), 36u);
    EXPECT_EQ(RegisterFunctionDelegate::Rows().size(), 24u);
    EXPECT_EQ(RegisterDelegateConvertor::Rows().size(), 21u);
    EXPECT_EQ(RegisterValueTypeBinder::Rows().size(), 3u);
}

TEST_F(RedirectFixture, ShapesConvertersAndAdaptorsAreRegistered)
{
    EXPECT_TRUE(domain->HasDelegateShape<void(Engine::ObjectId, Engine::ObjectId)>());
    EXPECT_TRUE(domain->HasDelegateShape<bool(std::string)>());
    EXPECT_TRUE(domain->HasDelegateShape<void(Engine::Vector3)>());
    EXPECT_TRUE(domain->HasDelegateShape<float()>());

    std::vector<std::string> adaptors;
    for (auto const& adaptor : domain->CrossBindingAdaptors())
        adaptors.push_back(adaptor->AdaptorTypeName());
    EXPECT_EQ(adaptors, (std::vector<std::string> { "ComponentAdapter.Adaptor", "IteratorAdapter", "ExceptionAdapter", "AsyncStateMachineAdapter", "ClassBindNonComponentAdapter.Adaptor" }));

    // The engine's parameterless UI callback made from an interpreted method.
    auto clicker = domain->InvokeStatic("HotUpdateScripts.Program", "Clicker");
    ASSERT_TRUE(clicker);
    auto callback = domain->ConvertDelegate<EngineEventCallback<>>(clicker.Value());
    ASSERT_TRUE(callback) << callback.GetError().FullText();
    callback.Value()();
    EXPECT_EQ(Trace(), "clicked;");
}

namespace {

struct ExtraAdaptor final : Interp::CrossBindingAdaptor {
    std::string BaseTypeName() const override { return "System.IDisposable"; }
    std::string AdaptorTypeName() const override { return "ExtraAdaptor"; }
};

}

TEST_F(RedirectFixture, RefusedAdaptorsAreSkippedSilently)
{
    AdaptorList::SetAdaptor("ExtraAdaptor", [] () -> std::shared_ptr<Interp::CrossBindingAdaptor> { return std::make_shared<ExtraAdaptor>(); });
    Engine::LogCapture log;
    // The five built-in adaptors are refused now (their types have one), the added one is not.
    RegisterAdaptors().Register(*domain);
    AdaptorList::Reset();
    EXPECT_TRUE(log.Lines().empty());
    ASSERT_EQ(domain->CrossBindingAdaptors().size(), 6u);
    EXPECT_EQ(domain->CrossBindingAdaptors().back()->AdaptorTypeName(), "ExtraAdaptor");
}

TEST_F(RedirectFixture, JsonMapperWritesFloatsByTheirTextAndPropertiesAsStrings)
{
    auto number = JsonMapper::ToJson(*domain, Interp::Value(0.1f));
    ASSERT_TRUE(number);
    EXPECT_EQ(number.Value().dump(), "0.1");

    auto property = domain->InvokeStatic("HotUpdateScripts.Bindables", "FortyTwo");
    ASSERT_TRUE(property);
    auto written = JsonMapper::ToJson(*domain, property.Value());
    ASSERT_TRUE(written) << written.GetError().FullText();
    EXPECT_EQ(written.Value().dump(), "\"42\"");
    auto read = JsonMapper::FromJson(*domain, written.Value(), "Velmor.Core.BindableProperty`1[System.Int32]");
    ASSERT_TRUE(read) << read.GetError().FullText();
    auto value = domain->InvokeStatic("HotUpdateScripts.Bindables", "ValueOf", std::vector<Interp::Value> { read.Value() });
    ASSERT_TRUE(value);
    EXPECT_EQ(value.Value().AsNumber<int>(), 42);

    auto bad = JsonMapper::FromJson(*domain, nlohmann::json("forty"), "Velmor.Core.BindableProperty`1[System.Int32]");
    ASSERT_FALSE(bad);
    EXPECT_EQ(bad.GetError().typeName, "System.FormatException");
    auto single = JsonMapper::FromJson(*domain, nlohmann::json(2.5), "System.Single");
    ASSERT_TRUE(single);
    EXPECT_EQ(single.Value().AsNumber<float>(), 2.5f);
}

TEST_F(RedirectFixture, ManagedBindablePropertyNotifiesByTheTypesEquality)
{
    auto seen = domain->InvokeStatic("HotUpdateScripts.Bindables", "Scenario");
    ASSERT_TRUE(seen) << seen.GetError().FullText();
    EXPECT_EQ(*seen.Value().AsString(), "change 5;old 3 new 5;n2;n3;o2n3;o1n3;null;True;3");
}

TEST_F(RedirectFixture, EveryInterpretedFrameShowsItsFileAndLineWithSymbols)
{
    auto failed = domain->InvokeStatic("HotUpdateScripts.Program", "Boom");
    ASSERT_FALSE(failed);
    std::string const& stack = failed.GetError().stackTrace;
    for (char const* frame : { "HotUpdateScripts.Program.Inner", "HotUpdateScripts.Program.Boom" }) {
        size_t at = stack.find(frame);
        ASSERT_NE(at, std::string::npos) << stack;
        std::string line = stack.substr(at, stack.find('\n', at) - at);
        EXPECT_NE(line.find("RedirectFixture.cs:"), std::string::npos) << line;
    }
}

TEST_F(RedirectFixture, LogCallsCarryTheInterpretedStack)
{
    Engine::LogCapture log;
    ASSERT_TRUE(domain->InvokeStatic("HotUpdateScripts.Program", "LogSomething"));
    ASSERT_TRUE(domain->InvokeStatic("HotUpdateScripts.Program", "PrintSomething"));
    auto lines = log.Lines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].rfind(std::string("logged 7") + std::string(Redirections::kStackSeparator), 0), 0u) << lines[0];
    EXPECT_NE(lines[0].find("HotUpdateScripts.Program.LogSomething"), std::string::npos) << lines[0];
    EXPECT_NE(lines[1].find("12" + std::string(Redirections::kStackSeparator)), std::string::npos) << lines[1];
    EXPECT_NE(lines[1].find("PrintSomething"), std::string::npos) << lines[1];
}

TEST_F(RedirectFixture, LoggedValuesReadAsTheManagedRuntimeWritesThem)
{
    Engine::LogCapture log;
    ASSERT_TRUE(domain->InvokeStatic("HotUpdateScripts.Program", "LogValues"));
    auto lines = log.Lines();
    std::vector<std::string> const expected { "中", "NaN", "Infinity", "-Infinity", "1E+20", "0.1", "1.50", "18446744073709551615", "True", "" };
    ASSERT_EQ(lines.size(), expected.size());
    for (size_t i = 0; i < expected.size(); i++) {
        // Log.Print adds the framework's prefix in front of the text.
        std::string const text = expected[i] + std::string(Redirections::kStackSeparator);
        size_t at = lines[i].find(text);
        EXPECT_NE(at, std::string::npos) << lines[i];
        EXPECT_TRUE(at == 0 || lines[i].substr(0, at).ends_with("] ")) << lines[i];
    }
}
