/*
 * Runs `velmor update` as a child process against a test server in this process, then checks exit
 * code, printed text, the data folder and how often each file was requested. A test first writes a
 * package under server/: bundles plus a VersionLogs.txt giving the size and CRC of each. The cases
 * cover a run killed during a download and repeated, a low descriptor limit, a new version with
 * unchanged bundles, packages that cannot be updated, and names holding control characters. The
 * request counts live in the server object, so they add up over several runs of the updater.
 */
#include "tests/support/child_process.h"

#include "content/format/verify_helper.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_server.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace Tools::Testing {

using TestSupport::ChildProcess;
using TestSupport::WaitFor;
namespace {

using TestSupport::ReadFile;

// Gives the number the updater expects as the third field of a VersionLogs.txt entry.
uint32_t Crc(std::string const& text)
{
    return Tolva::VerifyHelper::GetCRC32({ reinterpret_cast<uint8_t const*>(text.data()), text.size() });
}

// Makes bytes that depend only on index and size, so a test can generate the expected content
// again instead of keeping it. The unsigned state wraps modulo 2^32 by definition and its top byte
// is used: for index 0 the first state is 0x050C5D20, giving the byte 0x05.
std::string Content(int index, size_t size)
{
    std::string text(size, '\0');
    uint32_t state = 2166136261u + uint32_t(index);
    for (auto& c : text) {
        state = state * 16777619u + 1;
        c = char(state >> 24);
    }
    return text;
}

// Counts occurrences, not lines: two on one line count twice, and overlapping ones count too, so
// "aa" is found twice in "aaa". With ".ab|" it gives one per log entry, as each entry holds that
// once.
size_t CountLines(std::string const& text, std::string const& part)
{
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

TEST(UpdateCommand, KilledInTheMiddleOfADownloadThenRunAgain)
{
    TestSupport::TempDir dir;
    constexpr int kFiles = 6;
    constexpr size_t kSize = 256 * 1024;
    std::string versionLog = "crash test|7|false";
    for (int i = 0; i < kFiles; ++i) {
        auto name = "f" + std::to_string(i) + ".ab";
        auto content = Content(i, kSize);
        dir.Write("server/Main/" + name, content);
        // The newline goes before each entry, so the served log ends without one. The saved copy
        // gains it, which is why the final comparison adds "\n".
        versionLog += "\n" + name + "|" + std::to_string(kSize) + "|" + std::to_string(Crc(content));
    }
    for (auto name : { "FileLogs.txt", "DependLogs.txt", "GroupLogs.txt" })
        dir.Write(std::string("server/Main/") + name, "<a|f0.ab>");
    dir.Write("server/Main/VersionLogs.txt", versionLog);

    TestSupport::TestServer server(dir / "server");
    // The last file stops arriving halfway, so the process is in the middle of it when killed.
    TestSupport::Misbehaviour stall;
    stall.stall = TestSupport::Misbehaviour::kUntilStop;
    // 131,072 of the 262,144 bytes arrive, then the server sends no more.
    stall.stallAfter = kSize / 2;
    server.Misbehave("/Main/f5.ab", stall);

    std::vector<std::string> arguments = { "update", "--server", server.Url("/"), "--data", (dir / "data").string(), "--package", "Main" };
    auto crcLog = dir / "data/Main/CRCLog.txt";
    {
        ChildProcess first(arguments, (dir / "first.txt").string());
        // Killing is useful only once f5.ab has been requested and the other five files are
        // recorded in CRCLog.txt. An earlier kill would leave more to fetch and upset the request
        // counts below.
        ASSERT_TRUE(WaitFor([&] {
            return server.RequestCount("/Main/f5.ab") >= 1 && std::filesystem::exists(crcLog) && CountLines(ReadFile(crcLog), ".ab|") >= kFiles - 1;
        })) << ReadFile(dir / "first.txt");
        first.Signal(SIGKILL);
        // A death by signal is reported as the negative signal number.
        EXPECT_EQ(first.ExitCode(), -SIGKILL);
    }
    for (int i = 0; i < kFiles - 1; ++i)
        EXPECT_EQ(ReadFile(dir / "data/Main" / ("f" + std::to_string(i) + ".ab")), Content(i, kSize)) << i;
    // An unfinished file must not stand under its final name, and without VersionLogs.txt the
    // package does not pass as current.
    EXPECT_FALSE(std::filesystem::exists(dir / "data/Main/f5.ab"));
    EXPECT_FALSE(std::filesystem::exists(dir / "data/Main/VersionLogs.txt"));

    server.Behave("/Main/f5.ab");
    ChildProcess second(arguments, (dir / "second.txt").string());
    EXPECT_EQ(second.ExitCode(), 0) << ReadFile(dir / "second.txt");
    auto output = ReadFile(dir / "second.txt");
    EXPECT_NE(output.find("fetch f5.ab"), std::string::npos) << output;
    EXPECT_NE(output.find("downloaded 1 file(s)"), std::string::npos) << output;
    // Not a terminal: plain progress lines instead of a bar redrawn in place.
    EXPECT_NE(output.find("progress 100%"), std::string::npos) << output;
    EXPECT_EQ(output.find('\r'), std::string::npos);

    // The server saw both runs, so f5.ab was requested once in each, two in all, and the five
    // others once.
    for (int i = 0; i < kFiles; ++i) {
        auto name = "f" + std::to_string(i) + ".ab";
        EXPECT_EQ(ReadFile(dir / "data/Main" / name), Content(i, kSize)) << name;
        // Files completed and recorded before the kill are not fetched again.
        EXPECT_EQ(server.RequestCount("/Main/" + name), i == kFiles - 1 ? 2 : 1) << name;
    }
    EXPECT_EQ(ReadFile(dir / "data/Main/VersionLogs.txt"), versionLog + "\n");
    // Once the update is complete, no working file with this marker in its name may remain
    // anywhere under the data folder.
    for (auto const& entry : std::filesystem::recursive_directory_iterator(dir / "data"))
        EXPECT_EQ(entry.path().filename().string().find(".velmor-"), std::string::npos) << entry.path();

    // Current now: a third run fetches nothing and succeeds; so does one recomputing every CRC.
    arguments.push_back("--check-crc");
    ChildProcess third(arguments, (dir / "third.txt").string());
    EXPECT_EQ(third.ExitCode(), 0) << ReadFile(dir / "third.txt");
    EXPECT_NE(ReadFile(dir / "third.txt").find("nothing to download"), std::string::npos);
}

TEST(UpdateCommand, ManySmallFilesFitInFewDescriptors)
{
    // Files that finish faster than they can be synced wait to go in place; they must not hold a
    // descriptor each meanwhile, or a process with the usual limits runs out.
    TestSupport::TempDir dir;
    // More than ten times the 128 descriptors allowed below, so holding one per waiting file would
    // fail.
    constexpr int kFiles = 1500;
    std::string versionLog = "many|1|false";
    for (int i = 0; i < kFiles; ++i) {
        auto name = "f" + std::to_string(i) + ".ab";
        auto content = Content(i, 1024);
        dir.Write("server/Main/" + name, content);
        versionLog += "\n" + name + "|1024|" + std::to_string(Crc(content));
    }
    for (auto name : { "FileLogs.txt", "DependLogs.txt", "GroupLogs.txt" })
        dir.Write(std::string("server/Main/") + name, "<a|f0.ab>");
    dir.Write("server/Main/VersionLogs.txt", versionLog);
    TestSupport::TestServer server(dir / "server");

    // The limit is set in the shell and inherited by the updater alone; the test server in this
    // process keeps its own. The && prevents a run without the limit, and exec puts the updater in
    // the shell's place, so the status belongs to it.
    std::string command = "ulimit -n 128 && exec " + std::string(VELMOR_EXECUTABLE) + " update --server " + server.Url("/") + " --data " + (dir / "data").string()
        + " --package Main > " + (dir / "out.txt").string() + " 2>&1";
    int status = std::system(command.c_str());
    // The exit status is meaningful only if the process exited normally, so that is tested first.
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << ReadFile(dir / "out.txt");
    EXPECT_EQ(ReadFile(dir / "data/Main/f1499.ab"), Content(1499, 1024));
    // Every file must be recorded exactly once, including those that had to wait.
    EXPECT_EQ(CountLines(ReadFile(dir / "data/Main/CRCLog.txt"), ".ab|"), size_t(kFiles));
}

TEST(UpdateCommand, NewVersionWithTheSameFilesReplacesTheLogs)
{
    // The server publishes version 2 with new manifests but the bundle the device already ships.
    TestSupport::TempDir dir;
    std::string const bundle = "shipped bytes";
    // The same entry goes into both version logs, so they differ in the title line alone.
    std::string const entry = "a.ab|" + std::to_string(bundle.size()) + "|" + std::to_string(Crc(bundle));
    dir.Write("shipped/Main/a.ab", bundle);
    dir.Write("shipped/Main/VersionLogs.txt", "old|1|false\n" + entry);
    dir.Write("server/Main/a.ab", bundle);
    dir.Write("server/Main/VersionLogs.txt", "new|2|false\n" + entry);
    for (auto name : { "FileLogs.txt", "DependLogs.txt", "GroupLogs.txt" })
        dir.Write(std::string("server/Main/") + name, "<Assets/a.txt|a.ab>");
    TestSupport::TestServer server(dir / "server");

    std::vector<std::string> arguments = { "update", "--server", server.Url("/"), "--data", (dir / "data").string(), "--shipped",
        (dir / "shipped").string(), "--package", "Main" };
    ChildProcess child(arguments, (dir / "out.txt").string());
    EXPECT_EQ(child.ExitCode(), 0) << ReadFile(dir / "out.txt");
    // The shipped copy matches the new entry, so the bundle is not requested, yet the logs below
    // must still be the server's.
    EXPECT_EQ(server.RequestCount("/Main/a.ab"), 0);
    EXPECT_EQ(ReadFile(dir / "data/Main/VersionLogs.txt"), "new|2|false\n" + entry + "\n");
    EXPECT_EQ(ReadFile(dir / "data/Main/FileLogs.txt"), "<Assets/a.txt|a.ab>\n");
}

TEST(UpdateCommand, FailsUnlessEveryPackageEndsCurrent)
{
    TestSupport::TempDir dir;
    // The log promises ten bytes but the file has seven, so the download can never match its
    // entry.
    dir.Write("server/Main/VersionLogs.txt", "t|1|false\nbroken.ab|10|1");
    dir.Write("server/Main/broken.ab", "not ten");
    TestSupport::TestServer server(dir / "server");
    struct Row {
        std::vector<std::string> packages;
        std::string part;
    };
    // One row for each way to fail: a package the server lacks, one whose bundle does not match
    // its entry, and a name rejected for its form.
    Row const rows[] = {
        { { "Missing" }, "Missing: not found on the server" },
        { { "Main" }, "the download was cancelled" },
        { { "../x" }, "is not a package name" },
    };
    for (auto const& row : rows) {
        std::vector<std::string> arguments = { "update", "--server", server.Url("/"), "--data", (dir / "data").string() };
        // The option is repeated for each package name.
        for (auto const& package : row.packages) {
            arguments.push_back("--package");
            arguments.push_back(package);
        }
        ChildProcess child(arguments, (dir / "out.txt").string());
        EXPECT_NE(child.ExitCode(), 0);
        EXPECT_NE(ReadFile(dir / "out.txt").find(row.part), std::string::npos) << ReadFile(dir / "out.txt");
    }
}

}
}

namespace Tools::Testing {
namespace {

TEST(UpdateCommand, PrintsNamesFromTheServerEscaped)
{
    TestSupport::TempDir dir;
    // In a terminal these bytes would act instead of being shown: the first sequence sets the
    // window title, the second clears the screen and the carriage return moves to the start of the
    // line.
    std::string const evil = "evil\x1b]0;pwned\x07\x1b[2J\r.ab";
    std::string const content = "bytes";
    dir.Write("server/Main/" + evil, content);
    dir.Write("server/Main/VersionLogs.txt", "t|1|false\n" + evil + "|" + std::to_string(content.size()) + "|" + std::to_string(Crc(content)));
    for (auto name : { "FileLogs.txt", "DependLogs.txt", "GroupLogs.txt" })
        dir.Write(std::string("server/Main/") + name, "<a|" + evil + ">");
    TestSupport::TestServer server(dir / "server");
    ChildProcess child({ "update", "--server", server.Url("/"), "--data", (dir / "data").string(), "--package", "Main" }, (dir / "out.txt").string());
    // The exit code is left unchecked because this test is about the printed text alone.
    child.Wait();
    auto output = ReadFile(dir / "out.txt");
    // Each control character appears as visible text: escape as the four characters \x1b, carriage
    // return as \r.
    EXPECT_NE(output.find("evil\\x1b]0;pwned\\x07\\x1b[2J\\r.ab"), std::string::npos) << output;
    for (char control : { '\x1b', '\x07', '\r' })
        EXPECT_EQ(output.find(control), std::string::npos) << int(control) << "\n" << output;
}

}
}
