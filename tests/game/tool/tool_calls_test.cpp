// The data-loading classes as interpreted code sees them through Game.dll: tables of the package
// "Main" searched from C#, the write queue fed from C# and written one a frame.

#include "boot/init_velmor.h"
#include "game/tool/coroutine_pool.h"
#include "game/tool/json_load_from_file.h"
#include "host/log/log.h"
#include "platform/engine/application.h"
#include "platform/engine/objects/scene_object.h"
#include "platform/engine/runtime.h"
#include "platform/interp/domain.h"
#include "tests/content/support/content_fixture.h"
#include "tests/hotobjects/hot_fixture.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

namespace {

using HotTest::FixtureDomain;
using HotTest::TakeTrace;

class ToolFacesTest : public ContentTest::ContentTestBase {
protected:
    void SetUp() override
    {
        ContentTestBase::SetUp();
        InitVelmor::SetAppdomain(&FixtureDomain());
        Velmor::Core::Log::RouteFrameworkLog();
        TakeTrace();
    }
    void TearDown() override
    {
        ContentTestBase::TearDown();
        TakeTrace();
    }

    // The package "Main" with these tables (name -> text).
    void Package(std::vector<std::pair<std::string, std::string>> tables)
    {
        std::string records;
        for (auto& [name, text] : tables) {
            std::string path = Game::Tool::JsonLoadFromFile::AssetPathOf(name);
            records += "<" + path + "|tables_" + name + ">\n";
            fixture.WriteBundle("Main", "tables_" + name, ContentTest::Texts({ { path, text } }));
        }
        fixture.WriteManifests("Main", records);
        Initialize("Main");
        ClearLog();
    }

    static std::string Call(std::string_view type, std::string_view method, std::vector<Interp::Value> arguments = {})
    {
        auto result = FixtureDomain().InvokeStatic(type, method, arguments);
        if (!result)
            return "error: " + result.GetError().FullText();
        auto const* text = result.Value().AsString();
        return text ? *text : "";
    }
};

// 5, "5" and 5.0 have one text form; a JsonResult made from a text wraps one string value.
TEST_F(ToolFacesTest, TablesAreSearchedFromCSharpByTextForm)
{
    Package({ { "level", R"([{"id": 5, "name": "森林", "kind": "a", "tags": ["x", 1.5], "boss": true, "speed": 2.5},
                             {"id": 2, "name": "河流", "kind": "a"}, {"id": "5", "name": "山"}, {"id": 5.0, "name": "海", "kind": "b"}])" } });
    EXPECT_EQ(Call("HotUpdateScripts.Tables", "Level"),
        "4 records | 河流 | 3 with id 5 | 3 with id 5.0 | no 7 | [\"x\",1.5] | True/2.5 | cached | 河流 | no shop | shop missing | 0 in a text");
    ClearLog();
    // The third record has no "kind": the search stops there, keeping what it found.
    EXPECT_EQ(Call("HotUpdateScripts.Tables", "MissingKey"), "none 2");
    EXPECT_TRUE(Logged("你在 JsonResult.FindJsonData 的方法中，传入的 key：kind 未在Json对象中找到，请检查你传入的key"));
    EXPECT_TRUE(Logged("你在 JsonResult.FindJsonDatas 的方法中，传入的 key：kind 未在Json对象中找到，请检查你传入的key"));
}

// A table that does not parse: one error naming the file and the place, and C# gets it as a
// FormatException.
TEST_F(ToolFacesTest, ATableThatDoesNotParseGivesOneClearError)
{
    Package({ { "broken", "[{\"id\": 1,}" } });
    std::string thrown = Call("HotUpdateScripts.Tables", "Broken");
    EXPECT_EQ(thrown.rfind("FormatException: ", 0), 0u) << thrown;
    EXPECT_NE(thrown.find("Assets/HotUpdateResources/TextAsset/broken.json"), std::string::npos) << thrown;
    auto errors = Errors();
    ASSERT_EQ(errors.size(), 1u) << testing::PrintToString(errors);
    EXPECT_NE(errors[0].find("你获取broken在读取或转换中发生了异常，请检查！Assets/HotUpdateResources/TextAsset/broken.json:1:11: "), std::string::npos) << errors[0];
}

// Three writes to one file queued from C# in one frame are done in order on the next three
// frames through the first action given; another file's write goes in the first of them.
TEST_F(ToolFacesTest, ThreeWritesToOneFileInOneFrameAreDoneInOrderOnThreeFrames)
{
    Engine::SceneObject::Create("pool")->AddComponent<Game::Tool::CoroutinePool>();
    EXPECT_EQ(Call("HotUpdateScripts.Writes", "Queue"), "best.json:9 save.json:1,2,3");
    EXPECT_EQ(TakeTrace(), "");
    std::vector<std::string> frames;
    for (int i = 0; i < 4; ++i) {
        Engine::Runtime::Step(0.02f);
        frames.push_back(TakeTrace());
    }
    EXPECT_EQ(frames, (std::vector<std::string> { "first:save.json=1;best:best.json=9", "first:save.json=2", "first:save.json=3", "" }));
    EXPECT_EQ(Call("HotUpdateScripts.Writes", "Refused"), "refused data");
}

// After a hot reload a newer domain is current: a write the older game code queued with an action
// of its own is dropped with a warning, not run on code that is gone; the newer code's writes go.
TEST_F(ToolFacesTest, AnOlderDomainsWriteIsDroppedAfterAHotReload)
{
    Engine::SceneObject::Create("pool")->AddComponent<Game::Tool::CoroutinePool>();
    Call("HotUpdateScripts.Writes", "Queue");
    auto made = Interp::Domain::Create();
    ASSERT_TRUE(made) << made.GetError().FullText();
    Engine::Runtime::Step(0.02f);
    FixtureDomain().MakeCurrent();
    EXPECT_EQ(TakeTrace(), "");
    EXPECT_TRUE(Logged("CoroutinePool: the write of save.json was dropped: the game code that queued it was reloaded"));
    EXPECT_TRUE(Logged("CoroutinePool: the write of best.json was dropped"));
    Engine::Runtime::Step(0.02f);
    EXPECT_EQ(TakeTrace(), "first:save.json=2");
}

// CoroutinePool.AtomicWrite puts each write whole under the data directory, in order, one a
// frame; a name that leaves the directory is refused and named.
TEST_F(ToolFacesTest, AtomicWritesFromCSharpReplaceTheFileWhole)
{
    TestSupport::TempDir data;
    Engine::Application::SetPersistentDataPath(data.Path().string());
    Engine::SceneObject::Create("pool")->AddComponent<Game::Tool::CoroutinePool>();
    for (char const* text : { "{\"best\": 10}", "{\"best\": 20}", "{\"best\": 30}" })
        Call("HotUpdateScripts.Writes", "Atomic", { Interp::Value("best.json"), Interp::Value(text) });
    EXPECT_EQ(Call("HotUpdateScripts.Writes", "AtomicIsKept"), "atomic");
    auto read = [&] {
        std::ifstream in(data / "best.json");
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    EXPECT_FALSE(std::filesystem::exists(data / "best.json"));
    std::vector<std::string> seen;
    for (int i = 0; i < 3; ++i) {
        Engine::Runtime::Step(0.02f);
        seen.push_back(read());
    }
    EXPECT_EQ(seen, (std::vector<std::string> { "{\"best\": 10}", "{\"best\": 20}", "{\"best\": 30}" }));
    Call("HotUpdateScripts.Writes", "Atomic", { Interp::Value("../outside.json"), Interp::Value("x") });
    Engine::Runtime::Step(0.02f);
    EXPECT_TRUE(Logged("写入文件失败: ../outside.json")) << testing::PrintToString(Errors());
    EXPECT_FALSE(std::filesystem::exists(data.Path().parent_path() / "outside.json"));
    EXPECT_EQ(read(), "{\"best\": 30}");
}

}
