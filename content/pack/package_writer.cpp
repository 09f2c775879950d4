/*
 * Puts a built package on disk by writing it to a staging directory and swapping it in with
 * renames, so the target never shows a half-written package. The old package is moved aside first
 * and deleted only once the new one is in place. Staging names carry the package and process id,
 * from which recovery can tell what a dead run left and finish or undo its swap.
 */
#include "content/pack/package_writer.h"
#include "content/format/package_file_names.h"

#include <cerrno>
#include <charconv>
#include <csignal>
#include <fstream>
#include <map>
#include <optional>
#include <string_view>
#include <unistd.h>

namespace Tolva::Pack {

namespace {

Velmor::Result<void> WriteFile(std::filesystem::path const& path, std::vector<uint8_t> const& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<char const*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // Closing flushes the buffer, so a full disk may show up only here; the stream is tested
    // afterwards for that reason.
    out.close();
    if (!out)
        return Velmor::Error { "cannot write " + path.string() };
    return {};
}

// A staging directory of one run: outRoot/".P.new.PID" or ".P.old.PID".
struct StagingName {
    std::string package;
    bool isNew = false;
    pid_t pid = 0;
};

// Reads back what StagingDirName writes: ".ui.new.42" gives package "ui", new, process 42. Package
// names may contain dots, because the name is taken apart from its end.
std::optional<StagingName> ParseStagingName(std::string const& name)
{
    if (name.size() < 2 || name.front() != '.')
        return std::nullopt;
    auto lastDot = name.rfind('.');
    auto pidText = std::string_view(name).substr(lastDot + 1);
    long long pid = 0;
    auto [end, failure] = std::from_chars(pidText.data(), pidText.data() + pidText.size(), pid);
    // The id must be positive because kill treats zero and negative values as process groups.
    if (failure != std::errc() || end != pidText.data() + pidText.size() || pid <= 0 || pid > INT32_MAX)
        return std::nullopt;
    // If the leading dot is the only one, as in ".42", the length wraps to npos and the stem is
    // "42", which has neither suffix and is refused below.
    auto stem = std::string_view(name).substr(1, lastDot - 1);
    for (auto [suffix, isNew] : { std::pair { std::string_view(".new"), true }, std::pair { std::string_view(".old"), false } }) {
        if (stem.size() > suffix.size() && stem.ends_with(suffix))
            return StagingName { std::string(stem.substr(0, stem.size() - suffix.size())), isNew, static_cast<pid_t>(pid) };
    }
    return std::nullopt;
}

bool IsRunning(pid_t pid)
{
    // Signal 0 delivers nothing and only tests for the process; EPERM means that it exists but
    // belongs to another user.
    return ::kill(pid, 0) == 0 || errno == EPERM;
}

std::string StagingDirName(std::string const& package, bool isNew, pid_t pid)
{
    return "." + package + (isNew ? ".new." : ".old.") + std::to_string(pid);
}

}

void RecoverPackageDirectories(std::filesystem::path const& outRoot)
{
    namespace fs = std::filesystem;
    std::error_code error;
    std::map<std::pair<std::string, pid_t>, std::pair<bool, bool>> runs; // (package, pid) → (new, old) present
    for (fs::directory_iterator it(outRoot, error), end; !error && it != end; it.increment(error)) {
        auto staging = ParseStagingName(it->path().filename().string());
        // Directories of live processes are left alone, this process's own included.
        if (!staging || !it->is_directory(error) || IsRunning(staging->pid))
            continue;
        auto& present = runs[{ staging->package, staging->pid }];
        (staging->isNew ? present.first : present.second) = true;
    }
    for (auto const& [run, present] : runs) {
        auto const& [package, pid] = run;
        auto target = outRoot / package;
        auto fresh = outRoot / StagingDirName(package, true, pid);
        auto retired = outRoot / StagingDirName(package, false, pid);
        // An old package without a target means the run died between its two renames. The old one
        // is moved aside only after every new file is written, so a new directory beside it is
        // complete and is preferred. If the target exists, both leftovers are just deleted.
        // symlink_status makes a dangling link count as an existing target.
        if (present.second && !fs::exists(fs::symlink_status(target, error)))
            fs::rename(present.first ? fresh : retired, target, error);
        fs::remove_all(fresh, error);
        fs::remove_all(retired, error);
    }
}

Velmor::Result<std::filesystem::path> WritePackageDirectory(BuiltPackage const& package, std::filesystem::path const& outRoot)
{
    namespace fs = std::filesystem;
    std::error_code error;
    RecoverPackageDirectories(outRoot);
    auto target = outRoot / package.package;
    if (fs::exists(target, error)) {
        if (!fs::is_directory(target, error))
            return Velmor::Error { target.string() + " exists and is not a directory" };
        // An empty directory may be replaced; any other must hold a version log, so that a
        // mistyped output folder does not cost unrelated files.
        if (!fs::is_empty(target, error) && !fs::exists(target / Tolva::kVersionLogFileName, error))
            return Velmor::Error { target.string() + " is not empty and holds no package (no VersionLogs.txt); refusing to replace it" };
    }
    fs::create_directories(outRoot, error);
    if (error)
        return Velmor::Error { "cannot create " + outRoot.string() + ": " + error.message() };

    auto staging = outRoot / StagingDirName(package.package, true, getpid());
    auto retired = outRoot / StagingDirName(package.package, false, getpid());
    // Recovery skips this process's id, so a leftover from an earlier process with the same id is
    // cleared here.
    fs::remove_all(staging, error);
    fs::create_directory(staging, error);
    if (error)
        return Velmor::Error { "cannot create " + staging.string() + ": " + error.message() };
    for (auto const& file : package.files) {
        auto written = WriteFile(staging / file.name, file.bytes);
        if (!written) {
            fs::remove_all(staging, error);
            return written.GetError();
        }
    }

    bool hadOld = fs::exists(target, error);
    if (hadOld) {
        // A rename cannot replace a directory that has contents, so the old package has to leave
        // the name first.
        fs::rename(target, retired, error);
        if (error) {
            fs::remove_all(staging, error);
            return Velmor::Error { "cannot move the old package " + target.string() + " aside: " + error.message() };
        }
    }
    fs::rename(staging, target, error);
    if (error) {
        // The message is composed before the calls below overwrite `error`.
        auto message = "cannot move the new package into " + target.string() + ": " + error.message();
        if (hadOld)
            fs::rename(retired, target, error);
        fs::remove_all(staging, error);
        return Velmor::Error { message };
    }
    // The new package is already in place, so a failed delete does not fail the run; a later
    // recovery can remove the rest.
    if (hadOld)
        fs::remove_all(retired, error);
    return target;
}

}
