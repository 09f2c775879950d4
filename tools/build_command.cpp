// velmor build SOURCE [PACKFILE]: compiles a content source's C# scripts into its hot assembly.

#include "tools/commands.h"
#include "tools/printable_text.h"
#include "tools/script_compiler.h"

#include <CLI/CLI.hpp>

#include <cstdio>
#include <memory>

namespace Tools {

namespace {

struct BuildArguments {
    std::string sourceDir;
    std::string packFile;
};

}

namespace {

// Returns 2 when no pack file can be settled on or the build gives an error instead of an outcome;
// otherwise the exit code is whatever PrintCompileOutcome makes of the outcome. An empty
// `packFile` means the option was left out, and the source folder is searched.
int RunBuild(BuildArguments const& arguments)
{
    std::filesystem::path packFile = arguments.packFile;
    if (packFile.empty()) {
        auto found = ScriptCompiler::FindPackFile(arguments.sourceDir);
        if (!found) {
            std::fprintf(stderr, "velmor build: %s\n", found.GetError().message.c_str());
            return 2;
        }
        packFile = found.Value();
    }
    auto outcome = ScriptCompiler::BuildContentSource(arguments.sourceDir, packFile);
    if (!outcome) {
        std::fprintf(stderr, "velmor build: %s\n", Printable(outcome.GetError().message, LineBreaks::Keep).c_str());
        return 2;
    }
    return PrintCompileOutcome("velmor build", outcome.Value());
}

}

void AddBuildCommand(CLI::App& app, CommandContext& context)
{
    // CLI11 writes the options into these fields while parsing, after this function has returned,
    // so the callback shares ownership to keep them alive. `context` is captured by reference and
    // must therefore outlive the parsing.
    auto arguments = std::make_shared<BuildArguments>();
    auto* command = app.add_subcommand("build", "Compile a content source's C# scripts into its hot assembly (mcs, symbols on)");
    command->add_option("SOURCE", arguments->sourceDir, "Content source folder")->required()->check(CLI::ExistingDirectory);
    command->add_option("PACKFILE", arguments->packFile, "Pack file naming the assembly (default: the one *.pack.json of SOURCE)");
    command->callback([arguments, &context] { context.exitCode = RunBuild(*arguments); });
}

}
