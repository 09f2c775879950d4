#pragma once

#include "platform/core/result.h"

#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace Tools {

// Watches a content source folder and its subfolders (inotify) for files written, moved in or out,
// and removed. Hidden entries and the folders named in `ignored` (the built assembly's, the keys')
// are not watched. New subfolders are watched as they appear. Main thread.
class SourceWatcher {
public:
    static Velmor::Result<std::unique_ptr<SourceWatcher>> Start(std::filesystem::path const& root, std::set<std::string> ignored);
    ~SourceWatcher();
    SourceWatcher(SourceWatcher const&) = delete;
    SourceWatcher& operator=(SourceWatcher const&) = delete;

    // The files that changed since the last call, each once, without waiting. The root folder
    // itself stands for "anything may have changed" (events were lost).
    std::vector<std::filesystem::path> Changes();
    // The inotify descriptor, readable when changes wait (for poll).
    int descriptor() const { return _fd; }

private:
    SourceWatcher() = default;
    void Watch(std::filesystem::path const& dir);
    bool Ignored(std::filesystem::path const& path) const;

    int _fd = -1;
    std::filesystem::path _root;
    std::set<std::string> _ignored;
    std::map<int, std::filesystem::path> _dirs;
};

}
