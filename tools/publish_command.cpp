// velmor publish SOURCE ROOT [PACKFILE]: a content source's next version into the folder a content
// server serves, so that no client ever sees half of it.

#include "tools/commands.h"
#include "tools/pack_verifier.h"
#include "tools/printable_text.h"
#include "tools/script_compiler.h"

#include "content/format/package_file_names.h"
#include "content/format/version_log.h"
#include "content/pack/pack_run.h"
#include "content/pack/source_path.h"
#include "platform/core/atomic_file.h"
#include "platform/core/regular_file.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <set>
#include <sys/file.h>
#include <unistd.h>

namespace Tools {

namespace {

struct PublishArguments {
    std::string sourceDir;
    std::string root;
    std::string packFile;
};

// 64 MiB (67,108,864 bytes), the read limit for the pack file, the published version log and the
// retired list alike.
constexpr uint64_t kLogMaxBytes = uint64_t(64) << 20;
// The publisher's own files beside the packages: its lock and, per package, the files the last
// publish retired. A dot folder, which the manual's server configuration does not serve.
constexpr char const* kStateFolder = ".velmor-publish";

// A failed read gives nullopt and no reason. RunPublish stops on that for the pack file, but goes
// on without a previous version or a retired list.
std::optional<std::string> ReadText(std::filesystem::path const& path)
{
    auto bytes = Velmor::ReadRegularFile(path.string(), kLogMaxBytes);
    if (!bytes)
        return std::nullopt;
    return std::string(bytes->begin(), bytes->end());
}

// Splits at line feeds and drops empty lines; a last line without a line feed still counts.
// "a\n\nb" gives "a" and "b".
std::vector<std::string> Lines(std::string_view text)
{
    std::vector<std::string> lines;
    while (!text.empty()) {
        auto end = text.find('\n');
        auto line = text.substr(0, end);
        if (!line.empty())
            lines.emplace_back(line);
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    }
    return lines;
}

// The bundle files a version log names.
std::set<std::string> BundlesOf(std::string_view versionLog)
{
    std::set<std::string> names;
    auto lines = Lines(versionLog);
    // Starts at 1 because the first line is the header that holds the version. Lines that do not
    // parse as entries are skipped.
    for (size_t i = 1; i < lines.size(); ++i) {
        if (auto entry = Tolva::ReadVersionLogEntry(lines[i]))
            names.insert(std::string(entry->FileName));
    }
    return names;
}

// RunPublish asks this twice: to put manifests and hashes in a later step than the bundles, and to
// keep such files from being deleted as retired.
bool IsLogFile(std::string_view name)
{
    auto is = [&](auto const& list) { return std::find(std::begin(list), std::end(list), name) != std::end(list); };
    return is(Tolva::kPackageLogFileNames) || is(Tolva::kSignatureFileNames);
}

// A rename is recorded in the folder, not in the file, so the folder needs its own fsync before
// the new name is sure to survive a power loss.
Velmor::Result<void> SyncDirectory(std::filesystem::path const& dir)
{
    int fd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return Velmor::Error { "cannot open " + dir.string() + ": " + std::strerror(errno) };
    int synced = fsync(fd);
    close(fd);
    if (synced != 0)
        return Velmor::Error { "cannot sync " + dir.string() + ": " + std::strerror(errno) };
    return {};
}

// Writes each file whose bytes differ from the published one, each by an atomic rename, then syncs
// the folder: the step is on the disk before the next one starts.
Velmor::Result<size_t> WriteStep(std::filesystem::path const& dir, std::vector<Tolva::Pack::PackageFile const*> const& files)
{
    size_t written = 0;
    for (auto const* file : files) {
        auto path = dir / file->name;
        // A file that cannot be read counts as different and is written. An identical one is left
        // untouched and is not counted, so publishing the same package again can report 0 files
        // written.
        auto old = Velmor::ReadRegularFile(path.string(), Velmor::kSourceAssetMaxBytes);
        if (old && old.Value() == file->bytes)
            continue;
        TRY(Velmor::WriteFileAtomically(path, file->bytes, Velmor::Durability::Synced));
        ++written;
    }
    TRY(SyncDirectory(dir));
    return written;
}

int Fail(std::string const& message)
{
    std::fprintf(stderr, "velmor publish: %s\n", Printable(message, LineBreaks::Keep).c_str());
    return 1;
}

// Works in three stages: compile, verify and build from the source folder; take the root's lock
// and check the version; then write the new files and delete old ones. Returns 0 on success and 1
// on failure, after printing the reason.
int RunPublish(PublishArguments const& arguments)
{
    std::filesystem::path packFile = arguments.packFile;
    if (packFile.empty()) {
        auto found = ScriptCompiler::FindPackFile(arguments.sourceDir);
        if (!found)
            return Fail(found.GetError().message);
        packFile = found.Value();
    }
    // The scripts first, so a version never ships code older than its source.
    auto packText = ReadText(packFile);
    if (!packText)
        return Fail("cannot read the pack file " + packFile.string());
    // A pack file that does not parse is not reported here; it skips the compile step and goes on
    // to the calls below, which get the same path in the request.
    if (auto pack = Tolva::Pack::PackFile::Parse(*packText); pack && pack->hotAssembly && !pack->hotAssembly->scripts.empty()) {
        auto built = ScriptCompiler::BuildContentSource(arguments.sourceDir, packFile);
        if (!built)
            return Fail(built.GetError().message);
        if (PrintCompileOutcome("velmor publish", built.Value()) != 0)
            return 1;
    }
    Tolva::Pack::PackRequest request { arguments.sourceDir, packFile, {}, {}, std::nullopt, std::nullopt };
    // Has to run before BuildPack: it stores the verified image's hash in the request that
    // BuildPack then reads.
    if (auto verified = VerifyPackedAssembly(request); !verified)
        return Fail(verified.GetError().message);
    // The package is complete in memory before the root is touched, so a failure up to here leaves
    // the published folder as it was.
    auto built = Tolva::Pack::BuildPack(request);
    if (!built)
        return Fail(built.GetError().message);
    auto const& package = built.Value();

    std::error_code error;
    auto root = std::filesystem::path(arguments.root);
    auto state = root / kStateFolder;
    std::filesystem::create_directories(state, error);
    if (error)
        return Fail("cannot create " + state.string() + ": " + error.message());
    // One publisher at a time per root.
    int lock = open((state / "lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    // LOCK_EX waits until another publisher lets go instead of failing. The lock belongs to the
    // open descriptor, not to the file's existence, so a lock file left from an earlier run blocks
    // nobody.
    if (lock < 0 || flock(lock, LOCK_EX) != 0)
        return Fail("cannot lock " + (state / "lock").string() + ": " + std::strerror(errno));
    // Closing the descriptor releases the lock on every return below, so this object must live
    // until the retired list is written.
    struct Unlock {
        int fd;
        ~Unlock() { close(fd); }
    } unlock { lock };

    auto dir = root / package.package;
    std::filesystem::create_directories(dir, error);
    if (error)
        return Fail("cannot create " + dir.string() + ": " + error.message());

    auto const* versionLog = package.Find(Tolva::kVersionLogFileName);
    if (!versionLog)
        return Fail("the package has no version log");
    std::string newLog(versionLog->bytes.begin(), versionLog->bytes.end());
    auto newVersion = Tolva::ReadHeaderVersion(newLog.substr(0, newLog.find('\n')), true);
    // Read under the lock and before any write: WriteStep replaces this file, and the old bundle
    // names are still needed afterwards to work out what was retired.
    auto oldLog = ReadText(dir / Tolva::kVersionLogFileName);
    std::set<std::string> previous;
    if (oldLog) {
        auto oldVersion = Tolva::ReadHeaderVersion(oldLog->substr(0, oldLog->find('\n')), true);
        // An equal version passes, so the same version can be published again: over a published 7,
        // 7 and 8 go through and 6 is refused. The check applies only when both headers can be
        // read.
        if (newVersion && oldVersion && newVersion.Value() < oldVersion.Value())
            return Fail("version " + std::to_string(newVersion.Value()) + " is lower than the published version " + std::to_string(oldVersion.Value())
                + ": clients refuse to go back; raise \"version\" in " + packFile.string());
        previous = BundlesOf(*oldLog);
    }

    // New bundles first, then the manifests and hashes, the version log and its signature last: a
    // client that reads the new version log finds everything it names.
    std::vector<Tolva::Pack::PackageFile const*> bundles, manifests, last;
    // Every file name in the new package; both the deletion and the retired list below are decided
    // against it.
    std::set<std::string> current;
    for (auto const& file : package.files) {
        current.insert(file.name);
        if (file.name == Tolva::kVersionLogFileName || file.name == Tolva::kVersionLogSignatureFileName)
            last.push_back(&file);
        else if (IsLogFile(file.name))
            manifests.push_back(&file);
        else
            bundles.push_back(&file);
    }
    // The log before its signature.
    std::sort(last.begin(), last.end(), [](auto const* a, auto const* b) { return a->name.size() < b->name.size(); });
    size_t written = 0;
    // A failed step returns at once, so the version log is not replaced unless the bundles and
    // manifests it depends on are written and synced.
    for (auto const* step : { &bundles, &manifests, &last }) {
        auto wrote = WriteStep(dir, *step);
        if (!wrote)
            return Fail(wrote.GetError().message + " (the published version is unchanged until its version log is written)");
        written += wrote.Value();
    }

    // Files only the previous version names stay, for clients in the middle of its update; the ones
    // the publish before retired go now.
    auto retiredList = state / (package.package + ".retired");
    // Example: version 1 has bundles a and b, version 2 has b and c, version 3 has c and d. When 3
    // is published, this list holds a, which is deleted; b is in the previous log but not in the
    // new package, so it stays on disk and goes into the new list for the next publish to delete.
    std::set<std::string> retiredEarlier;
    if (auto text = ReadText(retiredList)) {
        for (auto& name : Lines(*text))
            retiredEarlier.insert(name);
    }
    size_t removed = 0;
    for (auto const& name : retiredEarlier) {
        // A retired name that is back in use, in the new package or the previous one, is kept. The
        // names come from a text file, so each must also pass as a package file name before it is
        // joined to the folder.
        if (current.contains(name) || previous.contains(name) || !Tolva::Pack::IsPackageFileName(name) || IsLogFile(name))
            continue;
        // Gives false when the file is already gone or cannot be deleted; neither stops the
        // publish, and neither is counted.
        if (std::filesystem::remove(dir / name, error))
            ++removed;
    }
    // Built afresh from the previous log, so names handled above do not carry over. Publishing an
    // unchanged package again leaves it empty, since every previous name is still current.
    std::string retiredNow;
    for (auto const& name : previous) {
        if (!current.contains(name))
            retiredNow += name + "\n";
    }
    if (auto saved = Velmor::WriteFileAtomically(retiredList, std::span(reinterpret_cast<uint8_t const*>(retiredNow.data()), retiredNow.size())); !saved)
        return Fail(saved.GetError().message);

    // Each retired name ends in one line feed, so counting line feeds counts files: "a\nb\n" is 2.
    // The version prints as "?" when its header could not be read.
    std::printf("velmor publish: %s version %s in %s: %zu file(s) written, %zu kept for clients of the previous version, %zu removed\n", package.package.c_str(),
        newVersion ? std::to_string(newVersion.Value()).c_str() : "?", dir.c_str(), written, size_t(std::count(retiredNow.begin(), retiredNow.end(), '\n')), removed);
    return 0;
}

}

// The same publish for callers in code, without the command line; the result is the exit code.
int PublishContent(std::string const& sourceDir, std::string const& root, std::string const& packFile)
{
    return RunPublish({ sourceDir, root, packFile });
}

// The callback runs during parsing, after this function has returned. It therefore shares
// ownership of the arguments that the options write into, while context is held by reference and
// must outlive the parse.
void AddPublishCommand(CLI::App& app, CommandContext& context)
{
    auto arguments = std::make_shared<PublishArguments>();
    auto* command = app.add_subcommand("publish", "Publish a content source's version into a content server's root folder, version log last");
    command->add_option("SOURCE", arguments->sourceDir, "Content source folder")->required()->check(CLI::ExistingDirectory);
    command->add_option("ROOT", arguments->root, "The folder the content server serves (the package goes to ROOT/<package>)")->required();
    command->add_option("PACKFILE", arguments->packFile, "Pack file (default: the one *.pack.json of SOURCE)");
    command->callback([arguments, &context] { context.exitCode = RunPublish(*arguments); });
}

}
