// Seeded mutations of a hot assembly, each run by `velmor exec` in a child process of its own: a
// damaged assembly must be refused or run, never abort, crash or hang the process.
//
//   assembly_mutation_run --velmor EXE --dll FILE [--key-file F] [--seed S] [--first I] [--count N]
//                         [--jobs J] [--timeout SECONDS] [--keep DIR] [-- EXEC-ARGUMENTS...]
//
// With a key file the assembly is encrypted as it ships (AES-ECB, PKCS#7) and the ciphertext is
// mutated. Mutation I of seed S is always the same bytes, so `--first I --count 1 --keep DIR`
// reproduces one. Prints one line per failure and the summary
//   mutations: N, loaded L, refused R, aborts A, crashes C, hangs H
// and exits 0 only when there was no abort or crash (hangs are listed: mutated code that loops).

#include "platform/crypto/aes_ecb.h"
#include "tests/support/child_process.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

struct Options {
    std::string velmor;
    std::string dll;
    std::string keyFile;
    uint64_t seed = 1;
    uint64_t first = 0;
    uint64_t count = 1000;
    unsigned jobs = std::max(1u, std::thread::hardware_concurrency() / 2);
    int timeoutSeconds = 30;
    std::string keep;
    std::vector<std::string> execArguments;
};

[[noreturn]] void Usage(std::string const& why)
{
    std::fprintf(stderr, "assembly_mutation_run: %s\n"
                         "usage: assembly_mutation_run --velmor EXE --dll FILE [--key-file F] [--seed S] [--first I]\n"
                         "       [--count N] [--jobs J] [--timeout SECONDS] [--keep DIR] [-- EXEC-ARGUMENTS...]\n",
        why.c_str());
    std::exit(64);
}

Options Parse(int argc, char** argv)
{
    Options options;
    for (int i = 1; i < argc; i++) {
        std::string arg = argv[i];
        if (arg == "--") {
            options.execArguments.assign(argv + i + 1, argv + argc);
            break;
        }
        if (i + 1 >= argc)
            Usage("missing value for " + arg);
        std::string value = argv[++i];
        try {
            if (arg == "--velmor")
                options.velmor = value;
            else if (arg == "--dll")
                options.dll = value;
            else if (arg == "--key-file")
                options.keyFile = value;
            else if (arg == "--seed")
                options.seed = std::stoull(value);
            else if (arg == "--first")
                options.first = std::stoull(value);
            else if (arg == "--count")
                options.count = std::stoull(value);
            else if (arg == "--jobs")
                options.jobs = unsigned(std::max(1ull, std::stoull(value)));
            else if (arg == "--timeout")
                options.timeoutSeconds = std::stoi(value);
            else if (arg == "--keep")
                options.keep = value;
            else
                Usage("unknown option " + arg);
        } catch (std::logic_error const&) {
            Usage("bad number for " + arg);
        }
    }
    if (options.velmor.empty() || options.dll.empty())
        Usage("--velmor and --dll are required");
    return options;
}

std::string ReadFile(fs::path const& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        Usage("cannot read " + path.string());
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void WriteFile(fs::path const& path, std::string_view bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), std::streamsize(bytes.size()));
    if (!out)
        Usage("cannot write " + path.string());
}

// The bytes `velmor exec` is given unmutated: the assembly, or its encryption with the key file's key.
std::string Original(Options const& options)
{
    std::string dll = ReadFile(options.dll);
    if (options.keyFile.empty())
        return dll;
    std::string key = ReadFile(options.keyFile);
    if (!key.empty() && key.back() == '\n')
        key.pop_back();
    auto encrypted = Crypto::AesEcbEncrypt({ reinterpret_cast<uint8_t const*>(dll.data()), dll.size() }, Crypto::AsBytes(key), Crypto::Padding::Pkcs7);
    if (!encrypted)
        Usage("cannot encrypt the assembly: " + encrypted.GetError().message);
    return { encrypted.Value().begin(), encrypted.Value().end() };
}

// Mutation `index`: one to four changed bytes, each set to a random value, a flipped bit or a value
// that tends to sit on a boundary. The description names offsets and values.
std::string Mutate(std::string bytes, uint64_t seed, uint64_t index, std::string& description)
{
    std::seed_seq sequence { uint32_t(seed), uint32_t(seed >> 32), uint32_t(index), uint32_t(index >> 32) };
    std::mt19937_64 random(sequence);
    static constexpr uint8_t kBoundaries[] = { 0x00, 0x01, 0x7F, 0x80, 0xFF, 0xFE, 0x10, 0x20, 0x34, 0x40 };
    int changes = int(1 + random() % 4);
    std::ostringstream text;
    for (int c = 0; c < changes; c++) {
        size_t offset = size_t(random() % bytes.size());
        uint8_t value = 0;
        switch (random() % 4) {
        case 0:
        case 1:
            value = uint8_t(random());
            break;
        case 2:
            value = uint8_t(uint8_t(bytes[offset]) ^ (1u << (random() % 8)));
            break;
        default:
            value = kBoundaries[random() % std::size(kBoundaries)];
            break;
        }
        bytes[offset] = char(value);
        char item[32];
        std::snprintf(item, sizeof(item), "%s%zu=0x%02x", c ? " " : "", offset, value);
        text << item;
    }
    description = text.str();
    return bytes;
}

struct Running {
    uint64_t index = 0;
    std::string description;
    fs::path dll;
    fs::path output;
    Clock::time_point deadline;
    std::unique_ptr<TestSupport::ChildProcess> child;
};

std::unique_ptr<TestSupport::ChildProcess> Start(Options const& options, fs::path const& dll, fs::path const& output)
{
    std::vector<std::string> arguments { "exec", "--dll", dll.string() };
    if (!options.keyFile.empty()) {
        arguments.push_back("--key-file");
        arguments.push_back(options.keyFile);
    }
    arguments.insert(arguments.end(), options.execArguments.begin(), options.execArguments.end());
    TestSupport::ChildOptions start;
    start.program = options.velmor;
    try {
        return std::make_unique<TestSupport::ChildProcess>(std::move(arguments), output.string(), start);
    } catch (std::exception const& error) {
        std::fprintf(stderr, "%s\n", error.what());
        std::exit(70);
    }
}

// The first line of the child's output that says why it ended, for the failure line.
std::string Reason(fs::path const& output)
{
    std::istringstream lines(ReadFile(output));
    std::string line;
    std::string fallback;
    while (std::getline(lines, line)) {
        if (line.find("Got a SIGABRT") != std::string::npos)
            continue;
        if (line.find("Assertion") != std::string::npos || line.find("ERROR") != std::string::npos
            || line.find("Got a SIG") != std::string::npos || line.find("runtime error") != std::string::npos)
            return line;
        if (fallback.empty() && !line.empty())
            fallback = line;
    }
    return fallback;
}

}

int main(int argc, char** argv)
{
    Options options = Parse(argc, argv);
    std::string original = Original(options);
    // Under TMPDIR when it is set, as every temporary folder of the tests.
    std::string pattern = (std::filesystem::temp_directory_path() / "velmor-mutation-XXXXXX").string();
    if (!mkdtemp(pattern.data()))
        Usage("cannot create a temporary folder");
    fs::path work = pattern;
    if (!options.keep.empty())
        fs::create_directories(options.keep);

    std::vector<Running> running;
    uint64_t next = options.first;
    uint64_t end = options.first + options.count;
    uint64_t slot = 0;
    std::map<std::string, uint64_t> counts { { "loaded", 0 }, { "refused", 0 }, { "aborts", 0 }, { "crashes", 0 }, { "hangs", 0 } };

    while (next < end || !running.empty()) {
        while (next < end && running.size() < options.jobs) {
            Running run;
            run.index = next++;
            std::string mutant = Mutate(original, options.seed, run.index, run.description);
            run.dll = work / ("mutant-" + std::to_string(slot) + ".dll");
            run.output = work / ("mutant-" + std::to_string(slot) + ".txt");
            slot++;
            WriteFile(run.dll, mutant);
            run.deadline = Clock::now() + std::chrono::seconds(options.timeoutSeconds);
            run.child = Start(options, run.dll, run.output);
            running.push_back(std::move(run));
        }
        auto found = std::find_if(running.begin(), running.end(), [](Running& run) { return run.child->Ended(run.deadline); });
        if (found == running.end()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            continue;
        }
        Running run = std::move(*found);
        running.erase(found);
        int status = run.child->Wait();

        std::string outcome;
        if (run.child->KilledAtLimit())
            outcome = "hangs";
        else if (WIFEXITED(status))
            outcome = WEXITSTATUS(status) == 1 ? "refused" : "loaded";
        else if (WIFSIGNALED(status))
            // Mono's crash handler ends a fault in native code with an abort too.
            outcome = WTERMSIG(status) == SIGABRT && Reason(run.output).find("Got a SIG") == std::string::npos ? "aborts" : "crashes";
        counts[outcome]++;
        if (outcome != "loaded" && outcome != "refused") {
            std::string reason = Reason(run.output);
            std::printf("%s: mutation %llu (%s): %s\n", outcome.c_str(), static_cast<unsigned long long>(run.index),
                run.description.c_str(), reason.c_str());
            std::fflush(stdout);
            if (!options.keep.empty()) {
                std::string name = outcome + "-" + std::to_string(run.index);
                fs::copy_file(run.dll, fs::path(options.keep) / (name + ".dll"), fs::copy_options::overwrite_existing);
                fs::copy_file(run.output, fs::path(options.keep) / (name + ".txt"), fs::copy_options::overwrite_existing);
            }
        }
        std::error_code ignored;
        fs::remove(run.dll, ignored);
        fs::remove(run.output, ignored);
    }
    std::error_code ignored;
    fs::remove_all(work, ignored);

    std::printf("mutations: %llu, loaded %llu, refused %llu, aborts %llu, crashes %llu, hangs %llu\n",
        static_cast<unsigned long long>(options.count), static_cast<unsigned long long>(counts["loaded"]),
        static_cast<unsigned long long>(counts["refused"]), static_cast<unsigned long long>(counts["aborts"]),
        static_cast<unsigned long long>(counts["crashes"]), static_cast<unsigned long long>(counts["hangs"]));
    // A hang is mutated code that loops (a changed constant or branch), which no check can tell
    // from a long computation: listed, but only aborts and crashes fail the run.
    return counts["aborts"] + counts["crashes"] == 0 ? 0 : 1;
}
