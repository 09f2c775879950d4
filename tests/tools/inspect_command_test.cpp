/*
 * Runs `velmor inspect` as a child process on packages written by a fixture and compares exit
 * codes and printed text. The tests cover a package that resolves, packages whose records fail to
 * load, and input carrying control characters. Arguments form one shell command line, so paths
 * pass through Quoted first. HoldsControlBytes then scans the complete output of each hostile run,
 * not just the expected parts.
 */
#include "tests/content/support/content_fixture.h"
#include "tests/support/child_process.h"

#include "platform/core/utf8.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <string>
#include <vector>
#include <sys/wait.h>

namespace {

using TestSupport::RunVelmor;

// Single quotes keep spaces and dollar signs literal for the shell; the path itself must not
// contain a single quote.
std::string Quoted(std::filesystem::path const& path)
{
    return "'" + path.string() + "'";
}

TEST(InspectCommand, PrintsRecordsAndResolutions)
{
    ContentTest::PackageFixture fixture;
    ContentTest::WriteSamplePackage(fixture, "Main");

    auto records = RunVelmor("inspect " + Quoted(fixture.PackageDir("Main")));
    EXPECT_EQ(records.exitCode, 0) << records.output;
    for (char const* part : { "FileLogs.txt: 6 records", "Assets/B/b.txt -> bundle_b depends on \"dep_shared\", \"Assets/A/a.txt\", \"UI/\", \"nowhere\"",
             "DependLogs.txt: 1 records", "dep_shared -> bundle_dep", "\"UI/\" -> bundle_ui", "shader bundle: shader_main, 1 shaders" })
        EXPECT_NE(records.output.find(part), std::string::npos) << part << "\n" << records.output;

    // The three paths take different routes: a file record of its own, a group record matching the
    // UI/ folder inside the path, and no record. The exit code stays 0 even though the last one is
    // not found.
    auto paths = RunVelmor("inspect " + Quoted(fixture.PackageDir("Main")) + " --path Assets/B/b.txt --path Assets/UI/Icons/x.txt --path Assets/None.txt");
    EXPECT_EQ(paths.exitCode, 0) << paths.output;
    auto dir = fixture.PackageDir("Main");
    // The four dependencies of bundle_b each end differently: dep_shared in the depend records,
    // Assets/A/a.txt in the file records, UI/ in the groups, and nowhere unresolved.
    for (std::string part : { std::string("main: bundle_b (file record \"Assets/B/b.txt\") at ") + (dir / "bundle_b").string(),
             std::string("depends: bundle_dep (dep_shared)"), std::string("files: bundle_a (Assets/A/a.txt)"), std::string("groups: bundle_ui (UI/)"),
             std::string("依赖的资源没有找到对应的类: nowhere"), std::string("main: bundle_ui (group record \"UI/\")"),
             std::string("没有找到资源: Assets/None.txt"), std::string("main: none") })
        EXPECT_NE(paths.output.find(part), std::string::npos) << part << "\n" << paths.output;
}

TEST(InspectCommand, FailsWhenInitializeFails)
{
    ContentTest::PackageFixture fixture;
    // "<lonely>" holds one field where a record needs two, which makes the load fail.
    fixture.WriteManifests("Broken", "<a|b>", "<lonely>", "");
    auto broken = RunVelmor("inspect " + Quoted(fixture.PackageDir("Broken")));
    EXPECT_EQ(broken.exitCode, 1) << broken.output;
    EXPECT_NE(broken.output.find("fewer than two fields"), std::string::npos) << broken.output;

    // nullopt leaves the group manifest out, whereas an empty string stands for one without
    // records.
    fixture.WriteManifests("NoGroups", "<a|b>", "", std::nullopt);
    // The trailing slash checks that the message still names the package NoGroups.
    auto missing = RunVelmor("inspect " + Quoted(fixture.PackageDir("NoGroups")) + "/");
    EXPECT_EQ(missing.exitCode, 1) << missing.output;
    EXPECT_NE(missing.output.find("初始化分包未找到GroupLogs 分包名: NoGroups"), std::string::npos) << missing.output;
    // The records read before the failure are still shown.
    EXPECT_NE(missing.output.find("a -> b"), std::string::npos) << missing.output;
}

}

namespace {

// Whether `text` could drive a terminal: C0 controls but the line feed, DEL, C1 controls in UTF-8,
// or bytes that are not UTF-8 (a lone C1 byte among them).
bool HoldsControlBytes(std::string const& text)
{
    // Checking validity first lets the loop take any 0xc2 as the lead of a two-byte character.
    if (!Velmor::IsValidUtf8(text))
        return true;
    for (size_t i = 0; i < text.size(); ++i) {
        // Where char is signed, bytes from 0x80 up would be negative and pass for C0 controls
        // without this cast.
        auto c = static_cast<unsigned char>(text[i]);
        if ((c < 0x20 && c != '\n') || c == 0x7f)
            return true;
        if (c == 0xc2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) <= 0x9f)
            return true;
    }
    return false;
}

TEST(InspectCommand, HostileInputFailsCleanlyAndPrintsNamesEscaped)
{
    ContentTest::PackageFixture fixture;
    fixture.WriteManifests("Evil", "<Assets/a\x1b[2Jx.txt|bundle\x1b]0;pwned\x07\r>", "<dep\x9b" "1m|b2>", "<UI\xc2\x9b/|b3>");
    std::filesystem::create_directories(fixture.Root() / "Main");
    auto dir = Quoted(fixture.PackageDir("Evil"));
    struct Row {
        char const* name;
        std::string arguments;
        int exitCode;
        std::vector<std::string> parts;
    };
    // /dev/zero has no end, so it must be refused before reading. In the last row the shell's
    // printf turns the octal escapes into real ESC and BEL bytes.
    Row const rows[] = {
        { "a key file that is a device", Quoted(fixture.PackageDir("Main")) + " --key-file /dev/zero", 1, { "cannot read /dev/zero: not a regular file" } },
        { "a key file that is a directory", Quoted(fixture.PackageDir("Main")) + " --key-file " + Quoted(fixture.Root()), 1, { "a directory, not a regular file" } },
        { "control characters in the manifests", dir, 0,
            { "Assets/a\\x1b[2Jx.txt -> bundle\\x1b]0;pwned\\x07\\r", "dep\xef\xbf\xbd" "1m -> b2", "\"UI\\u009b/\" -> b3" } },
        { "control characters in a path asked for", dir + " --path \"$(printf 'Assets/\\033]0;x\\007')\"", 0, { "path Assets/\\x1b]0;x\\x07" } },
    };
    for (auto const& row : rows) {
        SCOPED_TRACE(row.name);
        auto run = RunVelmor("inspect " + row.arguments);
        EXPECT_EQ(run.exitCode, row.exitCode) << run.output;
        for (auto const& part : row.parts)
            EXPECT_NE(run.output.find(part), std::string::npos) << part << "\n" << run.output;
        EXPECT_FALSE(HoldsControlBytes(run.output)) << run.output;
    }
}

}
