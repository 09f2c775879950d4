// velmor publish into the folder a content server serves, while clients update from it: every
// client ends on one whole version.

#include "content/format/verify_helper.h"
#include "tests/support/missing_tool.h"
#include "tests/support/nginx_server.h"
#include "tests/support/temp_dir.h"
#include "tests/support/child_process.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <atomic>
#include <fstream>
#include <map>
#include <mutex>
#include <regex>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace Tools::Testing {

using TestSupport::ChildProcess;
using TestSupport::Finished;
using TestSupport::RunVelmor;
using TestSupport::WaitFor;
namespace {

std::string Quoted(std::filesystem::path const& path)
{
    return "'" + path.string() + "'";
}

using Files = std::map<std::string, std::string>;

// Every regular file of `dir` by name (hidden ones, the publisher's and the updater's temporaries,
// skipped).
Files Snapshot(std::filesystem::path const& dir)
{
    Files files;
    std::error_code error;
    for (std::filesystem::directory_iterator it(dir, error), end; !error && it != end; it.increment(error)) {
        auto name = it->path().filename().string();
        if (name[0] != '.' && it->is_regular_file(error))
            files[name] = TestSupport::ReadFile(it->path());
    }
    return files;
}

int VersionOf(std::string const& versionLog)
{
    std::smatch match;
    if (!std::regex_search(versionLog, match, std::regex("^[^|\\n]*\\|(-?[0-9]+)\\|")))
        return -1;
    return std::stoi(match[1]);
}

// The bundle files a version log names.
std::set<std::string> BundlesOf(std::string const& versionLog)
{
    std::set<std::string> names;
    std::istringstream lines(versionLog);
    std::string line;
    std::getline(lines, line);
    while (std::getline(lines, line)) {
        if (auto bar = line.find('|'); bar != std::string::npos)
            names.insert(line.substr(0, bar));
    }
    return names;
}

class PublishCommand : public testing::Test {
protected:
    void SetUp() override
    {
        auto made = RunVelmor("new " + Quoted(project));
        ASSERT_EQ(made.exitCode, 0) << made.output;
    }
    // Version `version` of the content: a large text that differs in every version, and a bundle
    // of its own that only this version names.
    void Write(int version)
    {
        auto content = project / "content";
        std::string text;
        for (int i = 0; i < 40000; ++i)
            text += "version " + std::to_string(version) + " line " + std::to_string(i) + "\n";
        std::ofstream(content / "TextAsset/Welcome.txt", std::ios::trunc) << text;
        auto extra = "Extra/v" + std::to_string(version) + ".txt";
        dir.Write("game/content/" + extra, "only in version " + std::to_string(version));
        std::string pack = TestSupport::ReadFile(content / "Game.pack.json");
        pack = std::regex_replace(pack, std::regex("\"version\": [0-9]+"), "\"version\": " + std::to_string(version));
        pack = std::regex_replace(pack, std::regex("\\{ \"file\": \"extra_v[0-9]+\\.ab\"[^\\n]*\\n"), "");
        pack = std::regex_replace(pack, std::regex("\"bundles\": \\[\\n"),
            "\"bundles\": [\n    { \"file\": \"extra_v" + std::to_string(version) + ".ab\", \"record\": \"file\", \"assets\": [ { \"path\": \"Assets/HotUpdateResources/" + extra
                + "\", \"source\": \"" + extra + "\", \"type\": \"text\" } ] },\n");
        std::ofstream(content / "Game.pack.json", std::ios::trunc) << pack;
    }
    Finished Publish() { return RunVelmor("publish " + Quoted(project / "content") + " " + Quoted(root)); }

    TestSupport::TempDir dir;
    std::filesystem::path project = dir / "game";
    std::filesystem::path root = dir / "root";
};

TEST_F(PublishCommand, AClientUpdatingDuringAPublishEndsOnOneWholeVersion)
{
    constexpr int kLastVersion = 9;
    std::map<int, Files> published;
    Write(1);
    auto first = Publish();
    ASSERT_EQ(first.exitCode, 0) << first.output;
    published[1] = Snapshot(root / "Main");

    auto serveOutput = (dir / "serve.txt").string();
    ChildProcess server({ "serve", root.string(), "--port", "0", "--prefix", "DLC/" }, serveOutput);
    std::string url;
    ASSERT_TRUE(WaitFor([&] {
        std::smatch match;
        auto text = TestSupport::ReadFile(serveOutput);
        if (std::regex_search(text, match, std::regex("http://127\\.0\\.0\\.1:[0-9]+/DLC/")))
            url = match.str();
        return !url.empty();
    }));

    // The client updates over and over while the versions are published, keeping what the device
    // held after each update that ended current. (An update that the next version cut short ends
    // with an error and leaves the device in the middle, for the next one to finish.)
    std::atomic<bool> publishing = true;
    std::vector<Files> seen;
    size_t updates = 0;
    auto data = dir / "device";
    auto update = "update --package Main --server " + url + " --data " + Quoted(data) + " --public-key Main=" + Quoted(project / "content/keys/release.pub");
    // A reader as a client sees the server: as soon as a new version log shows, every file it
    // names must be there with the log's size and CRC. (The publisher waits for the reader before
    // it starts the next version, whose files of the same names would replace these.)
    std::vector<std::string> halfVersions;
    std::atomic<int> checkedVersion = 1;
    std::thread reader([&] {
        auto port = std::stoi(url.substr(url.rfind(':') + 1));
        httplib::Client http("127.0.0.1", port);
        while (publishing) {
            auto log = http.Get("/DLC/Main/VersionLogs.txt");
            if (!log || log->status != 200 || VersionOf(log->body) <= checkedVersion)
                continue;
            std::istringstream lines(log->body);
            std::string line;
            std::getline(lines, line);
            while (std::getline(lines, line)) {
                std::smatch entry;
                if (!std::regex_match(line, entry, std::regex("([^|]+)\\|([0-9]+)\\|([0-9]+)")))
                    continue;
                auto file = http.Get("/DLC/Main/" + entry[1].str());
                auto bytes = file && file->status == 200 ? std::span(reinterpret_cast<uint8_t const*>(file->body.data()), file->body.size()) : std::span<uint8_t const>();
                if (!file || file->status != 200 || std::to_string(bytes.size()) != entry[2].str() || std::to_string(Tolva::VerifyHelper::GetCRC32(bytes)) != entry[3].str())
                    halfVersions.push_back("version " + std::to_string(VersionOf(log->body)) + ": " + entry[1].str());
            }
            checkedVersion = VersionOf(log->body);
        }
    });
    std::thread client([&] {
        while (publishing) {
            auto run = RunVelmor(update);
            ++updates;
            if (run.exitCode == 0)
                seen.push_back(Snapshot(data / "Main"));
        }
    });
    for (int version = 2; version <= kLastVersion; ++version) {
        Write(version);
        auto run = Publish();
        EXPECT_EQ(run.exitCode, 0) << run.output;
        published[version] = Snapshot(root / "Main");
        EXPECT_TRUE(WaitFor([&] { return checkedVersion >= version; }, std::chrono::seconds(20))) << version;
        // The previous version's own bundle stays for its clients; the one before it is gone.
        EXPECT_TRUE(published[version].contains("extra_v" + std::to_string(version - 1) + ".ab")) << version;
        EXPECT_FALSE(published[version].contains("extra_v" + std::to_string(version - 2) + ".ab")) << version;
    }
    publishing = false;
    client.join();
    reader.join();
    EXPECT_TRUE(halfVersions.empty()) << halfVersions.size() << " files of a version were not there when its log showed, the first " << halfVersions.front();
    auto last = RunVelmor(update);
    EXPECT_EQ(last.exitCode, 0) << last.output;
    seen.push_back(Snapshot(data / "Main"));
    EXPECT_GT(updates, size_t(kLastVersion)) << "the client updated during the publishes";

    // Every update that ended current left one version on the device: its version log, its
    // manifests and the bytes of every bundle that log names.
    for (size_t i = 0; i < seen.size(); ++i) {
        SCOPED_TRACE("update " + std::to_string(i));
        auto const& device = seen[i];
        ASSERT_TRUE(device.contains("VersionLogs.txt"));
        int version = VersionOf(device.at("VersionLogs.txt"));
        ASSERT_TRUE(published.contains(version)) << device.at("VersionLogs.txt");
        auto const& served = published[version];
        // The device ends its copies of the logs with a line break of its own.
        auto text = [](std::string log) {
            while (!log.empty() && log.back() == '\n')
                log.pop_back();
            return log;
        };
        for (auto name : { "VersionLogs.txt", "FileLogs.txt", "DependLogs.txt", "GroupLogs.txt" })
            EXPECT_TRUE(device.contains(name) && text(device.at(name)) == text(served.at(name))) << name << " of version " << version;
        for (auto const& bundle : BundlesOf(served.at("VersionLogs.txt")))
            EXPECT_TRUE(device.contains(bundle) && device.at(bundle) == served.at(bundle)) << bundle << " of version " << version;
    }
    EXPECT_EQ(VersionOf(seen.back().at("VersionLogs.txt")), kLastVersion);
}

TEST_F(PublishCommand, RefusesAnOlderVersionAndStopsOnACompileError)
{
    Write(3);
    ASSERT_EQ(Publish().exitCode, 0);
    auto before = Snapshot(root / "Main");

    Write(2);
    auto older = Publish();
    EXPECT_EQ(older.exitCode, 1) << older.output;
    EXPECT_NE(older.output.find("version 2 is lower than the published version 3"), std::string::npos) << older.output;

    Write(4);
    dir.Write("game/content/Scripts/Broken.cs", "namespace HotUpdateScripts { class Broken { int F() { return nothing; } } }\n");
    auto broken = Publish();
    EXPECT_EQ(broken.exitCode, 1) << broken.output;
    EXPECT_NE(broken.output.find("Broken.cs:1:62: error CS0103"), std::string::npos) << broken.output;
    EXPECT_EQ(Snapshot(root / "Main"), before) << "nothing of a refused version is published";
}

// The manual's nginx configuration serves a published root: a game updates from it, and the
// publisher's own folder is not served.
TEST_F(PublishCommand, TheManualsNginxConfigurationServesAPublishedRoot)
{
    if (TestSupport::NginxServer::Executable().empty())
        VELMOR_SKIP_FOR_MISSING_TOOL("nginx is not installed (scripts/bootstrap installs it)");
    Write(1);
    ASSERT_EQ(Publish().exitCode, 0);

    auto manual = TestSupport::ReadFile(std::filesystem::path(VELMOR_DOCS_DIR) / "content-server.md");
    auto start = manual.find("    location /DLC/ {");
    ASSERT_NE(start, std::string::npos) << "the manual's location block";
    auto end = manual.find("\n    }\n", start);
    ASSERT_NE(end, std::string::npos);
    auto location = manual.substr(start, end + 6 - start);
    auto alias = location.find("/srv/velmor/DLC/");
    ASSERT_NE(alias, std::string::npos);
    location.replace(alias, std::string("/srv/velmor/DLC/").size(), root.string() + "/");

    TestSupport::NginxServer nginx(dir / "unused", { .serverConfig = location });
    auto base = nginx.BaseUrl() + "/DLC/";
    auto data = dir / "device";
    auto update = RunVelmor("update --package Main --server " + base + " --data " + Quoted(data) + " --public-key Main=" + Quoted(project / "content/keys/release.pub"));
    EXPECT_EQ(update.exitCode, 0) << update.output;
    EXPECT_EQ(VersionOf(TestSupport::ReadFile(data / "Main/VersionLogs.txt")), 1);

    httplib::Client http("127.0.0.1", nginx.Port());
    auto log = http.Get("/DLC/Main/VersionLogs.txt");
    ASSERT_TRUE(log);
    EXPECT_EQ(log->status, 200);
    EXPECT_EQ(log->get_header_value("Cache-Control"), "no-cache");
    auto hidden = http.Get("/DLC/.velmor-publish/lock");
    ASSERT_TRUE(hidden);
    EXPECT_EQ(hidden->status, 404);
}

}
}
