#pragma once

#include "content/pack/pack_file.h"
#include "platform/core/result.h"
#include "tools/compiler_message.h"

#include <filesystem>
#include <string>
#include <vector>

namespace Tools {

// The hot assembly's compiler: the C# scripts of a content source compiled with mcs against the
// binding assemblies, symbols on, into "HotUpdateScripts.dll" and its ".dll.mdb". The build
// writes beside the target and renames into place, so a failed build leaves the last good assembly
// where it was (the running game keeps its code). Main thread or any one thread at a time per
// output.
struct ScriptCompiler {
    struct Request {
        std::vector<std::filesystem::path> sources;
        // The assembly to write; its symbols go to the same path + ".mdb". Its file name without
        // ".dll" is the assembly's name.
        std::filesystem::path output;
        // Assemblies referenced; empty: the binding assemblies (BindingAssemblies()).
        std::vector<std::filesystem::path> references;
    };

    struct Outcome {
        bool succeeded = false;
        std::vector<CompilerMessage> messages;
        // The compiler's own text, at most 1 MiB.
        std::string output;
        double seconds = 0;
        // The assembly written (or left unchanged when the build failed).
        std::filesystem::path assembly;
        size_t errorCount() const;
    };

    // Compiles. An error only when the compiler cannot be run at all (not installed, no sources);
    // errors in the scripts are an outcome that did not succeed, with its messages.
    static Velmor::Result<Outcome> Compile(Request const& request);

    // The hot assembly of a content source: the pack file's `hotAssembly.scripts` folder (default
    // "Scripts") compiled into its `hotAssembly.dll`, both inside `sourceDir`. An error when the pack
    // file cannot be read or names no hot assembly.
    static Velmor::Result<Outcome> BuildContentSource(std::filesystem::path const& sourceDir, std::filesystem::path const& packFile, Tolva::Pack::PackOverrides const& overrides = {});

    // The one "*.pack.json" of `sourceDir`; an error naming what was found when there is none or
    // more than one.
    static Velmor::Result<std::filesystem::path> FindPackFile(std::filesystem::path const& sourceDir);

    // The C# files under `folder` (recursively, hidden folders skipped), sorted; an error when the
    // folder is missing or holds none.
    static Velmor::Result<std::vector<std::filesystem::path>> FindScripts(std::filesystem::path const& folder);

    // The binding assemblies hot code compiles against, in load order ($VELMOR_MANAGED_DIR, else the
    // build's, else "managed" beside the executable).
    static std::vector<std::filesystem::path> BindingAssemblies();

    // The compiler command: $VELMOR_MCS, else the one found by the build, else "mcs" on PATH.
    static std::string CompilerCommand();
};

// Prints the outcome's messages (errors on standard error) and a summary line prefixed with
// `command`; 0 when it succeeded, else 1.
int PrintCompileOutcome(char const* command, ScriptCompiler::Outcome const& outcome);

}
