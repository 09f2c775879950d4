/*
 * Turns the command line into a PackRequest and carries it through in a fixed order: compile the
 * scripts if the pack file names them, verify the assembly, then write the package. Each step
 * starts only when the one before it succeeded, and a failure prints its message and gives exit
 * code 1. The key options reach the compile, the check and the packing as the same overrides, so
 * all three work from the same keys.
 */
#include "content/pack/pack_run.h"
#include "content/format/verify_helper.h"
#include "tools/commands.h"
#include "tools/pack_verifier.h"
#include "tools/printable_text.h"
#include "tools/script_compiler.h"

#include "platform/core/regular_file.h"

#include <CLI/CLI.hpp>

#include <cstdio>
#include <memory>

namespace Tools {

namespace {

// Filled by CLI11 while it parses; an option that was not given leaves its string empty.
struct PackArguments {
    std::string sourceDir;
    std::string packFile;
    std::string outRoot;
    std::string buildTime;
    std::string xorKeyFile, xorKeyEnv;
    std::string aesKeyFile, aesKeyEnv;
    std::string signingKeyFile, signingKeyEnv;
};

// A file wins over an environment variable, though the options exclude each other, so at most one
// is set from the command line. With neither, the default KeySource goes into the overrides.
Tolva::Pack::KeySource KeyFrom(std::string const& file, std::string const& env)
{
    using Kind = Tolva::Pack::KeySource::Kind;
    if (!file.empty())
        return { Kind::File, file, false };
    if (!env.empty())
        return { Kind::Env, env, false };
    return {};
}

int RunPackCommand(PackArguments const& arguments, CLI::App const& command)
{
    Tolva::Pack::PackRequest request;
    request.sourceDir = arguments.sourceDir;
    request.packFile = arguments.packFile;
    request.outRoot = arguments.outRoot;
    // Asks whether the option was given, not whether its text is empty; otherwise the request's
    // build time stays unset and the sources named in the option's help apply.
    if (command.count("--build-time"))
        request.buildTime = arguments.buildTime;
    request.overrides.xorKey = KeyFrom(arguments.xorKeyFile, arguments.xorKeyEnv);
    request.overrides.aesKey = KeyFrom(arguments.aesKeyFile, arguments.aesKeyEnv);
    request.overrides.signingKey = KeyFrom(arguments.signingKeyFile, arguments.signingKeyEnv);

    // A pack file that names the scripts builds the assembly from them first, so the package never
    // holds code older than its source.
    if (auto text = Velmor::ReadRegularFile(arguments.packFile, uint64_t(64) << 20)) {
        auto pack = Tolva::Pack::PackFile::Parse(std::string_view(reinterpret_cast<char const*>(text->data()), text->size()), request.overrides);
        if (pack && pack->hotAssembly && !pack->hotAssembly->scripts.empty()) {
            auto built = ScriptCompiler::BuildContentSource(arguments.sourceDir, arguments.packFile, request.overrides);
            // Two kinds of failure: here the build gave no outcome at all, while below
            // PrintCompileOutcome judges the outcome of a build that ran.
            if (!built) {
                std::fprintf(stderr, "velmor pack: %s\n", Printable(built.GetError().message, LineBreaks::Keep).c_str());
                return 1;
            }
            if (PrintCompileOutcome("velmor pack", built.Value()) != 0)
                return 1;
        }
    }
    // Must follow the compile, or it would check the assembly of an earlier build, and precede
    // RunPack, so that a refused assembly is not packed.
    if (auto verified = VerifyPackedAssembly(request); !verified) {
        std::fprintf(stderr, "velmor pack: %s\n", Printable(verified.GetError().message, LineBreaks::Keep).c_str());
        return 1;
    }
    auto outcome = Tolva::Pack::RunPack(request);
    if (!outcome) {
        // Errors quote the pack file, whose text may hold control characters.
        std::fprintf(stderr, "velmor pack: %s\n", Printable(outcome.GetError().message, LineBreaks::Keep).c_str());
        return 1;
    }
    std::printf("wrote package %s to %s\n", outcome->package.package.c_str(), outcome->packageDir.c_str());
    for (auto const& file : outcome->package.files)
        std::printf("  %-40s %10zu bytes  crc %u\n", file.name.c_str(), file.bytes.size(), Tolva::VerifyHelper::GetCRC32(file.bytes));
    return 0;
}

}

// The options write into `arguments`, which the callback shares, so the strings outlive this
// function. Each environment option excludes its file counterpart, and giving both is a parse
// error.
void AddPackCommand(CLI::App& app, CommandContext& context)
{
    auto arguments = std::make_shared<PackArguments>();
    auto* command = app.add_subcommand("pack", "Build a content package from a source folder and a pack file");
    command->add_option("source", arguments->sourceDir, "Source folder; the pack file's paths are relative to it")->required();
    command->add_option("packfile", arguments->packFile, "Pack file (JSON, see README)")->required();
    command->add_option("-o,--out", arguments->outRoot, "Root folder; the package is written to OUT/<package>")->required();
    command->add_option("--build-time", arguments->buildTime, "Build time text of the version log (default: the pack file's, SOURCE_DATE_EPOCH, the clock)");
    auto* xorFile = command->add_option("--xor-key-file", arguments->xorKeyFile, "File holding the bundle XOR key");
    command->add_option("--xor-key-env", arguments->xorKeyEnv, "Environment variable holding the bundle XOR key")->excludes(xorFile);
    auto* aesFile = command->add_option("--aes-key-file", arguments->aesKeyFile, "File holding the hot assembly's AES key");
    command->add_option("--aes-key-env", arguments->aesKeyEnv, "Environment variable holding the hot assembly's AES key")->excludes(aesFile);
    auto* signFile = command->add_option("--signing-key", arguments->signingKeyFile, "Ed25519 private key (PEM) that signs the hot assembly");
    command->add_option("--signing-key-env", arguments->signingKeyEnv, "Environment variable holding the Ed25519 private key (PEM)")->excludes(signFile);
    // `command` is a plain pointer that the app owns; it is valid here because the callback runs
    // within the app's own parse.
    command->callback([arguments, command, &context] { context.exitCode = RunPackCommand(*arguments, *command); });
}

}
