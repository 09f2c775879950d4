#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <regex>
#include <set>
#include <string>
#include <vector>

// Dependencies point one way. A file may include its own folder's files and those of the layers (and,
// inside the platform, the subsystems) below it, never one above or beside it.

namespace {

namespace fs = std::filesystem;

// Layers, lowest first; a layer sees every lower one.
std::map<std::string, int> const kLayerRank = {
    { "platform", 0 },
    { "content", 1 },
    { "host", 2 },
    { "hotobjects", 3 },
    { "boot", 4 },
    { "game", 5 },
    { "startup", 6 },
    { "tools", 7 },
};

// Platform subsystems and the ones each may use. One not listed may use the core only.
std::map<std::string, std::set<std::string>> const kPlatformUses = {
    { "core", {} },
    { "tasks", { "core" } },
    { "crypto", { "core" } },
    { "json", { "core" } },
    { "engine", { "core", "tasks" } },
    { "web", { "core", "tasks" } },
    { "physics", { "core", "tasks", "engine" } },
    { "render", { "core", "tasks", "engine" } },
    { "taptap", { "core", "tasks", "web", "crypto" } },
    // The bridge's core; platform/interp/engine binds the engine and may use it.
    { "interp", { "core", "tasks", "crypto" } },
    { "interp/engine", { "core", "tasks", "engine", "physics", "interp" } },
};

struct Where {
    std::string layer;
    std::string subsystem; // platform only
};

std::optional<Where> Locate(std::string const& path)
{
    auto slash = path.find('/');
    if (slash == std::string::npos)
        return std::nullopt;
    Where where { path.substr(0, slash), {} };
    if (!kLayerRank.contains(where.layer))
        return std::nullopt;
    if (where.layer == "platform") {
        auto next = path.find('/', slash + 1);
        if (next == std::string::npos)
            return where;
        where.subsystem = path.substr(slash + 1, next - slash - 1);
        if (where.subsystem == "interp" && path.compare(next + 1, 7, "engine/") == 0)
            where.subsystem = "interp/engine";
    }
    return where;
}

// Why `from` may not include `to`, or empty.
std::string Violation(Where const& from, Where const& to)
{
    int fromRank = kLayerRank.at(from.layer);
    int toRank = kLayerRank.at(to.layer);
    if (from.layer != to.layer) {
        if (toRank < fromRank)
            return {};
        return "layer " + from.layer + " includes " + to.layer + ", which is not below it";
    }
    if (from.layer != "platform" || from.subsystem == to.subsystem || to.subsystem.empty())
        return {};
    std::string const& target = to.subsystem;
    auto uses = kPlatformUses.find(from.subsystem);
    std::set<std::string> allowed = uses != kPlatformUses.end() ? uses->second : std::set<std::string> { "core" };
    if (from.subsystem == "interp/engine" && to.subsystem == "interp")
        return {};
    if (allowed.contains(target))
        return {};
    return "platform/" + from.subsystem + " includes platform/" + to.subsystem + ", which it does not use";
}

TEST(Layering, NoFileIncludesOneFromAboveOrBeside)
{
    fs::path root = VELMOR_SOURCE_DIR;
    std::regex include(R"(^\s*#\s*include\s*"([^"]+)\")");
    std::vector<std::string> found;
    size_t files = 0;
    for (auto const& [layer, rank] : kLayerRank) {
        (void)rank;
        if (!fs::exists(root / layer))
            continue;
        for (auto const& entry : fs::recursive_directory_iterator(root / layer)) {
            auto ext = entry.path().extension();
            if (!entry.is_regular_file() || (ext != ".h" && ext != ".cpp"))
                continue;
            std::string path = fs::relative(entry.path(), root).generic_string();
            auto from = Locate(path);
            if (!from)
                continue;
            ++files;
            std::ifstream in(entry.path());
            std::string line;
            int number = 0;
            while (std::getline(in, line)) {
                ++number;
                std::smatch m;
                if (!std::regex_search(line, m, include))
                    continue;
                auto to = Locate(m[1].str());
                if (!to)
                    continue;
                if (auto why = Violation(*from, *to); !why.empty())
                    found.push_back(path + ":" + std::to_string(number) + ": " + why + " (" + m[1].str() + ")");
            }
        }
    }
    EXPECT_GT(files, 0u) << "no sources under " << root;
    std::string all;
    for (auto const& f : found)
        all += f + "\n";
    EXPECT_TRUE(found.empty()) << all;
}

// The rule itself, on a few includes.
TEST(Layering, TheRuleSeparatesLayersAndSubsystems)
{
    struct Case {
        char const* from;
        char const* to;
        bool allowed;
    };
    Case const cases[] = {
        { "content/runtime/a.h", "platform/engine/b.h", true },
        { "platform/engine/a.h", "content/runtime/b.h", false },
        { "content/runtime/a.h", "boot/b.h", false },
        { "boot/a.h", "content/runtime/b.h", true },
        { "hotobjects/a.cpp", "boot/init_velmor.h", false },
        { "platform/tasks/a.h", "platform/engine/b.h", false },
        { "platform/engine/a.h", "platform/tasks/b.h", true },
        { "platform/interp/domain.cpp", "platform/engine/object.h", false },
        { "platform/interp/engine/engine_calls.cpp", "platform/engine/object.h", true },
        { "platform/interp/engine/engine_calls.cpp", "platform/interp/domain.h", true },
        { "platform/interp/domain.cpp", "platform/interp/engine/engine_call_support.h", false },
        { "platform/engine/a.h", "platform/interp/engine/engine_binding.h", false },
        { "platform/crypto/a.h", "platform/web/b.h", false },
    };
    for (auto const& c : cases)
        EXPECT_EQ(Violation(*Locate(c.from), *Locate(c.to)).empty(), c.allowed) << c.from << " -> " << c.to;
}

}
