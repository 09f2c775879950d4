/*
 * Feeds small C# sources to the script compiler and checks the parsed messages, the files left on
 * disk and the inputs that are turned down. The first four tests call ScriptCompiler in process,
 * and the last runs the velmor program and judges it by exit code and printed text. Two kinds of
 * failure are kept apart throughout: refused input gives an outcome that itself tests false, while
 * a compile that ran and found faults gives a value whose succeeded is false. Temporary folders
 * are made afresh by each test, so no result depends on another test's files.
 */
#include "tools/script_compiler.h"

#include "tests/support/temp_dir.h"
#include "tests/support/child_process.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Tools::CompilerMessage;
using Tools::ScriptCompiler;
using Severity = CompilerMessage::Severity;

std::string Quoted(std::filesystem::path const& path)
{
    // The command line is passed as one string, so the quotes keep a path with spaces together. A
    // single quote inside the path is not escaped, so the path must hold none.
    return "'" + path.string() + "'";
}

// A minimal hot script that compiles against the binding assemblies.
constexpr char const* kGoodScript = "using Engine;\nnamespace HotUpdateScripts {\npublic static class Program {\n    public static void SetupGame() { Debug.Log(\"one\"); }\n    public static void RunGame() { }\n}\n}\n";

TEST(ScriptCompiler, ParsesWhatMcsReportsForEachKindOfFault)
{
    struct Expected {
        Severity severity;
        std::string code;
        int line, column;
        // Only a fragment is compared, so the rest of the compiler's wording does not matter to
        // the test.
        std::string messagePart;
        bool hasPlace = true;
        // Places attached to this message instead of being listed as messages of their own: the
        // duplicate type gives one message with one related place, not two messages.
        size_t related = 0;
    };
    struct Case {
        char const* name;
        char const* file; // spaces and parentheses in a path must not confuse the place
        std::string source;
        bool succeeds;
        std::vector<Expected> expected;
    } const cases[] = {
        { "unknown name", "Rules.cs", "namespace H {\nclass A {\n    int F() {\n        return missing;\n    }\n}\n}\n", false,
            { { Severity::Error, "CS0103", 4, 16, "`missing' does not exist" } } },
        { "two errors on two lines", "dir (copy)/My Rules.cs", "class A {\n  void F() { string s = 3; }\n  void G() { int i = \"x\"; }\n}\n", false,
            { { Severity::Error, "CS0029", 2, 25, "Cannot implicitly convert type `int' to `string'" },
                { Severity::Error, "CS0029", 3, 22, "Cannot implicitly convert type `string' to `int'" } } },
        { "syntax error", "Syntax.cs", "class A {\n  void F() { int x = 1 }\n}\n", false, { { Severity::Error, "CS1525", 2, 23, "Unexpected symbol `}'" } } },
        { "duplicate type with the related place", "Twice.cs", "class A { }\nclass A { }\n", false,
            { { Severity::Error, "CS0101", 2, 7, "already contains a definition for `A'", true, 1 } } },
        { "warning only: the build succeeds", "Warn.cs", "class A {\n  void F() {\n    int unused;\n  }\n}\n", true,
            { { Severity::Warning, "CS0168", 3, 9, "`unused' is declared but never used" } } },
        { "binding type misused", "Bind.cs", "using Engine;\nclass A {\n  void F() { SceneObject.NoSuchCall(); }\n}\n", false,
            { { Severity::Error, "CS0117", 3, 26, "does not contain a definition for `NoSuchCall'" } } },
    };
    for (auto const& row : cases) {
        SCOPED_TRACE(row.name);
        TestSupport::TempDir dir;
        auto source = dir.Write(std::string("Scripts/") + row.file, row.source);
        // No references are passed, so the row that uses SceneObject gets its CS0117 only if
        // Compile supplies the binding assemblies by itself.
        auto outcome = ScriptCompiler::Compile({ .sources = { source }, .output = dir / "Dll/HotUpdateScripts.dll" });
        ASSERT_TRUE(outcome) << outcome.GetError().message;
        EXPECT_EQ(outcome->succeeded, row.succeeds) << outcome->output;
        // The folder is new for each row, so a DLL found here can only come from this build.
        EXPECT_EQ(std::filesystem::exists(dir / "Dll/HotUpdateScripts.dll"), row.succeeds);
        // This has to stop the test on a mismatch, because the loop below indexes messages by the
        // positions of the expected list and would read past the end of a shorter one.
        ASSERT_EQ(outcome->messages.size(), row.expected.size()) << outcome->output;
        for (size_t i = 0; i < row.expected.size(); ++i) {
            auto const& got = outcome->messages[i];
            auto const& want = row.expected[i];
            EXPECT_EQ(got.severity, want.severity);
            EXPECT_EQ(got.code, want.code);
            EXPECT_EQ(got.file, std::filesystem::absolute(source).string());
            EXPECT_EQ(got.line, want.line) << outcome->output;
            EXPECT_EQ(got.column, want.column) << outcome->output;
            EXPECT_NE(got.message.find(want.messagePart), std::string::npos) << got.message;
            EXPECT_EQ(got.related.size(), want.related) << outcome->output;
            // Searching backwards from position 0 can only match at the very start, so a result of
            // 0 means the text begins with "path:line:column: ", for example "Rules.cs:4:16: "
            // after the folder.
            EXPECT_EQ(got.ToString().rfind(source.string() + ":" + std::to_string(want.line) + ":" + std::to_string(want.column) + ": ", 0), 0u) << got.ToString();
        }
    }
}

TEST(ScriptCompiler, MessagesWithoutAPlace)
{
    TestSupport::TempDir dir;
    // The class is valid and the same file is also passed as the reference below, so the reference
    // alone makes the build fail.
    auto source = dir.Write("A.cs", "class A { }\n");
    // A reference that is not there, as mcs reports it: no file, no line.
    auto outcome = ScriptCompiler::Compile({ .sources = { source }, .output = dir / "HotUpdateScripts.dll", .references = { source } });
    ASSERT_TRUE(outcome) << outcome.GetError().message;
    EXPECT_FALSE(outcome->succeeded);
    ASSERT_FALSE(outcome->messages.empty()) << outcome->output;
    EXPECT_EQ(outcome->messages[0].severity, Severity::Error);
    EXPECT_TRUE(outcome->messages[0].file.empty()) << outcome->output;
    // Without a file the text starts directly with severity and code, with no empty "::" place in
    // front.
    EXPECT_EQ(outcome->messages[0].ToString().rfind("error CS", 0), 0u) << outcome->messages[0].ToString();

    // Lines that are no diagnostics give none; CRLF line ends are read alike.
    auto parsed = Tools::ParseCompilerOutput("Compilation failed: 1 error(s), 0 warnings\r\n\r\nA.cs(3,4): error CS1002: ; expected\r\n");
    // Of the three lines, the summary and the blank one are dropped although the summary contains
    // the word "error".
    ASSERT_EQ(parsed.size(), 1u);
    // Exact equality also proves that the carriage return was removed from the end of the message.
    EXPECT_EQ(parsed[0].message, "; expected");
    EXPECT_EQ(parsed[0].line, 3);
}

TEST(ScriptCompiler, AFailedBuildLeavesTheLastGoodAssembly)
{
    TestSupport::TempDir dir;
    auto source = dir.Write("Scripts/Program.cs", kGoodScript);
    auto output = dir / "Dll/HotUpdateScripts.dll";
    auto first = ScriptCompiler::Compile({ .sources = { source }, .output = output });
    ASSERT_TRUE(first && first->succeeded) << (first ? first->output : first.GetError().message);
    // The symbol file's name is the full assembly name plus ".mdb"; the ".dll" is kept.
    EXPECT_TRUE(std::filesystem::exists(output.string() + ".mdb")) << "symbols are on";
    auto good = TestSupport::ReadFile(output);
    auto goodSymbols = TestSupport::ReadFile(output.string() + ".mdb");

    // Same source path and same output path as the first build, now with a call to an undefined
    // name, so a compiler writing straight to the output would disturb the good files.
    dir.Write("Scripts/Program.cs", "namespace HotUpdateScripts { class Broken { void F() { nope(); } } }\n");
    auto second = ScriptCompiler::Compile({ .sources = { source }, .output = output });
    ASSERT_TRUE(second);
    EXPECT_FALSE(second->succeeded);
    EXPECT_EQ(TestSupport::ReadFile(output), good);
    // Symbols describe one particular assembly, so both files have to survive together.
    EXPECT_EQ(TestSupport::ReadFile(output.string() + ".mdb"), goodSymbols);
    // Nothing of the failed build is left beside the assembly.
    std::vector<std::string> names;
    for (auto const& entry : std::filesystem::directory_iterator(output.parent_path()))
        names.push_back(entry.path().filename().string());
    // Directory iteration has no defined order, so the names are sorted before they are compared.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string> { "HotUpdateScripts.dll", "HotUpdateScripts.dll.mdb" }));
}

TEST(ScriptCompiler, FindsScriptsAndRefusesWhatCannotBeBuilt)
{
    TestSupport::TempDir dir;
    dir.Write("Scripts/B.cs", "");
    dir.Write("Scripts/Sub/A.cs", "");
    dir.Write("Scripts/.hidden/C.cs", "");
    dir.Write("Scripts/notes.txt", "");
    auto found = ScriptCompiler::FindScripts(dir / "Scripts");
    ASSERT_TRUE(found) << found.GetError().message;
    // The search goes into subfolders, skips the folder starting with a dot and the text file, and
    // returns the paths in a fixed order.
    EXPECT_EQ(found.Value(), (std::vector<std::filesystem::path> { dir / "Scripts/B.cs", dir / "Scripts/Sub/A.cs" }));

    dir.Write("Empty/readme.txt", "");
    // A folder without scripts is an error just like a missing one, not an empty list.
    EXPECT_FALSE(ScriptCompiler::FindScripts(dir / "Empty"));
    EXPECT_FALSE(ScriptCompiler::FindScripts(dir / "Missing"));
    EXPECT_FALSE(ScriptCompiler::Compile({ .sources = {}, .output = dir / "X.dll" }));
    // The source exists, so this case turns on the output not being named as a DLL.
    EXPECT_FALSE(ScriptCompiler::Compile({ .sources = { dir / "Scripts/B.cs" }, .output = dir / "X.exe" }));
}

// velmor build over a content source: the pack file says where the scripts are and where the
// assembly goes.
TEST(BuildCommand, CompilesTheSourcesScriptsAndReportsErrorsByPlace)
{
    TestSupport::TempDir dir;
    auto source = dir / "content";
    // The paths in the pack file are relative to the content folder: scripts are read from
    // content/Code and the assembly lands in content/Dll.
    dir.Write("content/Game.pack.json", R"({"package": "Main", "version": 1, "bundles": [],
      "hotAssembly": {"dll": "Dll/HotUpdateScripts.dll", "symbols": "Dll/HotUpdateScripts.dll.mdb", "scripts": "Code", "aesKey": {"file": "aes.txt"}}})");
    dir.Write("content/Code/Program.cs", kGoodScript);

    // Here the pack file is found from the folder alone; the second run below names it explicitly,
    // so both forms are exercised.
    auto built = TestSupport::RunVelmor("build " + Quoted(source));
    EXPECT_EQ(built.exitCode, 0) << built.output;
    EXPECT_TRUE(std::filesystem::exists(source / "Dll/HotUpdateScripts.dll"));
    EXPECT_TRUE(std::filesystem::exists(source / "Dll/HotUpdateScripts.dll.mdb"));

    dir.Write("content/Code/Rule.cs", "namespace HotUpdateScripts {\nclass Rule {\n  int Score() { return bonus; }\n}\n}\n");
    auto failed = TestSupport::RunVelmor("build " + Quoted(source) + " " + Quoted(source / "Game.pack.json"));
    EXPECT_EQ(failed.exitCode, 1) << failed.output;
    // In "  int Score() { return bonus; }" 23 characters precede `bonus`, hence column 24.
    EXPECT_NE(failed.output.find((source / "Code/Rule.cs").string() + ":3:24: error CS0103: The name `bonus' does not exist"), std::string::npos) << failed.output;
    EXPECT_NE(failed.output.find("is unchanged"), std::string::npos) << failed.output;

    // These builds are turned down because of what the pack file says and exit with 2, whereas
    // scripts that fail to compile exit with 1.
    struct Refused {
        char const* name;
        std::string packFile;
        char const* part;
    } const refused[] = {
        { "no hot assembly", R"({"package": "Main", "version": 1, "bundles": []})", "names no hot assembly" },
        { "scripts outside the source", R"({"package": "Main", "version": 1, "bundles": [], "hotAssembly": {"dll": "a.dll", "scripts": "../x", "aesKey": {"file": "k"}}})", "hotAssembly.scripts" },
        { "no scripts folder", R"({"package": "Main", "version": 1, "bundles": [], "hotAssembly": {"dll": "a.dll", "aesKey": {"file": "k"}}})", "no script folder" },
    };
    for (auto const& row : refused) {
        SCOPED_TRACE(row.name);
        TestSupport::TempDir other;
        other.Write("Main.pack.json", row.packFile);
        auto run = TestSupport::RunVelmor("build " + Quoted(other.Path()));
        EXPECT_EQ(run.exitCode, 2) << run.output;
        EXPECT_NE(run.output.find(row.part), std::string::npos) << run.output;
    }
    TestSupport::TempDir none;
    auto noPack = TestSupport::RunVelmor("build " + Quoted(none.Path()));
    EXPECT_EQ(noPack.exitCode, 2);
    EXPECT_NE(noPack.output.find("holds no pack file"), std::string::npos) << noPack.output;
}

}
