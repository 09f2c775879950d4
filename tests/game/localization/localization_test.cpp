/*
 * Exercises phrase lookup from a packaged table through to the labels on screen. The current
 * language comes from the stored preference, or from the system culture when none is stored, and
 * is replaced when the table lacks it; the replacement is written back to the preference. Problems
 * show up in two ways, as a bracketed marker in the returned text or as a logged error, and the
 * tests check both.
 */
#include "game/localization/localization.h"

#include "content/runtime/asset_component_config.h"
#include "game/localization/localized_text.h"
#include "platform/engine/application.h"
#include "platform/engine/settings/player_prefs.h"
#include "platform/engine/objects/scene_object.h"
#include "platform/engine/ui/text.h"
#include "platform/tasks/main_thread.h"
#include "tests/content/support/content_fixture.h"

#include <chrono>

namespace {

using Velmor::Core::Localization;
using Velmor::Core::LocalizedText;

constexpr char const* kTable = "key,zh-cn,en-us\nstart,开始,Start\nquit,退出,Quit\n";

// Starts each test with no stored language and a Chinese culture. A test then calls Package before
// its first lookup, since that is what makes the table loadable.
class LocalizationTest : public ContentTest::ContentTestBase {
protected:
    void SetUp() override
    {
        ContentTestBase::SetUp();
        Engine::PlayerPrefs::DeleteAll();
        Engine::Application::SetCultureName("zh-CN");
    }

    // The main package with this table (none: a package without it).
    void Package(std::optional<std::string> table)
    {
        std::string path(Localization::CsvLoc);
        if (table) {
            // The table's text goes into a bundle, and the manifest line maps the asset path to
            // that bundle; the lookup needs both.
            fixture.WriteBundle("Main", "text_bundle", ContentTest::Texts({ { path, *table } }));
            fixture.WriteManifests("Main", "<" + path + "|text_bundle>\n");
        } else {
            // An empty manifest still lets the package initialize, but the table's path leads to
            // nothing.
            fixture.WriteManifests("Main", "");
        }
        Initialize("Main");
        Tolva::AssetComponentConfig::DefaultBundlePackageName = "Main";
        // Drops whatever the setup logged, so that Errors() holds only what the lookups report.
        ClearLog();
    }
};

TEST_F(LocalizationTest, MissingLanguagesAreReplacedByPrefixThenChinese)
{
    struct Row {
        char const* name;
        std::string table;
        std::string stored;
        std::string expected;
        std::string language;
        std::vector<std::string> errors;
    };
    std::string noChinese = "key,en-us\nstart,Start\n";
    // In the first row en-GB is lowered to en-gb, has no column, and falls to en-us by its "en"
    // prefix. fr-fr shares no prefix and falls to zh-cn, even when the table has no such column;
    // the lookup then returns the marker. A wanted zh-cn that is missing logs nothing, because
    // there is no other language to switch to.
    Row rows[] = {
        { "same prefix", kTable, "en-GB", "Start", "en-us", { "<color=#db4259>[Velmor Error]</color> 不存在语言en-gb，自动替换为en-us" } },
        { "no same prefix", kTable, "fr-fr", "开始", "zh-cn", { "<color=#db4259>[Velmor Error]</color> 不存在语言fr-fr，自动替换为zh-cn" } },
        { "stored as it is", kTable, "en-us", "Start", "en-us", {} },
        { "no Chinese column for Chinese", noChinese, "zh-cn", "[invalid language: zh-cn]", "zh-cn", {} },
        { "no Chinese column to fall back to", noChinese, "fr-fr", "[invalid language: zh-cn]", "zh-cn", { "<color=#db4259>[Velmor Error]</color> 不存在语言fr-fr，自动替换为zh-cn" } },
        { "header in capitals", "key,ZH-CN\nstart,开始\n", "zh-cn", "开始", "zh-cn", {} },
    };
    for (auto const& row : rows) {
        SCOPED_TRACE(row.name);
        // The framework calls these only around the whole test, so they are repeated by hand to
        // give each row its own package and a first lookup of its own.
        TearDown();
        SetUp();
        Package(row.table);
        // Has to come before the first lookup, which is when the stored language is checked
        // against the table.
        Engine::PlayerPrefs::SetString(Localization::kLanguageSetting, row.stored);
        EXPECT_EQ(Localization::GetString("start"), row.expected);
        EXPECT_EQ(Localization::CurrentLanguage(), row.language);
        EXPECT_EQ(Engine::PlayerPrefs::GetString(Localization::kLanguageSetting), row.language);
        EXPECT_EQ(Errors(), row.errors);
        // Once replaced, the language is used directly.
        ClearLog();
        Localization::GetString("start");
        EXPECT_EQ(Errors(), std::vector<std::string> {});
    }
}

TEST_F(LocalizationTest, MissingKeysTablesAndBrokenLinesAreReported)
{
    Package("key,zh-cn\nstart,开始\nbroken\n");
    EXPECT_EQ(Localization::GetString("start"), "开始");
    EXPECT_EQ(Localization::GetString("nope"), "[invalid key: nope]");
    // The one-cell line is reported but does not spoil the good line before it. The unknown key
    // adds no error; its marker in the returned text is the only sign.
    EXPECT_EQ(Errors(), (std::vector<std::string> { "<color=#db4259>[Velmor Error]</color> Assets/HotUpdateResources/TextAsset/Localization.csv: line 3: 1 cells, the header has 2" }));

    TearDown();
    SetUp();
    Package(std::nullopt);
    // SetUp has deleted the preference and set zh-CN, so this must follow it. With nothing stored,
    // the culture is lowered to en-us and then replaced by zh-cn, as there are no languages at
    // all.
    Engine::Application::SetCultureName("en-US");
    EXPECT_EQ(Localization::GetString("start"), "[invalid language: zh-cn]");
    auto errors = Errors();
    EXPECT_EQ(errors, (std::vector<std::string> { "没有找到资源: Assets/HotUpdateResources/TextAsset/Localization.csv",
                          "<color=#db4259>[Velmor Error]</color> Localization模块无效，因为没有获取到表格文件",
                          "<color=#db4259>[Velmor Error]</color> 不存在语言en-us，自动替换为zh-cn" }));
}

// Texts show their key about 100 ms after they start and after every change; a change before the
// first lookup only stores the language; destroyed texts are skipped.
TEST_F(LocalizationTest, LanguageChangesRefreshEveryLiveText)
{
    Package(kTable);
    // The mixed case shows that the name is lowered before it is stored.
    Localization::ChangeLanguage("EN-us");
    EXPECT_EQ(Engine::PlayerPrefs::GetString(Localization::kLanguageSetting), "en-us");
    std::vector<Engine::UI::Text*> labels;
    std::vector<Engine::SceneObject*> objects;
    // Two labels share the key "start", so a refresh has to reach each text and not just one per
    // key.
    for (auto key : { "start", "quit", "start" }) {
        auto* object = Engine::SceneObject::Create(std::string("label-") + key);
        labels.push_back(object->AddComponent<Engine::UI::Text>());
        object->AddComponent<LocalizedText>()->key = key;
        objects.push_back(object);
    }
    auto started = std::chrono::steady_clock::now();
    StepFrame(0.02f);
    // Not before the delay (the timers run on the real clock: only checked while it has not passed).
    if (std::chrono::steady_clock::now() - started < std::chrono::milliseconds(90)) {
        EXPECT_EQ(labels[0]->text, "");
    }
    // Runs frames until the live labels show the expected texts. The object is tested first
    // because a label whose object was destroyed must not be read; its expected entry is ignored.
    auto shown = [&](std::vector<std::string> expected) {
        return RunUntil([&] {
            for (size_t i = 0; i < labels.size(); ++i)
                if (objects[i] && labels[i]->text != expected[i])
                    return false;
            return true;
        });
    };
    ASSERT_TRUE(shown({ "Start", "Quit", "Start" }));

    Engine::Object::DestroyImmediate(objects[1]);
    // Marks the slot as dead for the check above, as the pointer would otherwise dangle.
    objects[1] = nullptr;
    ClearLog();
    Localization::ChangeLanguage("zh-cn");
    // The change does not touch the texts at once; the old phrase stays until the delayed refresh.
    EXPECT_EQ(labels[0]->text, "Start");
    ASSERT_TRUE(shown({ "开始", "", "开始" }));
    EXPECT_EQ(Errors(), std::vector<std::string> {});
    // Let every refresh still waiting on its timer run, so that no routine is left suspended when the
    // test resets the main thread (its timers, and the routines they would resume, are dropped).
    auto settled = std::chrono::steady_clock::now() + std::chrono::milliseconds(150);
    // 150 ms from now outlasts a 100 ms refresh started by the change above.
    EXPECT_TRUE(RunUntil([&] { return std::chrono::steady_clock::now() >= settled; }));
    EXPECT_EQ(labels[0]->text, "开始");
}

}
