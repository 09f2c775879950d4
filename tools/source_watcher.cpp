/*
 * Reports which files under a root folder changed, using one inotify descriptor. Start opens it
 * and lets Watch register the root and its subfolders, filling `_dirs`, the map from watch number
 * to path. Changes drains the queued events without blocking, rebuilds full paths through that map
 * and calls Watch again for folders that appear. Ignored filters folders and files alike.
 */
#include "tools/source_watcher.h"

#include <cerrno>
#include <cstring>
#include <sys/inotify.h>
#include <unistd.h>

namespace Tools {

namespace {

constexpr uint32_t kEvents = IN_CLOSE_WRITE | IN_MOVED_TO | IN_MOVED_FROM | IN_CREATE | IN_DELETE | IN_DELETE_SELF;
// Folders beyond this are not watched (the kernel's own limit is of the same order).
constexpr size_t kMaxWatchedFolders = 8192;

}

Velmor::Result<std::unique_ptr<SourceWatcher>> SourceWatcher::Start(std::filesystem::path const& root, std::set<std::string> ignored)
{
    std::unique_ptr<SourceWatcher> watcher(new SourceWatcher());
    watcher->_fd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (watcher->_fd < 0)
        return Velmor::Error { std::string("cannot watch files: ") + std::strerror(errno) };
    watcher->_root = root;
    watcher->_ignored = std::move(ignored);
    // `_root` and `_ignored` must be set by now, since Watch consults both through Ignored.
    watcher->Watch(root);
    if (watcher->_dirs.empty())
        return Velmor::Error { "cannot watch " + root.string() + ": " + std::strerror(errno) };
    return watcher;
}

SourceWatcher::~SourceWatcher()
{
    if (_fd >= 0)
        close(_fd);
}

bool SourceWatcher::Ignored(std::filesystem::path const& path) const
{
    auto relative = path.lexically_relative(_root);
    for (auto const& part : relative) {
        auto name = part.string();
        if (name.empty() || name == ".")
            continue;
        if (name[0] == '.' || name.back() == '~')
            return true;
    }
    // The configured names match only the first part below the root: with "Build" in the set,
    // "Build/a.cs" is ignored but "src/Build/a.cs" is not.
    auto first = relative.begin() == relative.end() ? std::string() : relative.begin()->string();
    return _ignored.contains(first);
}

void SourceWatcher::Watch(std::filesystem::path const& dir)
{
    if (_dirs.size() >= kMaxWatchedFolders || (dir != _root && Ignored(dir)))
        return;
    // The watch is added before the folder is listed, so a subfolder created in between still
    // raises an event. Registering a folder twice yields the same number.
    int wd = inotify_add_watch(_fd, dir.c_str(), kEvents | IN_ONLYDIR);
    if (wd < 0)
        return;
    _dirs[wd] = dir;
    std::error_code error;
    for (std::filesystem::directory_iterator it(dir, error), end; !error && it != end; it.increment(error)) {
        if (it->is_directory(error) && !it->is_symlink(error))
            Watch(it->path());
    }
}

std::vector<std::filesystem::path> SourceWatcher::Changes()
{
    std::set<std::filesystem::path> changed;
    alignas(inotify_event) char buffer[16384];
    while (true) {
        ssize_t n = read(_fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        for (char* at = buffer; at < buffer + n;) {
            auto const* event = reinterpret_cast<inotify_event const*>(at);
            // Advancing first lets each `continue` below move on to the next event.
            at += sizeof(inotify_event) + event->len;
            // The kernel's queue overflowed and dropped events: anything may have changed.
            if (event->mask & IN_Q_OVERFLOW) {
                // An overflow event has no valid watch number, so it is handled before the map
                // lookup; the root stands for everything below it.
                changed.insert(_root);
                continue;
            }
            auto dir = _dirs.find(event->wd);
            if (dir == _dirs.end())
                continue;
            if (event->mask & (IN_DELETE_SELF | IN_IGNORED)) {
                _dirs.erase(dir);
                continue;
            }
            if (event->len == 0)
                continue;
            auto path = dir->second / event->name;
            if (Ignored(path))
                continue;
            // A file's creation alone is not reported, because closing it after writing raises its
            // own event. A new folder is watched, not reported.
            if ((event->mask & IN_ISDIR) && (event->mask & (IN_CREATE | IN_MOVED_TO)))
                Watch(path);
            else if (!(event->mask & IN_ISDIR) && !(event->mask & IN_CREATE))
                changed.insert(path);
        }
    }
    return { changed.begin(), changed.end() };
}

}
