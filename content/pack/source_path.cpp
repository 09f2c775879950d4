#include "content/pack/source_path.h"

#include <algorithm>
#include <fstream>
#include <optional>
#include <string>

namespace Tolva::Pack {

namespace {

std::optional<std::vector<uint8_t>> ReadWholeFile(std::filesystem::path const& path)
{
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in)
        return std::nullopt;
    auto size = in.tellg();
    if (size < 0)
        return std::nullopt;
    std::vector<uint8_t> bytes(static_cast<size_t>(size));
    in.seekg(0);
    if (!in.read(reinterpret_cast<char*>(bytes.data()), size))
        return std::nullopt;
    return bytes;
}

bool IsControl(char c)
{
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

Velmor::Result<std::vector<uint8_t>> ReadSourceFile(std::filesystem::path const& sourceDir, std::string_view relative, std::string_view what)
{
    auto resolved = ResolveSourcePath(sourceDir, relative, what);
    if (!resolved)
        return resolved.GetError();
    auto fail = [&](std::string_view why) {
        return Velmor::Error { std::string(what) + " \"" + std::string(relative) + "\": " + std::string(why) };
    };
    std::error_code error;
    if (!std::filesystem::is_regular_file(resolved.Value(), error))
        return fail("no such file in the source folder " + sourceDir.string());
    auto root = std::filesystem::canonical(sourceDir, error);
    auto target = error ? std::filesystem::path() : std::filesystem::canonical(resolved.Value(), error);
    if (error)
        return fail(error.message());
    auto [rootEnd, targetAt] = std::mismatch(root.begin(), root.end(), target.begin(), target.end());
    if (rootEnd != root.end())
        return fail("a symbolic link leads outside the source folder");

    auto bytes = ReadWholeFile(target);
    if (!bytes)
        return fail("cannot be read");
    return std::move(*bytes);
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
