#pragma once

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>

extern char** environ;

namespace TestSupport {

// How a child starts besides its arguments.
struct ChildOptions {
    std::string program = VELMOR_EXECUTABLE; // defined by the test target
    // Set in the child's environment over this process's own.
    std::vector<std::pair<std::string, std::string>> environment;
    // The largest file the child may write (RLIMIT_FSIZE); past it a write fails with EFBIG.
    std::optional<rlim_t> fileSizeLimit;
};

// A child process (velmor unless the options name another program) with its standard output and
// error going to one file and its input from /dev/null. Kills and reaps it when it is still running
// at destruction.
class ChildProcess {
public:
    using Clock = std::chrono::steady_clock;

    ChildProcess(std::vector<std::string> arguments, std::string const& outputPath, ChildOptions const& options = {})
    {
        // Everything the child needs is made before the fork: after it, only calls that are safe in
        // the copy of a threaded process.
        arguments.insert(arguments.begin(), options.program);
        std::vector<char*> argv;
        for (auto& argument : arguments)
            argv.push_back(argument.data());
        argv.push_back(nullptr);
        std::vector<std::string> variables;
        for (char** entry = environ; *entry; ++entry) {
            std::string_view variable(*entry);
            bool replaced = std::any_of(options.environment.begin(), options.environment.end(),
                [&](auto const& set) { return variable.starts_with(set.first + "="); });
            if (!replaced)
                variables.emplace_back(variable);
        }
        for (auto const& [name, value] : options.environment)
            variables.push_back(name + "=" + value);
        std::vector<char*> envp;
        for (auto& variable : variables)
            envp.push_back(variable.data());
        envp.push_back(nullptr);
        std::optional<rlimit> fileSize;
        if (options.fileSizeLimit)
            fileSize = rlimit { *options.fileSizeLimit, *options.fileSizeLimit };

        // The output is opened (and emptied) here, so that a reader of it never sees a previous
        // run's text after the constructor returns; the pipe closes at the child's exec, or carries
        // why the exec failed.
        int out = open(outputPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        int in = open("/dev/null", O_RDONLY | O_CLOEXEC);
        int report[2] = { -1, -1 };
        if (out < 0 || in < 0 || pipe2(report, O_CLOEXEC) != 0) {
            for (int fd : { out, in, report[0], report[1] })
                if (fd >= 0)
                    close(fd);
            throw std::runtime_error("cannot start " + options.program + ": cannot open " + outputPath);
        }
        _pid = fork();
        if (_pid == 0) {
            dup2(in, STDIN_FILENO);
            dup2(out, STDOUT_FILENO);
            dup2(out, STDERR_FILENO);
            if (fileSize)
                setrlimit(RLIMIT_FSIZE, &*fileSize);
            execve(argv[0], argv.data(), envp.data());
            int error = errno;
            (void)!write(report[1], &error, sizeof error);
            _exit(126);
        }
        close(out);
        close(in);
        close(report[1]);
        int error = 0;
        ssize_t got;
        while ((got = read(report[0], &error, sizeof error)) < 0 && errno == EINTR) { }
        close(report[0]);
        if (_pid < 0)
            throw std::runtime_error("cannot start " + options.program);
        if (got > 0) {
            Wait();
            throw std::runtime_error("cannot start " + options.program + ": " + std::strerror(error));
        }
    }
    ~ChildProcess()
    {
        if (_pid > 0 && !_status) {
            kill(_pid, SIGKILL);
            Wait();
        }
    }
    ChildProcess(ChildProcess const&) = delete;
    ChildProcess& operator=(ChildProcess const&) = delete;

    pid_t Pid() const { return _pid; }
    void Signal(int signal) const { kill(_pid, signal); }

    // The wait status once the process has ended.
    int Wait()
    {
        if (!_status) {
            int status = 0;
            while (waitpid(_pid, &status, 0) < 0 && errno == EINTR) { }
            _status = status;
        }
        return *_status;
    }
    // Exit code, or -signal when killed.
    int ExitCode()
    {
        int status = Wait();
        return WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
    }
    bool IsRunning()
    {
        if (_status)
            return false;
        int status = 0;
        if (waitpid(_pid, &status, WNOHANG) == _pid) {
            _status = status;
            return false;
        }
        return true;
    }

    // Whether the process has ended, without waiting; once `deadline` has passed it is killed
    // (SIGKILL) and reaped, and KilledAtLimit says so.
    bool Ended(Clock::time_point deadline)
    {
        if (!IsRunning())
            return true;
        if (Clock::now() < deadline)
            return false;
        Signal(SIGKILL);
        _killedAtLimit = true;
        Wait();
        return true;
    }
    // Waits for the end, at most `limit`; then the process is killed. False when it was killed.
    bool WaitWithin(std::chrono::milliseconds limit)
    {
        auto deadline = Clock::now() + limit;
        while (!Ended(deadline))
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        return !_killedAtLimit;
    }
    bool KilledAtLimit() const { return _killedAtLimit; }

private:
    pid_t _pid = -1;
    std::optional<int> _status;
    bool _killedAtLimit = false;
};

// What a `velmor` run that has ended printed, standard output and error together, and its exit code
// (-1 when it did not exit).
struct Finished {
    int exitCode = -1;
    std::string output;
};

// Runs `velmor` with `arguments` (shell words) to its end.
inline Finished RunVelmor(std::string const& arguments)
{
    Finished run;
    std::string command = std::string(VELMOR_EXECUTABLE) + " " + arguments + " 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return run;
    char buffer[4096];
    while (size_t n = fread(buffer, 1, sizeof buffer, pipe))
        run.output.append(buffer, n);
    int status = pclose(pipe);
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

// Runs the program of `options` (velmor) with `arguments` to its end, at most `limit`; a run killed
// at the limit reads as exit code -1 with what it printed so far.
inline Finished RunVelmor(std::vector<std::string> arguments, ChildOptions const& options = {},
    std::chrono::milliseconds limit = std::chrono::minutes(5))
{
    std::string output = (std::filesystem::temp_directory_path() / "velmor-child-XXXXXX").string();
    int file = mkstemp(output.data());
    if (file < 0)
        throw std::runtime_error("cannot create a file for the output of " + options.program);
    close(file);
    Finished run;
    {
        ChildProcess child(std::move(arguments), output, options);
        if (child.WaitWithin(limit)) {
            int status = child.Wait();
            run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        }
    }
    std::ifstream in(output, std::ios::binary);
    run.output.assign(std::istreambuf_iterator<char>(in), {});
    std::filesystem::remove(output);
    return run;
}

// Polls `condition` every few milliseconds until it holds or `limit` passes.
template<typename F>
bool WaitFor(F condition, std::chrono::milliseconds limit = std::chrono::seconds(20))
{
    auto deadline = std::chrono::steady_clock::now() + limit;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

}
