#pragma once

#include <chrono>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <optional>
#include <spawn.h>
#include <stdexcept>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace TestSupport {

// A `velmor` child process (VELMOR_EXECUTABLE, defined by the test target) with its standard output and error going to files. Kills and reaps it
// when it is still running at destruction.
class ChildProcess {
public:
    ChildProcess(std::vector<std::string> arguments, std::string const& outputPath)
    {
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, outputPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
        posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
        arguments.insert(arguments.begin(), VELMOR_EXECUTABLE);
        std::vector<char*> argv;
        for (auto& argument : arguments)
            argv.push_back(argument.data());
        argv.push_back(nullptr);
        int error = posix_spawn(&_pid, VELMOR_EXECUTABLE, &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        if (error != 0)
            throw std::runtime_error("cannot start " + std::string(VELMOR_EXECUTABLE));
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

private:
    pid_t _pid = -1;
    std::optional<int> _status;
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
