/*
 * Turns a content source's C# scripts into one assembly and reports the result. BuildContentSource
 * reads the pack file to learn the script folder and the output path, collects the sources with
 * FindScripts and hands both to Compile. Compile checks its inputs, runs the external compiler
 * through RunCaptured into a scratch folder, parses the captured text into messages and moves the
 * files into place only on success. PrintCompileOutcome turns an Outcome into text and an exit
 * code.
 */
#include "tools/script_compiler.h"

#include "content/pack/pack_file.h"
#include "content/pack/source_path.h"
#include "platform/core/regular_file.h"
#include "platform/interp/runtime.h"
#include "tools/printable_text.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#ifndef VELMOR_MCS_PATH
#define VELMOR_MCS_PATH ""
#endif

extern char** environ;

namespace Tools {

namespace {

constexpr size_t kMaxOutputBytes = size_t(1) << 20;
constexpr size_t kMaxSources = 100000;
// mcs compiles a game's scripts in about a second; far beyond that it is stuck.
constexpr auto kCompileLimit = std::chrono::minutes(5);

struct Ran {
    int exitCode = -1;
    std::string output;
};

// Runs `arguments` with standard output and error into one capped pipe, standard input closed.
Velmor::Result<Ran> RunCaptured(std::vector<std::string> arguments)
{
    int pipeEnds[2];
    // Close-on-exec keeps the original pipe ends out of the compiler; the copies made by dup2
    // below do not inherit the flag and stay open as its output and error.
    if (pipe2(pipeEnds, O_CLOEXEC) != 0)
        return Velmor::Error { std::string("cannot make a pipe: ") + std::strerror(errno) };
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDERR_FILENO);
    std::vector<char*> argv;
    // argv borrows the characters of `arguments`, so that vector must stay unchanged until the
    // spawn call returns.
    for (auto& argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    pid_t pid = -1;
    // A command without a slash is looked up on PATH. The failure code is the return value and not
    // errno, which is why strerror gets `spawned`.
    int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent must drop its write end before reading: end of file comes only when every copy is
    // closed, so read would otherwise keep waiting after the compiler exits.
    close(pipeEnds[1]);
    if (spawned != 0) {
        close(pipeEnds[0]);
        return Velmor::Error { "cannot run the C# compiler " + arguments[0] + ": " + std::strerror(spawned) + " (it comes with the Debian package mono-mcs)" };
    }
    Ran ran;
    auto deadline = std::chrono::steady_clock::now() + kCompileLimit;
    bool timedOut = false;
    char buffer[8192];
    while (true) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
        if (left <= 0) {
            timedOut = true;
            kill(pid, SIGKILL);
            break;
        }
        pollfd wait { pipeEnds[0], POLLIN, 0 };
        if (poll(&wait, 1, int(std::min<long long>(left, 1000))) < 0 && errno != EINTR)
            break;
        ssize_t n = read(pipeEnds[0], buffer, sizeof buffer);
        if (n < 0 && (errno == EINTR || errno == EAGAIN))
            continue;
        if (n <= 0)
            break;
        // Past the cap the loop keeps reading and drops the bytes, since a full pipe would block
        // the compiler. With 1,048,000 bytes stored and 8,192 just read, only 576 are appended,
        // which brings the total to exactly 1,048,576.
        if (ran.output.size() < kMaxOutputBytes)
            ran.output.append(buffer, std::min(size_t(n), kMaxOutputBytes - ran.output.size()));
    }
    close(pipeEnds[0]);
    int status = 0;
    // The child is reaped on the timeout path too, so no zombie stays behind; a signal that
    // interrupts the wait just repeats it.
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) { }
    if (timedOut)
        return Velmor::Error { "the C# compiler did not finish within 5 minutes" };
    ran.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return ran;
}

void RemoveQuietly(std::filesystem::path const& path)
{
    // The error is swallowed so that a failed cleanup cannot replace the build's own result.
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
}

}

size_t ScriptCompiler::Outcome::errorCount() const
{
    return size_t(std::count_if(messages.begin(), messages.end(), [](auto const& message) { return message.severity == CompilerMessage::Severity::Error; }));
}

std::string ScriptCompiler::CompilerCommand()
{
    // An empty variable counts as unset. The value becomes a single argv entry, so it can name a
    // program but cannot carry extra options.
    if (char const* env = std::getenv("VELMOR_MCS"); env && *env)
        return env;
    std::error_code error;
    if (std::string built = VELMOR_MCS_PATH; !built.empty() && std::filesystem::exists(built, error))
        return built;
    return "mcs";
}

std::vector<std::filesystem::path> ScriptCompiler::BindingAssemblies()
{
    auto dir = Interp::Runtime::LocateBindingDirectory();
    std::vector<std::filesystem::path> files;
    // Existence is not checked here; Compile does that for every reference, whether it came from
    // here or from the request.
    for (auto const& name : Interp::Runtime::BindingAssemblies())
        files.push_back(dir / name);
    return files;
}

Velmor::Result<std::vector<std::filesystem::path>> ScriptCompiler::FindScripts(std::filesystem::path const& folder)
{
    std::error_code error;
    if (!std::filesystem::is_directory(folder, error))
        return Velmor::Error { "no script folder " + folder.string() };
    std::vector<std::filesystem::path> sources;
    // Directory symlinks are not followed with these options, so a link back to a parent cannot
    // make the walk endless.
    std::filesystem::recursive_directory_iterator it(folder, std::filesystem::directory_options::none, error), end;
    for (; !error && it != end; it.increment(error)) {
        auto name = it->path().filename().string();
        if (!name.empty() && name[0] == '.') {
            // Skipping the entry alone would still descend into a hidden folder on the next
            // increment.
            if (it->is_directory(error))
                it.disable_recursion_pending();
            continue;
        }
        if (it->path().extension() == ".cs" && it->is_regular_file(error))
            sources.push_back(it->path());
        // Checked after the insertion, so exactly 100000 files pass and the next one stops the
        // walk.
        if (sources.size() > kMaxSources)
            return Velmor::Error { folder.string() + " holds more than 100000 C# files" };
    }
    // The loop ends on an error as well as at the end, and a partial list must not pass for a
    // complete one.
    if (error)
        return Velmor::Error { "cannot list " + folder.string() + ": " + error.message() };
    if (sources.empty())
        return Velmor::Error { "no C# script (*.cs) in " + folder.string() };
    // Directory order is unspecified; sorting gives the compiler the same argument order for the
    // same tree.
    std::sort(sources.begin(), sources.end());
    return sources;
}

Velmor::Result<ScriptCompiler::Outcome> ScriptCompiler::Compile(Request const& request)
{
    if (request.sources.empty())
        return Velmor::Error { "no C# script to compile" };
    // A leading dot belongs to the stem, so "out/.dll" has no extension and fails the first test,
    // while "out/Game.dll" passes both.
    if (request.output.extension() != ".dll" || request.output.stem().empty())
        return Velmor::Error { "the hot assembly's file must end in .dll: " + request.output.string() };
    auto references = request.references.empty() ? BindingAssemblies() : request.references;
    std::error_code error;
    for (auto const& reference : references) {
        if (!std::filesystem::is_regular_file(reference, error))
            return Velmor::Error { "no binding assembly " + reference.string() + " (build the target velmor_managed, or set VELMOR_MANAGED_DIR)" };
    }
    auto target = std::filesystem::absolute(request.output, error);
    std::filesystem::create_directories(target.parent_path(), error);
    if (error)
        return Velmor::Error { "cannot create " + target.parent_path().string() + ": " + error.message() };
    // The assembly takes its name from the output's file name, so the build goes to a folder of its
    // own beside the target rather than to a differently named file.
    auto scratch = target.parent_path() / (".velmor-build-" + std::to_string(getpid()));
    // The process id in the name keeps builds of different processes apart. A folder left by an
    // earlier process with the same id is removed first, so old files cannot be taken for this
    // build's results.
    RemoveQuietly(scratch);
    std::filesystem::create_directory(scratch, error);
    if (error)
        return Velmor::Error { "cannot create " + scratch.string() + ": " + error.message() };
    auto built = scratch / target.filename();

    std::vector<std::string> arguments { CompilerCommand(), "-nologo", "-debug", "-target:library", "-out:" + built.string() };
    for (auto const& reference : references)
        arguments.push_back("-r:" + std::filesystem::absolute(reference, error).string());
    for (auto const& source : request.sources)
        arguments.push_back(std::filesystem::absolute(source, error).string());

    auto started = std::chrono::steady_clock::now();
    auto ran = RunCaptured(std::move(arguments));
    Outcome outcome;
    outcome.assembly = target;
    outcome.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    if (!ran) {
        RemoveQuietly(scratch);
        return Velmor::Error { ran.GetError().message };
    }
    outcome.output = std::move(ran->output);
    outcome.messages = ParseCompilerOutput(outcome.output);
    // Exit code 0 alone is not enough: the moves below need the file to be there.
    outcome.succeeded = ran->exitCode == 0 && std::filesystem::is_regular_file(built, error);
    if (outcome.succeeded) {
        // Symbols first: a reader that finds the new assembly finds its symbols too.
        auto symbols = std::filesystem::path(built.string() + ".mdb");
        if (std::filesystem::exists(symbols, error))
            std::filesystem::rename(symbols, target.string() + ".mdb", error);
        // If moving the symbols failed, the new assembly is not moved either and the old one
        // remains in place.
        if (!error)
            std::filesystem::rename(built, target, error);
        if (error) {
            RemoveQuietly(scratch);
            return Velmor::Error { "cannot move the new assembly to " + target.string() + ": " + error.message() };
        }
    } else if (outcome.errorCount() == 0) {
        // A failure the parser did not recognise still reaches the developer.
        CompilerMessage message;
        // Reached also when the output held only warnings. The raw text becomes the message;
        // without any text the exit code is given, which is -1 for a compiler ended by a signal.
        message.message = outcome.output.empty() ? "the compiler failed without a message (exit code " + std::to_string(ran->exitCode) + ")" : outcome.output;
        outcome.messages.push_back(std::move(message));
    }
    RemoveQuietly(scratch);
    return outcome;
}

Velmor::Result<std::filesystem::path> ScriptCompiler::FindPackFile(std::filesystem::path const& sourceDir)
{
    std::error_code error;
    std::vector<std::filesystem::path> found;
    for (std::filesystem::directory_iterator it(sourceDir, error), end; !error && it != end; it.increment(error)) {
        if (it->path().filename().string().ends_with(".pack.json"))
            found.push_back(it->path());
    }
    if (error)
        return Velmor::Error { "cannot list " + sourceDir.string() + ": " + error.message() };
    if (found.size() != 1)
        return Velmor::Error { sourceDir.string() + (found.empty() ? " holds no pack file (*.pack.json)" : " holds more than one pack file: name the one to use") };
    return found.front();
}

Velmor::Result<ScriptCompiler::Outcome> ScriptCompiler::BuildContentSource(std::filesystem::path const& sourceDir, std::filesystem::path const& packFile, Tolva::Pack::PackOverrides const& overrides)
{
    constexpr uint64_t kPackFileMaxBytes = uint64_t(64) << 20;
    auto text = Velmor::ReadRegularFile(packFile.string(), kPackFileMaxBytes);
    if (!text)
        return Velmor::Error { "cannot read the pack file: " + text.GetError().message };
    auto pack = Tolva::Pack::PackFile::Parse(std::string_view(reinterpret_cast<char const*>(text->data()), text->size()), overrides);
    if (!pack)
        return Velmor::Error { packFile.string() + ": " + pack.GetError().message };
    if (!pack->hotAssembly)
        return Velmor::Error { packFile.string() + " names no hot assembly (\"hotAssembly\")" };
    auto const& assembly = *pack->hotAssembly;
    auto scriptsDir = TRY(Tolva::Pack::ResolveSourcePath(sourceDir, assembly.scripts.empty() ? "Scripts" : assembly.scripts, "hotAssembly.scripts"));
    auto output = TRY(Tolva::Pack::ResolveSourcePath(sourceDir, assembly.dll, "hotAssembly.dll"));
    // `references` stays empty, which makes Compile use BindingAssemblies().
    Request request;
    request.sources = TRY(FindScripts(scriptsDir));
    request.output = output;
    return Compile(request);
}

int PrintCompileOutcome(char const* command, ScriptCompiler::Outcome const& outcome)
{
    for (auto const& message : outcome.messages)
        std::fprintf(message.severity == CompilerMessage::Severity::Error ? stderr : stdout, "%s\n", Printable(message.ToString(), LineBreaks::Keep).c_str());
    size_t errors = outcome.errorCount();
    // Whatever is not an error counts as a warning: five messages with two errors give three
    // warnings.
    size_t warnings = outcome.messages.size() - errors;
    if (!outcome.succeeded) {
        std::fprintf(stderr, "%s: the scripts did not compile: %zu error(s), %zu warning(s); %s is unchanged\n", command, errors, warnings, outcome.assembly.c_str());
        return 1;
    }
    std::printf("%s: built %s (%zu warning(s)) in %.2f s\n", command, outcome.assembly.c_str(), warnings, outcome.seconds);
    return 0;
}

}
