/*
 * Readies a directory for use and guards its contents against deletion. PrepareDemoDataDirectory
 * sorts the path into missing, empty or filled: the first two get a marker file through Mark, and
 * a filled one is emptied only on request and only when IsMarked finds that file.
 */
#include "tools/demo_data_dir.h"

#include <fcntl.h>
#include <unistd.h>

namespace Tools {

namespace {

bool IsMarked(std::filesystem::path const& dir)
{
    // Not looked at: a missing marker and a failed lookup both give a type other than regular, so
    // both read as unmarked.
    std::error_code error;
    // A link named like the marker is not one Velmor wrote.
    return std::filesystem::symlink_status(dir / kDemoDataMarker, error).type() == std::filesystem::file_type::regular;
}

Velmor::Result<void> Mark(std::filesystem::path const& dir)
{
    auto path = dir / kDemoDataMarker;
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0)
        return Velmor::Error { "cannot mark " + dir.string() + " as the demo's data directory: " + std::error_code(errno, std::generic_category()).message() };
    ::close(fd);
    return {};
}

}

Velmor::Result<void> PrepareDemoDataDirectory(std::filesystem::path const& dir, bool fresh)
{
    std::error_code error;
    auto status = std::filesystem::status(dir, error);
    // Tested before `error`, which a missing path may set as well.
    if (status.type() == std::filesystem::file_type::not_found) {
        std::filesystem::create_directories(dir, error);
        if (error)
            return Velmor::Error { "cannot create " + dir.string() + ": " + error.message() };
        return Mark(dir);
    }
    if (error)
        return Velmor::Error { "cannot use " + dir.string() + ": " + error.message() };
    if (status.type() != std::filesystem::file_type::directory)
        return Velmor::Error { dir.string() + " is not a directory" };
    bool empty = std::filesystem::is_empty(dir, error);
    if (error)
        return Velmor::Error { "cannot list " + dir.string() + ": " + error.message() };
    if (empty)
        return Mark(dir);
    bool marked = IsMarked(dir);
    // A filled directory without the marker is accepted here but stays unmarked, so a later
    // `fresh` run still refuses it.
    if (!fresh)
        return {};
    if (!marked)
        return Velmor::Error { "will not empty " + dir.string() + ": it is not empty and Velmor did not make it (no " + kDemoDataMarker + " in it); name a new or empty directory" };
    // The children go, not the directory: a link given as --data keeps pointing where it did, and
    // remove_all does not follow links below.
    for (auto const& entry : std::filesystem::directory_iterator(dir, error)) {
        // Kept so that a run that fails halfway leaves the directory marked.
        if (entry.path().filename() == kDemoDataMarker)
            continue;
        std::filesystem::remove_all(entry.path(), error);
        if (error)
            return Velmor::Error { "cannot empty " + dir.string() + ": " + error.message() };
    }
    // A directory that cannot be opened gives an end iterator: the loop is skipped and the failure
    // shows here.
    if (error)
        return Velmor::Error { "cannot empty " + dir.string() + ": " + error.message() };
    return {};
}

}
