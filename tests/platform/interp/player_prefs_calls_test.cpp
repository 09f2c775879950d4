/*
 * Runs managed code that stores and reads player settings, and checks both its answers and the
 * file it leaves. The persistent data path picks the device, so it is set before each managed call
 * that stores or reads. Text folds a result into one string, so a failed call shows its error in
 * the comparison.
 */
#include "interp_test_support.h"

#include "platform/core/process_state.h"
#include "platform/engine/application.h"
#include "tests/support/temp_dir.h"

using namespace Interp;
using namespace InterpTest;

namespace {

std::string Text(Result<Value> result)
{
    if (!result)
        return "error: " + result.GetError().FullText();
    return result->AsString() ? *result->AsString() : result->Describe();
}

}

TEST(InterpPlayerPrefs, ManagedSettingsReachTheDeviceFileAndALaterReaderSeesThem)
{
    Velmor::ProcessState::ResetAll();
    TestSupport::TempDir device, other;
    Engine::Application::SetPersistentDataPath(device.Path().string());
    Domain& domain = FixtureDomain();

    auto stored = domain.InvokeStatic("Fixture.PrefsUse", "Store");
    ASSERT_TRUE(stored) << stored.GetError().FullText();
    EXPECT_EQ(stored->AsBool(), true);
    auto file = TestSupport::ReadFile(device / "PlayerPrefs.json");
    EXPECT_NE(file.find("1250"), std::string::npos) << file;
    EXPECT_NE(file.find("金币雨"), std::string::npos) << file;

    // Another device has none of them; back on the first, they are read from its file.
    Engine::Application::SetPersistentDataPath(other.Path().string());
    // The fourth, sixth and last answers are the same in both reads; the other four change, from
    // -1, -1, none and False to what Store wrote.
    EXPECT_EQ(Text(domain.InvokeStatic("Fixture.PrefsUse", "Read")), "-1 -1 none 7 False False 0");
    Engine::Application::SetPersistentDataPath(device.Path().string());
    EXPECT_EQ(Text(domain.InvokeStatic("Fixture.PrefsUse", "Read")), "1250 0.5 金币雨 7 True False 0");

    auto nullKey = domain.InvokeStatic("Fixture.PrefsUse", "NullKey");
    ASSERT_FALSE(nullKey);
    EXPECT_EQ(nullKey.GetError().typeName, "System.ArgumentNullException");
    // Runs while both temporary directories still exist; they go at the end of the scope.
    Velmor::ProcessState::ResetAll();
}
