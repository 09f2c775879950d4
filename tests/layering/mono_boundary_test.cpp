/*
 * Scans the sources under a fixed list of top-level folders for includes whose path starts with
 * "mono/" and fails with the file, line number and text of each one outside the permitted folders.
 * MayIncludeMono decides by path alone which files are exempt.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

// Mono's API is reached through platform/interp only, which guards every call across the boundary:
// no other folder includes a Mono header. The bridge's own tests and benchmarks mirror it and may.

namespace {

namespace fs = std::filesystem;

// Expects a path relative to the source root with forward slashes. The prefixes end in a slash, so
// a sibling folder whose name merely starts with "interp" is not exempt.
bool MayIncludeMono(std::string const& path)
{
    for (char const* prefix : { "platform/interp/", "tests/platform/interp/", "bench/platform/interp/", "fuzz/platform/interp/" }) {
        if (path.starts_with(prefix))
            return true;
    }
    return false;
}

TEST(Layering, OnlyTheBridgeIncludesMono)
{
    fs::path root = VELMOR_SOURCE_DIR;
    // Accepts both quotes and angle brackets, but "mono/" must follow directly.
    std::regex include(R"(^\s*#\s*include\s*[<"]mono/)");
    std::vector<std::string> found;
    size_t files = 0;
    for (char const* top : { "platform", "content", "host", "hotobjects", "boot", "game", "startup", "tools", "samples", "tests", "bench", "fuzz" }) {
        if (!fs::exists(root / top))
            continue;
        for (auto const& entry : fs::recursive_directory_iterator(root / top)) {
            auto ext = entry.path().extension();
            if (!entry.is_regular_file() || (ext != ".h" && ext != ".cpp"))
                continue;
            // Counted before the exemption, since the number serves to show that the scan reached
            // sources; with a wrong root the test would otherwise pass on nothing.
            ++files;
            std::string path = fs::relative(entry.path(), root).generic_string();
            if (MayIncludeMono(path))
                continue;
            std::ifstream in(entry.path());
            std::string line;
            for (int number = 1; std::getline(in, line); ++number) {
                if (std::regex_search(line, include))
                    found.push_back(path + ":" + std::to_string(number) + ": " + line);
            }
        }
    }
    EXPECT_GT(files, 0u) << "no sources under " << root;
    std::string all;
    for (auto const& f : found)
        all += f + "\n";
    EXPECT_TRUE(found.empty()) << "Mono headers outside platform/interp (add the call to the bridge instead):\n" << all;
}

}
