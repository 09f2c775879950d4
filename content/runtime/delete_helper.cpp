/*
 * Empties a directory and keeps the directory itself, logging the first filesystem failure and
 * throwing it on.
 */
#include "content/runtime/delete_helper.h"

#include "content/runtime/asset_log_helper.h"

#include <filesystem>
#include <vector>

namespace Tolva {

void DeleteHelper::DeleteDir(std::string const& srcPath)
{
    namespace fs = std::filesystem;
    try {
        // The paths are collected first, because it is unspecified whether a running
        // directory_iterator notices entries removed under it.
        std::vector<fs::path> entries;
        for (auto const& entry : fs::directory_iterator(srcPath))
            entries.push_back(entry.path());
        for (auto const& entry : entries) {
            // symlink_status does not follow links, so a link to a directory is removed as a link
            // and its target keeps its contents.
            if (fs::is_directory(fs::symlink_status(entry)))
                fs::remove_all(entry);
            else
                fs::remove(entry);
        }
    } catch (fs::filesystem_error const& error) {
        AssetLogHelper::LogError(error);
        throw;
    }
}

}
