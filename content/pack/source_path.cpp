/*
 * Turns relative names from a pack file into paths and bytes below a source folder, and checks
 * names meant for a package directory. ResolveSourcePath judges the text alone and never asks the
 * file system. ReadSourceFile runs it first, then opens the file against the canonical folder,
 * where symbolic links count too. Errors from both start with the field name and the quoted path.
 */
#include "content/pack/source_path.h"

#include "platform/core/path_inside_folder.h"

#include <algorithm>
#include <string>

namespace Tolva::Pack {

namespace {

bool IsControl(char c)
{
    // Where char is signed, a UTF-8 byte such as 0xE4 would be -28 and pass as below 0x20; the
    // cast keeps non-ASCII names allowed.
    auto u = static_cast<unsigned char>(c);
    return u < 0x20 || u == 0x7f;
}

}

Velmor::Result<std::filesystem::path> ResolveSourcePath(std::filesystem::path const& sourceDir, std::string_view relative, std::string_view what)
{
    auto refuse = [&](std::string_view why) {
        return Velmor::Error { std::string(what) + " \"" + std::string(relative) + "\": " + std::string(why) };
    };
    if (relative.empty())
        return refuse("empty path");
    if (relative.find('\0') != std::string_view::npos)
        return refuse("contains a NUL character");
    if (relative.find('\\') != std::string_view::npos)
        return refuse("contains \"\\\"; separate folders with \"/\"");
    if (relative.front() == '/')
        return refuse("absolute paths are not allowed; give a path relative to the source folder");
    if (relative.size() >= 2 && relative[1] == ':')
        return refuse("drive prefixes are not allowed; give a path relative to the source folder");

    std::filesystem::path result = sourceDir;
    size_t start = 0;
    // The "<=" gives a trailing slash its own empty segment: for "a/" the second round starts at
    // 2, equal to the size, and is refused. For "a/b" start ends at 4, past the size of 3, and the
    // loop stops.
    while (start <= relative.size()) {
        size_t end = relative.find('/', start);
        if (end == std::string_view::npos)
            end = relative.size();
        auto segment = relative.substr(start, end - start);
        if (segment == "..")
            return refuse("\"..\" would leave the source folder");
        if (segment == "." || segment.empty())
            return refuse("empty or \".\" path segment");
        result /= std::string(segment);
        start = end + 1;
    }
    return result;
}

Velmor::Result<std::vector<uint8_t>> ReadSourceFile(std::filesystem::path const& sourceDir, std::string_view relative, std::string_view what, uint64_t maxBytes)
{
    auto resolved = TRY(ResolveSourcePath(sourceDir, relative, what));
    auto fail = [&](std::string_view why) {
        return Velmor::Error { std::string(what) + " \"" + std::string(relative) + "\": " + std::string(why) };
    };
    std::error_code error;
    // A failing query also yields false here, so it is reported as a missing file.
    if (!std::filesystem::exists(resolved, error))
        return fail("no such file in the source folder " + sourceDir.string());
    auto root = std::filesystem::canonical(sourceDir, error);
    if (error)
        return fail(error.message());
    // Takes the relative name rather than `resolved`, so that the lookup starts at the canonical
    // root.
    auto file = Velmor::OpenInsideFolder(root, relative, maxBytes, "the source folder");
    if (!file)
        return fail(file.GetError().message);
    auto bytes = file->ReadAll();
    if (!bytes)
        return fail(bytes.GetError().message);
    return std::move(bytes).Value();
}

bool IsPackageFileName(std::string_view name)
{
    if (name.empty() || name == "." || name == "..")
        return false;
    for (char c : name) {
        if (IsControl(c) || c == '/' || c == '\\' || c == ':' || c == '<' || c == '>' || c == '|')
            return false;
    }
    return true;
}

}
