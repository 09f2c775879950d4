#include "content/runtime/manifest_reader.h"

#include "content/runtime/bundle_runtime_info.h"
#include "content/runtime/group_asset_helper.h"
#include "content/runtime/load_depend.h"
#include "content/runtime/load_file.h"
#include "content/runtime/load_group.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Tolva::ManifestReader;

std::vector<std::string> Strings(std::vector<std::string_view> const& views)
{
    return { views.begin(), views.end() };
}

TEST(ManifestReader, FindsRecordsAsTheGrammarSays)
{
    struct Case {
        char const* name;
        std::string text;
        std::vector<std::string> records;
    };
    std::vector<Case> cases = {
        { "no records", "", {} },
        { "text around", "header <a|b> between <c|d>\ntrailer", { "a|b", "c|d" } },
        { "one per line equals all on one line", "<a|b>\n<c|d>\r\n\n<e|f>", { "a|b", "c|d", "e|f" } },
        { "carriage return belongs to the record", "<a|b\r>", { "a|b\r" } },
        { "no record across a line feed", "<a|\nb>", {} },
        { "a later bracket on the line starts one", "<a\n<b|c>", { "b|c" } },
        { "shortest match", "<a|b>c>", { "a|b" } },
        { "a first > is content", "<>|x>", { ">|x" } },
        { "empty brackets are no record", "<>\n<a|b>", { "a|b" } },
        { "nested opener belongs to the record", "<<a|b>", { "<a|b" } },
        { "unterminated", "<a|b", {} },
        { "utf-8 text", "<资源/图片.png|bundle_图>", { "资源/图片.png|bundle_图" } },
        // Each "<" without a ">" on its line is passed over once, not searched from again.
        { "a long line of openers", std::string(200'000, '<'), {} },
        { "openers then a line feed then a record", std::string(200'000, '<') + "\n<a|b>", { "a|b" } },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Strings(ManifestReader::FindRecords(c.text)), c.records);
    }
}

TEST(ManifestReader, SplitsAtEveryBarKeepingEmptyFields)
{
    struct Case {
        char const* record;
        std::vector<std::string> fields;
    };
    std::vector<Case> cases = {
        { "a|b", { "a", "b" } },
        { "a||b", { "a", "", "b" } },
        { "a|b|", { "a", "b", "" } },
        { " a | b ", { " a ", " b " } },
        { "a", { "a" } },
        { "", { "" } },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.record);
        EXPECT_EQ(Strings(ManifestReader::SplitFields(c.record)), c.fields);
    }
}

TEST(ManifestReader, RefusesBundleNamesThatLeaveThePackageDirectory)
{
    struct Case {
        std::string name;
        bool safe;
    };
    std::vector<Case> cases = {
        { "bundle_a", true },
        { "sub/dir/bundle", true },
        { "sub\\bundle", true },
        { "a..b", true },
        { "..bundle", true },
        { "/etc/passwd", false },
        { "\\share\\x", false },
        { "C:/Windows/x", false },
        { "c:x", false },
        { "..", false },
        { "../x", false },
        { "a/../../x", false },
        { "a\\..\\x", false },
        { "a/..", false },
        { std::string("a\0b", 3), false },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(!ManifestReader::UnsafeBundleFileName(c.name).has_value(), c.safe);
    }
}

TEST(ManifestReader, BuildsTheRecordsOfEachManifest)
{
    Tolva::BundleRuntimeInfo info("Main", std::nullopt);
    ASSERT_TRUE(ManifestReader::ReadFileLogs("<Assets/a.png|bundle_a|dep1|dep2>\n<Assets/b.txt|bundle_b>\n<Assets/c.txt|bundle_c|>", info));
    ASSERT_TRUE(ManifestReader::ReadDependLogs("<dep1|bundle_d1|ignored|fields>", info));
    ASSERT_TRUE(ManifestReader::ReadGroupLogs("<UI/|bundle_ui|dep1>\n<UI/Icons|bundle_icons>", info));

    ASSERT_EQ(info.LoadFileDic.size(), 3u);
    auto const& a = *info.LoadFileDic.at("Assets/a.png");
    EXPECT_EQ(a.FilePath, "Assets/a.png");
    EXPECT_EQ(a.AssetBundleName, "bundle_a");
    EXPECT_EQ(a.LoadType, Tolva::LoadType::File);
    EXPECT_EQ(a.DependFileName, (std::vector<std::string> { "dep1", "dep2" }));
    EXPECT_TRUE(info.LoadFileDic.at("Assets/b.txt")->DependFileName.empty());
    // The trailing bar gives one empty dependency name.
    EXPECT_EQ(info.LoadFileDic.at("Assets/c.txt")->DependFileName, (std::vector<std::string> { "" }));

    EXPECT_EQ(info.LoadDependDic.at("dep1")->AssetBundleName, "bundle_d1");
    EXPECT_EQ(info.LoadDependDic.at("dep1")->LoadType, Tolva::LoadType::Depend);
    EXPECT_EQ(info.LoadGroupDicKey, (std::vector<std::string> { "UI/", "UI/Icons" }));
    EXPECT_EQ(info.LoadGroupDic.at("UI/")->DependFileName, (std::vector<std::string> { "dep1" }));
    EXPECT_EQ(info.LoadGroupDic.at("UI/Icons")->LoadType, Tolva::LoadType::Group);
}

TEST(ManifestReader, FormatErrorsKeepTheRecordsReadBefore)
{
    struct Case {
        char const* name;
        std::string text;
        size_t kept;
        std::string mentions;
    };
    std::vector<Case> cases = {
        { "one field", "<a|b1>\n<b|b2>\n<lonely>\n<c|b3>", 2, "fewer than two fields" },
        { "name twice", "<a|b1>\n<a|b2>", 1, "repeats the name" },
        { "absolute bundle name", "<a|b1>\n<b|/etc/passwd>", 1, "absolute" },
        { "escaping bundle name", "<a|../../b1>", 0, "\"..\"" },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        Tolva::BundleRuntimeInfo info("Main", std::nullopt);
        auto read = ManifestReader::ReadFileLogs(c.text, info);
        ASSERT_FALSE(read) << "no format error";
        EXPECT_NE(read.GetError().message.find(c.mentions), std::string::npos) << read.GetError().message;
        EXPECT_NE(read.GetError().message.find("FileLogs.txt"), std::string::npos);
        EXPECT_EQ(info.LoadFileDic.size(), c.kept);
    }
    // A group with a repeated key keeps the first key once.
    Tolva::BundleRuntimeInfo info("Main", std::nullopt);
    EXPECT_FALSE(ManifestReader::ReadGroupLogs("<k|b1>\n<k|b2>", info));
    EXPECT_EQ(info.LoadGroupDicKey, (std::vector<std::string> { "k" }));
}

TEST(GroupAssetHelper, FirstContainedKeyWins)
{
    struct Case {
        char const* path;
        std::vector<std::string> keys;
        std::optional<std::string> group;
    };
    std::vector<Case> cases = {
        { "Assets/UI/Icons/a.png", { "UI/", "UI/Icons" }, "UI/" },        // a prefix key listed first wins
        { "Assets/UI/Icons/a.png", { "UI/Icons", "UI/" }, "UI/Icons" },
        { "Assets/Scenery/sky.png", { "Scene" }, "Scene" },               // a short key matches inside a word
        { "Assets/ui/a.png", { "UI" }, std::nullopt },                    // ordinal: case matters
        { "Assets/a.png", {}, std::nullopt },
        { "Assets/a.png", { "b", "a.png", "Assets" }, "a.png" },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(Tolva::GroupAssetHelper::IsGroupAsset(c.path, c.keys), c.group);
    }
}

TEST(BundleRuntimeInfo, KeyPresenceDecidesEncryption)
{
    Tolva::BundleRuntimeInfo none("P", std::nullopt);
    EXPECT_FALSE(none.Encrypt);
    EXPECT_FALSE(none.Key().has_value());
    Tolva::BundleRuntimeInfo empty("P", std::string_view(""));
    EXPECT_TRUE(empty.Encrypt);
    EXPECT_TRUE(empty.SecretKey.empty());
    ASSERT_TRUE(empty.Key().has_value());
    Tolva::BundleRuntimeInfo keyed("P", std::string_view("k\xC5\x81"));
    EXPECT_EQ(keyed.SecretKey, std::u16string(u"k\u0141"));
    EXPECT_TRUE(keyed.LoadFileDic.empty() && keyed.UnLoadHandler.empty() && keyed.LoadGroupDicKey.empty());
    EXPECT_EQ(keyed.BundlePackageName, "P");
}

}
