/*
 * Checks the dependency order twice, against the include lines of the sources and against the link
 * lines of the build. Both checks rest on the same pair of steps: Locate turns a path relative to
 * the source root into a layer and subfolder, and Violation compares two such places, giving a
 * reason or an empty string when the use is allowed. IncludeViolations feeds files from disk into
 * them, LinkViolations the libraries that ReadLibraries has parsed from text. The other tests hold
 * the check itself to account: the tables must match the folders, sample paths must give known
 * answers, and planted errors must be reported.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

// Dependencies point one way. A file may include its own unit's files and those of the layers (and,
// inside a layer, the ranked subfolders) below it, never one above or beside it; the libraries'
// link lines point the same way.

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

// The ranked subfolders of a layer and the ones each uses directly (what those use, it may use too).
// A subfolder not listed belongs to the listed one it lies in; files directly in the layer's folder
// (forward declarations) may be included by all of its subfolders.
std::map<std::string, std::map<std::string, std::set<std::string>>> const kUnits = {
    { "platform", {
        { "core", {} },
        { "tasks", { "core" } },
        { "crypto", { "core" } },
        { "web", { "tasks" } },
        { "engine", { "tasks" } },
        { "engine/assets", { "engine" } },
        { "engine/ui", { "engine", "engine/assets" } },
        { "physics", { "engine" } },
        { "audio", { "engine/assets" } },
        { "render", { "engine/ui" } },
        { "taptap", { "web", "crypto" } },
        // The bridge's core (with the image check) knows no engine type; its engine side binds them.
        { "interp", { "tasks", "crypto" } },
        { "interp/engine", { "interp", "engine", "engine/ui", "physics", "audio", "render" } },
    } },
    { "content", {
        { "format", {} },
        { "runtime", { "format" } },
        { "update", { "runtime" } },
        { "pack", { "format" } },
    } },
};

struct Where {
    std::string layer;
    std::string unit; // ranked subfolder; empty for an unranked layer or the layer's own folder
    // Orders by layer, then unit, which is what lets a std::set hold these without duplicates; the
    // equality that comes with it compares both fields too.
    auto operator<=>(Where const&) const = default;
    std::string Name() const { return unit.empty() ? layer : layer + "/" + unit; }
};

// Expects a path relative to the source root with forward slashes. Gives nullopt for a path
// without a slash or with an unranked first folder, and callers skip such paths, so system-style
// or third-party includes are not judged.
std::optional<Where> Locate(std::string const& path)
{
    auto slash = path.find('/');
    if (slash == std::string::npos)
        return std::nullopt;
    Where where { path.substr(0, slash), {} };
    if (!kLayerRank.contains(where.layer))
        return std::nullopt;
    auto units = kUnits.find(where.layer);
    // A layer without ranked subfolders keeps an empty unit, so Violation lets its files use each
    // other freely.
    if (units == kUnits.end())
        return where;
    std::string rest = path.substr(slash + 1);
    for (auto const& [unit, uses] : units->second) {
        (void)uses;
        // The slash in the comparison stops a unit from matching a folder that merely begins with
        // its name. Several units can match, and the longest wins: "engine/ui/b.h" matches both
        // "engine" and "engine/ui" and ends up in "engine/ui", while "engine/objects/object.h"
        // stays in "engine".
        if (rest.compare(0, unit.size() + 1, unit + "/") == 0 && unit.size() > where.unit.size())
            where.unit = unit;
    }
    // The unit is still empty here for a file directly in the layer's folder, such as
    // "content/fwd.h", and for one in a subfolder the table does not cover.
    return where;
}

// The units `unit` of `layer` may use, the ones they use included.
std::set<std::string> Reachable(std::string const& layer, std::string const& unit)
{
    // Throws if the layer has no entry in kUnits. Violation returns before calling this for such a
    // layer.
    auto const& units = kUnits.at(layer);
    std::set<std::string> seen;
    // Work list of units whose uses still have to be followed. For "update" in content it leads to
    // "runtime" and from there to "format", so the result holds both.
    std::vector<std::string> open { unit };
    while (!open.empty()) {
        auto next = open.back();
        open.pop_back();
        auto found = units.find(next);
        if (found == units.end())
            continue;
        for (auto const& used : found->second) {
            // Queueing a unit on its first sighting alone means it is expanded once, and the loop
            // would end even if the table contained a cycle.
            if (seen.insert(used).second)
                open.push_back(used);
        }
    }
    return seen;
}

// Why `from` may not use `to`, or empty.
std::string Violation(Where const& from, Where const& to)
{
    // Both places must come from Locate, since at() throws for a layer that is not ranked.
    int fromRank = kLayerRank.at(from.layer);
    int toRank = kLayerRank.at(to.layer);
    // Across layers the rank alone decides and units play no part: content (1) may use any unit of
    // platform (0), but not boot (4).
    if (from.layer != to.layer)
        return toRank < fromRank ? std::string() : "layer " + from.layer + " uses " + to.layer + ", which is not below it";
    // Within a layer, a unit may use itself and whatever lies directly in the layer's folder.
    if (from.unit == to.unit || to.unit.empty() || !kUnits.contains(from.layer))
        return {};
    // A file directly in the layer's folder has no unit and so reaches no subfolder: the
    // subfolders may include it, but it may not include them.
    if (!from.unit.empty() && Reachable(from.layer, from.unit).contains(to.unit))
        return {};
    return from.Name() + " uses " + to.Name() + ", which is not below it";
}

// Collects the .h and .cpp files below the ranked layers, at any depth; other top-level folders
// are not visited.
std::vector<fs::path> SourcesUnder(fs::path const& root)
{
    std::vector<fs::path> files;
    for (auto const& [layer, rank] : kLayerRank) {
        (void)rank;
        // The directory iterator throws on a missing folder, so a layer absent from this root is
        // passed over.
        if (!fs::exists(root / layer))
            continue;
        for (auto const& entry : fs::recursive_directory_iterator(root / layer)) {
            auto ext = entry.path().extension();
            if (entry.is_regular_file() && (ext == ".h" || ext == ".cpp"))
                files.push_back(entry.path());
        }
    }
    // Directory iteration has no defined order; sorting keeps the reports the same from run to
    // run.
    std::sort(files.begin(), files.end());
    return files;
}

// Every include of the tree at `root` that breaks the order, as "file:line: why (include)".
std::vector<std::string> IncludeViolations(fs::path const& root)
{
    // Matches quoted includes, not those in angle brackets, and not a line that starts with a
    // comment sign. The backslash before the last quote is needed because a closing parenthesis
    // directly followed by a quote would end the raw string.
    std::regex include(R"(^\s*#\s*include\s*"([^"]+)\")");
    std::vector<std::string> found;
    for (auto const& file : SourcesUnder(root)) {
        // Taken relative to the given root, so a scratch copy is judged exactly like the real
        // tree.
        std::string path = fs::relative(file, root).generic_string();
        auto from = Locate(path);
        if (!from)
            continue;
        std::ifstream in(file);
        std::string line;
        int number = 0;
        while (std::getline(in, line)) {
            // Counted before the match is tried, so the reported numbers start at 1 and include
            // skipped lines.
            ++number;
            std::smatch m;
            if (!std::regex_search(line, m, include))
                continue;
            // The include is judged as written, from the source root and not from the including
            // file's folder. A bare name such as "b.h" has no layer and is skipped.
            auto to = Locate(m[1].str());
            if (!to)
                continue;
            if (auto why = Violation(*from, *to); !why.empty())
                found.push_back(path + ":" + std::to_string(number) + ": " + why + " (" + m[1].str() + ")");
        }
    }
    return found;
}

// The libraries as the build describes them: one line per target,
// "name|source dir|source;source...|linked;linked...".
struct Library {
    std::string name;
    std::set<Where> units; // of its sources
    std::vector<std::string> links;
    // Set when no source of the library lies in a ranked layer; its units are then borrowed from
    // the libraries it links, and its own links are not checked.
    bool aggregate = false;
};

// Keeps empty parts, including one after a trailing separator, which getline alone would drop.
// "a|b|c|" therefore gives four parts, the last one empty; an empty text gives none.
std::vector<std::string> Split(std::string const& text, char separator)
{
    std::vector<std::string> parts;
    std::string part;
    std::istringstream in(text);
    while (std::getline(in, part, separator))
        parts.push_back(part);
    if (!text.empty() && text.back() == separator)
        parts.emplace_back();
    return parts;
}

std::map<std::string, Library> ReadLibraries(std::string const& text, fs::path const& root)
{
    std::map<std::string, Library> libraries;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        auto fields = Split(line, '|');
        // A library that links nothing still has four fields, because Split keeps the empty last
        // one.
        if (fields.size() != 4)
            continue;
        Library library { fields[0], {}, Split(fields[3], ';') };
        fs::path dir = fields[1];
        for (auto const& source : Split(fields[2], ';')) {
            if (source.empty())
                continue;
            // Sources may be listed as absolute paths or relative to the target's source dir; both
            // are brought to the form Locate expects. A source outside the ranked layers adds no
            // unit.
            fs::path path = fs::path(source).is_absolute() ? fs::path(source) : dir / source;
            auto relative = fs::relative(path, root).generic_string();
            if (auto where = Locate(relative))
                library.units.insert(*where);
        }
        // If a name occurs on two lines, the later one replaces the earlier.
        libraries[library.name] = library;
    }
    // A library without sources of its own gathers others: it stands for what it links.
    for (bool grew = true; grew;) {
        grew = false;
        for (auto& [name, library] : libraries) {
            if (!library.aggregate && !library.units.empty())
                continue;
            // Remembered because the units stop being empty after the first borrowing; without the
            // mark, later passes would take the library for one with sources of its own.
            library.aggregate = true;
            for (auto const& linked : library.links) {
                if (auto found = libraries.find(linked); found != libraries.end() && found->first != name) {
                    for (auto const& unit : found->second.units)
                        grew = library.units.insert(unit).second || grew;
                }
            }
        }
    }
    return libraries;
}

// Every link of a library to one that none of its units may use, as "a links b: why".
std::vector<std::string> LinkViolations(std::map<std::string, Library> const& libraries)
{
    std::vector<std::string> found;
    for (auto const& [name, library] : libraries) {
        // An aggregate has no code of its own to place in the order. Libraries that link it are
        // still checked against the units it gathered.
        if (library.aggregate)
            continue;
        for (auto const& linked : library.links) {
            auto target = libraries.find(linked);
            // Names the build text does not describe, such as system libraries, cannot be placed
            // and are skipped.
            if (target == libraries.end() || linked == name)
                continue;
            // Allowed when some unit of the library may use every unit of the linked one.
            std::string why;
            bool allowed = std::any_of(library.units.begin(), library.units.end(), [&](Where const& from) {
                return std::all_of(target->second.units.begin(), target->second.units.end(), [&](Where const& to) {
                    auto reason = Violation(from, to);
                    // Overwritten on each failure, so a rejected link reports the reason found for
                    // the last unit tried.
                    if (!reason.empty())
                        why = reason;
                    return reason.empty();
                });
            });
            if (!allowed)
                found.push_back(name + " links " + linked + ": " + why);
        }
    }
    return found;
}

std::string Lines(std::vector<std::string> const& lines)
{
    std::string all;
    for (auto const& line : lines)
        all += line + "\n";
    return all;
}

// A file that cannot be opened gives an empty string and no error, so callers have to notice
// missing content themselves.
std::string ReadText(fs::path const& path)
{
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(Layering, NoFileIncludesOneFromAboveOrBeside)
{
    fs::path root = VELMOR_SOURCE_DIR;
    // Without sources there would be no violations either, and a wrong root would pass unnoticed.
    EXPECT_FALSE(SourcesUnder(root).empty()) << "no sources under " << root;
    auto found = IncludeViolations(root);
    EXPECT_TRUE(found.empty()) << Lines(found);
}

TEST(Layering, EveryRankedSubfolderExistsAndEveryFolderIsRanked)
{
    fs::path root = VELMOR_SOURCE_DIR;
    for (auto const& [layer, units] : kUnits) {
        for (auto const& [unit, uses] : units) {
            // Guards the table against renamed folders: an entry for a folder that is gone would
            // match no path.
            EXPECT_TRUE(fs::is_directory(root / layer / unit)) << layer << "/" << unit << " is ranked but does not exist";
            // A misspelled name here would grant nothing, since Locate never returns a unit that
            // is missing from the table.
            for (auto const& used : uses)
                EXPECT_TRUE(units.contains(used)) << layer << "/" << unit << " uses " << used << ", which is not ranked";
        }
        // Looks at the direct children of the layer. A deeper folder such as "engine/objects"
        // belongs to the unit around it and needs no entry.
        for (auto const& entry : fs::directory_iterator(root / layer)) {
            bool hasSources = false;
            if (entry.is_directory()) {
                for (auto const& file : fs::recursive_directory_iterator(entry.path()))
                    hasSources = hasSources || file.path().extension() == ".cpp" || file.path().extension() == ".h";
            }
            if (hasSources) {
                EXPECT_TRUE(units.contains(entry.path().filename().string())) << entry.path() << " holds sources but is not ranked";
            }
        }
    }
}

TEST(Layering, LinkLinesPointTheSameWayAsTheIncludes)
{
    fs::path root = VELMOR_SOURCE_DIR;
    auto libraries = ReadLibraries(ReadText(VELMOR_LINK_LINES), root);
    // Two expected names prove that the text was read and parsed; an empty map would have no
    // violations to show. ASSERT stops the test here because the check below would mean nothing.
    ASSERT_TRUE(libraries.contains("velmor_core") && libraries.contains("velmor_startup")) << "no libraries in " << VELMOR_LINK_LINES;
    auto found = LinkViolations(libraries);
    EXPECT_TRUE(found.empty()) << Lines(found);
}

// The rule itself, on a few includes.
TEST(Layering, TheRuleSeparatesLayersAndSubfolders)
{
    // The paths are plain text for Locate and need not exist on disk, but each must begin with a
    // ranked layer, since the results are dereferenced unchecked.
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
        { "platform/engine/a.h", "platform/engine/ui/b.h", false },
        { "platform/engine/ui/a.h", "platform/engine/b.h", true },
        { "platform/render/a.h", "platform/core/b.h", true },
        { "platform/interp/domain.cpp", "platform/engine/objects/object.h", false },
        { "platform/interp/domain.cpp", "platform/interp/verify/image_check.h", true },
        { "platform/interp/engine/engine_calls.cpp", "platform/engine/objects/object.h", true },
        { "platform/interp/engine/engine_calls.cpp", "platform/interp/domain.h", true },
        { "platform/interp/domain.cpp", "platform/interp/engine/engine_call_support.h", false },
        { "platform/engine/a.h", "platform/interp/engine/engine_binding.h", false },
        { "platform/crypto/a.h", "platform/web/b.h", false },
        { "content/format/a.h", "content/runtime/b.h", false },
        { "content/runtime/a.h", "content/format/b.h", true },
        { "content/update/a.h", "content/format/b.h", true },
        { "content/runtime/a.h", "content/update/b.h", false },
        { "content/pack/a.h", "content/format/b.h", true },
        { "content/pack/a.h", "content/runtime/b.h", false },
        { "content/runtime/a.h", "content/fwd.h", true },
    };
    for (auto const& c : cases)
        EXPECT_EQ(Violation(*Locate(c.from), *Locate(c.to)).empty(), c.allowed) << c.from << " -> " << c.to;
}

// The test of the test: a copy of the sources passes, and the same copy with back-edges planted in
// it, an include and a link line each, fails naming exactly those.
TEST(Layering, PlantedBackEdgesInAScratchCopyAreFound)
{
    fs::path root = VELMOR_SOURCE_DIR;
    // The process id keeps test processes running at the same time out of each other's copy; the
    // removal below clears leftovers of an earlier run with the same id.
    fs::path scratch = fs::path(testing::TempDir()) / ("velmor-layering-" + std::to_string(::getpid()));
    fs::remove_all(scratch);
    for (auto const& file : SourcesUnder(root)) {
        auto target = scratch / fs::relative(file, root);
        fs::create_directories(target.parent_path());
        fs::copy_file(file, target);
    }
    // Establishes that the copy starts without violations, so whatever is found later comes from
    // the plants.
    EXPECT_TRUE(IncludeViolations(scratch).empty());

    struct Plant {
        char const* file;
        char const* include;
        char const* why;
    };
    Plant const plants[] = {
        { "host/hotcode/v_stream.cpp", "boot/init_velmor.h", "layer host uses boot, which is not below it" },
        { "content/pack/pack_file.cpp", "content/runtime/asset_mgr.h", "content/pack uses content/runtime, which is not below it" },
        { "platform/engine/objects/object.cpp", "platform/engine/ui/toolkit.h", "platform/engine uses platform/engine/ui, which is not below it" },
    };
    std::vector<std::string> expected;
    for (auto const& plant : plants) {
        // The leading newline puts the include on a line of its own even if the file does not end
        // with one. The temporary stream closes at the end of the statement, so the count below
        // sees the new text.
        std::ofstream(scratch / plant.file, std::ios::app) << "\n#include \"" << plant.include << "\"\n";
        // The planted include ends the file with its own newline, so the number of newlines is its
        // line number: ten complete lines, plus a blank one, plus the include give 12.
        auto lines = std::count(std::istreambuf_iterator<char>(std::ifstream(scratch / plant.file).rdbuf()), {}, '\n');
        expected.push_back(std::string(plant.file) + ":" + std::to_string(lines) + ": " + plant.why + " (" + plant.include + ")");
    }
    auto found = IncludeViolations(scratch);
    // Both lists are sorted as text, as the plants are not listed in the order the files are
    // scanned.
    std::sort(expected.begin(), expected.end());
    std::sort(found.begin(), found.end());
    EXPECT_EQ(found, expected);
    // Reached even when a comparison above failed, because EXPECT does not leave the test.
    fs::remove_all(scratch);

    auto libraries = ReadLibraries(ReadText(VELMOR_LINK_LINES), root);
    // The links are planted in the parsed map alone, not in the build's text. If a name no longer
    // existed, the index would create a library without units, whose report carries no reason and
    // so fails the comparison.
    libraries["velmor_core"].links.push_back("velmor_engine");
    libraries["velmor_pack"].links.push_back("velmor_hotobjects");
    auto links = LinkViolations(libraries);
    std::sort(links.begin(), links.end());
    EXPECT_EQ(links, (std::vector<std::string> {
                         "velmor_core links velmor_engine: platform/core uses platform/engine, which is not below it",
                         "velmor_pack links velmor_hotobjects: layer content uses hotobjects, which is not below it",
                     }));
}

}
