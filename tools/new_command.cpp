// velmor new DIR: a new game project that runs as it stands.

#include "tools/commands.h"
#include "tools/project_template.h"

#include "content/pack/signing_key_files.h"

#include <CLI/CLI.hpp>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>
#include <memory>
#include <random>

namespace Tools {

namespace {

// The hot assembly's AES key: 16 letters and digits, as the boot controller expects.
std::string NewAesKey()
{
    static constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    std::random_device device;
    // The bounds are inclusive and sizeof counts the closing NUL: 62 characters make 63, so the
    // last index is 61. With - 1 the NUL could end up in a key.
    std::uniform_int_distribution<size_t> pick(0, sizeof kAlphabet - 2);
    std::string key;
    for (int i = 0; i < 16; ++i)
        key += kAlphabet[pick(device)];
    return key;
}

// Creates `path` with `mode` from the start (a key is never readable by others, not even for a
// moment) and never over an existing file.
Velmor::Result<void> WriteNewFile(std::filesystem::path const& path, std::string_view bytes, mode_t mode)
{
    std::error_code error;
    std::filesystem::create_directories(path.parent_path(), error);
    if (error)
        return Velmor::Error { "cannot create " + path.parent_path().string() + ": " + error.message() };
    // O_EXCL makes the existence check and the creation one step, so a file that appears in
    // between is an error and is not overwritten. The umask can only take bits away from `mode`.
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    if (fd < 0)
        return Velmor::Error { "cannot create " + path.string() + ": " + std::strerror(errno) };
    size_t done = 0;
    // One write may take less than asked: if 4 of 10 bytes go out, the next call starts at byte 4
    // with 6 left. A call interrupted by a signal before writing is simply repeated.
    while (done < bytes.size()) {
        ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            // Saved first, because close may change errno.
            int code = errno;
            close(fd);
            return Velmor::Error { "cannot write " + path.string() + ": " + std::strerror(code) };
        }
        done += size_t(n);
    }
    // Some file systems report a failed write only at close, so success is not claimed before it.
    if (close(fd) != 0)
        return Velmor::Error { "cannot write " + path.string() + ": " + std::strerror(errno) };
    return {};
}

// Returns 2 when the folder cannot be used, 1 when writing fails and 0 when the project is
// complete. It stops at the first failure and leaves the files already written in place, so a
// second run on that folder is refused as not empty.
int RunNew(std::filesystem::path const& dir)
{
    std::error_code error;
    // A path that does not exist passes, and so does an empty directory; a plain file or a filled
    // directory is refused.
    if (std::filesystem::exists(dir, error) && !(std::filesystem::is_directory(dir, error) && std::filesystem::is_empty(dir, error))) {
        std::fprintf(stderr, "velmor new: %s exists and is not an empty folder; name a new one\n", dir.c_str());
        return 2;
    }
    for (auto const& file : ProjectTemplateFiles()) {
        if (auto written = WriteNewFile(dir / file.path, file.bytes, 0644); !written) {
            std::fprintf(stderr, "velmor new: %s\n", written.GetError().message.c_str());
            return 1;
        }
    }
    // Secrets of this project alone, readable by the owner only.
    auto keys = dir / "content/keys";
    if (auto written = WriteNewFile(keys / "aes.txt", NewAesKey(), 0600); !written) {
        std::fprintf(stderr, "velmor new: %s\n", written.GetError().message.c_str());
        return 1;
    }
    if (auto pair = Tolva::Pack::WriteSigningKeyFiles((keys / "release").string()); !pair) {
        std::fprintf(stderr, "velmor new: %s\n", pair.GetError().message.c_str());
        return 1;
    }
    std::printf("velmor new: a new game in %s\n", dir.c_str());
    std::printf("  %s/README.md says what is where; the keys in %s are this project's own (never commit or ship them)\n", dir.c_str(), keys.c_str());
    std::printf("  next: velmor dev %s\n", dir.c_str());
    return 0;
}

}

void AddNewCommand(CLI::App& app, CommandContext& context)
{
    auto dir = std::make_shared<std::string>();
    auto* command = app.add_subcommand("new", "Make a new game project (app folder, content source with a C# script, keys) that runs as it stands");
    command->add_option("DIR", *dir, "The project folder to make (new, or empty)")->required();
    command->callback([dir, &context] { context.exitCode = RunNew(*dir); });
}

}
