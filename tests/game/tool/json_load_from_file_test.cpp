#include "game/tool/json_load_from_file.h"

#include "tests/content/support/content_fixture.h"

namespace {

using Game::Tool::JsonLoadFromFile;
using Game::Tool::JsonResult;

class JsonLoadFromFileTest : public ContentTest::ContentTestBase {
protected:
    // The package "Main" with these tables (name -> text).
    void Package(std::vector<std::pair<std::string, std::string>> tables)
    {
        std::string records;
        std::vector<std::pair<std::string, std::string>> assets;
        for (auto& [name, text] : tables) {
            std::string path = JsonLoadFromFile::AssetPathOf(name);
            records += "<" + path + "|tables_" + name + ">\n";
            fixture.WriteBundle("Main", "tables_" + name, ContentTest::Texts({ { path, text } }));
        }
        fixture.WriteManifests("Main", records);
        Initialize("Main");
        ClearLog();
    }
};

TEST_F(JsonLoadFromFileTest, TablesAreReadOnceAndMissingOnesAreNotCached)
{
    Package({ { "level", R"([{"id": 1, "name": "森林"}, {"id": 2, "name": "河流"}])" } });
    auto level = JsonLoadFromFile::GetData("level");
    ASSERT_TRUE(level && level.Value());
    EXPECT_EQ(level.Value()->Count(), 2);
    EXPECT_EQ((*level.Value())[1]["name"], "河流");
    EXPECT_EQ(JsonLoadFromFile::GetData("level").Value(), level.Value()); // cached
    // The two caches are separate; the raw one holds the same table.
    auto raw = JsonLoadFromFile::GetJsonData("level");
    ASSERT_TRUE(raw);
    EXPECT_EQ((*raw.Value())[0]["id"], 1);

    auto missing = JsonLoadFromFile::GetData("shop");
    ASSERT_TRUE(missing);
    EXPECT_EQ(missing.Value(), nullptr);
    auto missingRaw = JsonLoadFromFile::GetJsonData("shop");
    EXPECT_FALSE(missingRaw);
    EXPECT_TRUE(Logged("你获取shop在读取或转换中发生了异常，请检查！Assets/HotUpdateResources/TextAsset/shop.json: the table does not exist"));

    // The table appears (a new package state): a later call loads it.
    ContentTest::ContentTestBase::TearDown();
    ContentTest::ContentTestBase::SetUp();
    Package({ { "shop", R"([{"item": "剑"}])" } });
    auto shop = JsonLoadFromFile::GetData("shop");
    ASSERT_TRUE(shop && shop.Value());
    EXPECT_EQ(shop.Value()->Count(), 1);
}

TEST_F(JsonLoadFromFileTest, TextThatDoesNotParseIsReportedWithItsPlace)
{
    Package({ { "broken", "[{\"id\": 1,}" } });
    auto broken = JsonLoadFromFile::GetData("broken");
    ASSERT_FALSE(broken);
    auto errors = Errors();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("你获取broken在读取或转换中发生了异常，请检查！Assets/HotUpdateResources/TextAsset/broken.json:1:11: "), std::string::npos) << errors[0];
    EXPECT_FALSE(JsonLoadFromFile::GetJsonData("broken"));
}

// A row giving a field twice is refused with its place, not read with the last value.
TEST_F(JsonLoadFromFileTest, AFieldGivenTwiceIsRefusedWithItsPlace)
{
    Package({ { "twice", "[{\"id\": 1},\n {\"id\": 2, \"id\": 3}]" } });
    EXPECT_FALSE(JsonLoadFromFile::GetData("twice"));
    auto errors = Errors();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("twice.json:2:12: [1]: field \"id\" is given twice"), std::string::npos) << errors[0];
}

// Nesting is capped: a table nested past the cap is one clear error, one just inside it loads.
TEST_F(JsonLoadFromFileTest, NestingPastTheCapIsRefused)
{
    auto nested = [](int depth) { return std::string(size_t(depth), '[') + std::string(size_t(depth), ']'); };
    Package({ { "deep", nested(100000) }, { "fine", nested(512) } });
    EXPECT_FALSE(JsonLoadFromFile::GetData("deep"));
    auto errors = Errors();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("你获取deep在读取或转换中发生了异常，请检查！Assets/HotUpdateResources/TextAsset/deep.json:1:513: "), std::string::npos) << errors[0];
    EXPECT_NE(errors[0].find("nested deeper than 512 levels"), std::string::npos) << errors[0];
    auto fine = JsonLoadFromFile::GetData("fine");
    ASSERT_TRUE(fine && fine.Value());
    EXPECT_EQ(fine.Value()->Count(), 1);
}

// FindJsonData compares text forms: numbers, texts of digits and booleans alike.
TEST(JsonResultTest, FindComparesTextForms)
{
    JsonResult table(nlohmann::json::parse(R"([
        {"id": 5, "kind": "a"}, {"id": "5", "kind": "b"}, {"id": 5.0, "kind": "c"},
        {"id": 6, "kind": "d"}, {"id": true, "kind": "e"}])"));
    struct Row {
        char const* name;
        nlohmann::json value;
        std::vector<std::string> kinds;
    };
    Row rows[] = {
        { "integer", 5, { "a", "b", "c" } },
        { "text of a digit", "5", { "a", "b", "c" } },
        { "float", 5.0, { "a", "b", "c" } },
        { "another", 6, { "d" } },
        { "boolean", true, { "e" } },
        { "none", 7, {} },
    };
    for (auto const& row : rows) {
        std::vector<std::string> kinds;
        for (auto const* found : table.FindJsonDatas("id", row.value))
            kinds.push_back((*found)["kind"]);
        EXPECT_EQ(kinds, row.kinds) << row.name;
        auto const* first = table.FindJsonData("id", row.value);
        EXPECT_EQ(first ? (*first)["kind"].get<std::string>() : std::string(), row.kinds.empty() ? "" : row.kinds[0]) << row.name;
    }
    // A record without the field ends the search: Find gives none, FindAll what it had.
    JsonResult ragged(nlohmann::json::parse(R"([{"id": 1}, {"id": 1}, {"other": 1}, {"id": 1}])"));
    EXPECT_EQ(ragged.FindJsonDatas("id", 1).size(), 2u);
    EXPECT_EQ(ragged.FindJsonData("id", 2), nullptr);
    // A string wraps as a string value.
    JsonResult text(std::string("[1, 2]"));
    EXPECT_EQ(text.Count(), 0);
    EXPECT_EQ(text.data(), "[1, 2]");
}

}
