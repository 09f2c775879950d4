/*
 * Keeps a read by relative name inside one folder. The name is first checked as text, then the
 * file is opened, and last the real location of the open file is compared with that of the folder.
 * That last step catches what the text cannot show, a symbolic link leading elsewhere.
 */
#include "platform/core/path_inside_folder.h"

#include <algorithm>

namespace Velmor {

bool IsPathInside(std::filesystem::path const& folder, std::filesystem::path const& path)
{
    if (folder.empty() || path.empty())
        return false;
    // A trailing separator is an empty last component; it must not make the folder look longer.
    auto trimmed = folder.has_filename() ? folder : folder.parent_path();
    // The folder must be used up first: /a/b against /a/bc stops at b and bc, so false. A path
    // equal to the folder counts as inside.
    auto [folderEnd, pathAt] = std::mismatch(trimmed.begin(), trimmed.end(), path.begin(), path.end());
    return folderEnd == trimmed.end();
}

bool IsPlainRelativePath(std::string_view relative)
{
    if (relative.empty() || relative.find('\\') != std::string_view::npos || relative.find('\0') != std::string_view::npos)
        return false;
    size_t start = 0;
    // Runs once more when start equals the size, so "a/" (size 2, start 2) yields an empty last
    // segment and is refused.
    while (start <= relative.size()) {
        auto end = std::min(relative.find('/', start), relative.size());
        auto segment = relative.substr(start, end - start);
        if (segment.empty() || segment == "." || segment == "..")
            return false;
        start = end + 1;
    }
    return true;
}

Result<RegularFile> OpenInsideFolder(std::filesystem::path const& folder, std::string_view relative, uint64_t maxBytes, std::string_view folderName)
{
    std::string shown = (folder / std::string(relative)).string();
    std::string name = folderName.empty() ? folder.string() : std::string(folderName);
    if (!IsPlainRelativePath(relative))
        return Error { "cannot read " + shown + ": not a plain path inside " + name };
    std::error_code error;
    // Resolved too, since the opened file's path comes back without links and would not match a
    // folder reached through one.
    auto root = std::filesystem::canonical(folder, error);
    if (error)
        return Error { "cannot read " + shown + ": " + folder.string() + ": " + error.message() };
    auto file = TRY(RegularFile::Open((root / std::string(relative)).string(), maxBytes));
    auto resolved = file.ResolvedPath();
    if (resolved.empty() || !IsPathInside(root, resolved))
        return Error { "cannot read " + shown + ": a symbolic link leads outside " + name };
    return file;
}

}
