// velmor inspect PACKAGE_DIR [--path ASSET]... [--key-file F | --key-env NAME]
//
// Initialises the package in PACKAGE_DIR with the real runtime (its name is the directory's name,
// its parent the shipped root, Local mode) and prints its records, or, for each --path, how that
// path resolves: the main bundle file and the dependency bundle files by kind, with the runtime's
// own messages for what is not found. Exits 1 when Initialize fails.

#include "tools/commands.h"
#include "tools/printable_text.h"
#include "tools/secret_option.h"

#include "content/format/bundle_file_name.h"
#include "content/runtime/asset_component.h"
#include "content/runtime/asset_component_config.h"
#include "content/runtime/bundle_runtime_info.h"
#include "content/runtime/load_depend.h"
#include "content/runtime/load_file.h"
#include "content/runtime/load_group.h"
#include "content/runtime/load_handler.h"
#include "content/runtime/load_handler_factory.h"
#include "content/runtime/manifest_reader.h"
#include "platform/engine/log/debug.h"
#include "platform/engine/log/log_handler.h"
#include "platform/tasks/block_on.h"
#include "platform/tasks/unobserved_errors.h"

#include <CLI/CLI.hpp>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace Tools {

namespace {

namespace fs = std::filesystem;

// The runtime's messages, printed in line with the report so each follows what caused it.
class PrintingLogHandler final : public Engine::ILogHandler {
public:
    // Substitutes the arguments first and cleans the result after, so control characters that
    // arrive inside an argument are handled too. Line breaks stay, since a message may span
    // several lines.
    void LogFormat(Engine::LogType type, Engine::Object*, std::string_view format, std::span<std::string const> args) override
    {
        auto text = Printable(Engine::FormatLogMessage(format, args), LineBreaks::Keep);
        std::printf("    [%s] %s\n", std::string(Engine::LogTypeName(type)).c_str(), text.c_str());
    }
    void LogException(Engine::ExceptionInfo const& exception, Engine::Object*) override
    {
        std::printf("    [Exception] %s\n", Printable(exception.ToString(), LineBreaks::Keep).c_str());
    }
};

// Each name is quoted, so an empty name or one with a comma still shows as one entry: "a", "b,c".
// An empty list gives an empty text, which is why PrintRecords tests for it before printing
// "depends on".
std::string Joined(std::vector<std::string> const& names)
{
    std::string text;
    for (auto const& name : names) {
        if (!text.empty())
            text += ", ";
        text += "\"" + Printable(name) + "\"";
    }
    return text;
}

// The path comes from the runtime's own lookup, so the report shows where a load would look. The
// error_code overload keeps an unreadable path from throwing: it counts as not present and is
// marked missing, as is a directory of that name.
std::string Location(std::string const& package, std::string const& bundle)
{
    auto location = Tolva::AssetComponent::BundleFileExistPath(package, bundle);
    std::error_code error;
    bool present = fs::is_regular_file(location, error);
    return Printable(location) + (present ? "" : " (missing)");
}

// Prints what the runtime holds after Initialize, not the text of the log files, so the counts are
// those of the loaded dictionaries.
void PrintRecords(Tolva::BundleRuntimeInfo const& info)
{
    auto const& name = info.BundlePackageName;
    std::printf("FileLogs.txt: %zu records\n", info.LoadFileDic.size());
    for (auto const& [path, loader] : info.LoadFileDic) {
        std::printf("  %s -> %s", Printable(path).c_str(), Printable(loader->AssetBundleName).c_str());
        if (!loader->DependFileName.empty())
            std::printf(" depends on %s", Joined(loader->DependFileName).c_str());
        std::printf("\n");
    }
    std::printf("DependLogs.txt: %zu records\n", info.LoadDependDic.size());
    for (auto const& [dependName, loader] : info.LoadDependDic)
        std::printf("  %s -> %s\n", Printable(dependName).c_str(), Printable(loader->AssetBundleName).c_str());
    std::printf("GroupLogs.txt: %zu records (in the order that decides membership)\n", info.LoadGroupDicKey.size());
    // Walks the key list rather than the dictionary, because the list carries the order. Each key
    // must also be in the dictionary, since `at` throws for one that is not.
    for (auto const& key : info.LoadGroupDicKey) {
        auto const& loader = info.LoadGroupDic.at(key);
        std::printf("  \"%s\" -> %s", Printable(key).c_str(), Printable(loader->AssetBundleName).c_str());
        if (!loader->DependFileName.empty())
            std::printf(" depends on %s", Joined(loader->DependFileName).c_str());
        std::printf("\n");
    }
    std::string shaderFile = Tolva::ShaderBundleFileName(name);
    if (info.Shader)
        std::printf("shader bundle: %s, %zu shaders\n", Printable(shaderFile).c_str(), info.Shader->GetAllAssetNames().size());
    else
        std::printf("shader bundle: none (%s)\n", Printable(shaderFile).c_str());
}

// A template because a vector of shared pointers to one loader type does not convert to a vector
// of another. It needs only `AssetBundleName` and `FilePath` of the loader. An empty list prints
// nothing, so a kind without dependencies leaves no line.
template<typename Loader>
void PrintLoaders(char const* kind, std::string const& package, std::vector<std::shared_ptr<Loader>> const& loaders)
{
    for (auto const& loader : loaders)
        std::printf("  %s: %s (%s) at %s\n", kind, Printable(loader->AssetBundleName).c_str(), Printable(loader->FilePath).c_str(), Location(package, loader->AssetBundleName).c_str());
}

// Creating the handler does the resolving, and any message the runtime logs meanwhile appears
// between the "path" line and the result. Nothing is returned: a path that does not resolve leaves
// the exit code as it was.
void PrintResolution(std::string const& package, std::string const& path)
{
    std::printf("path %s\n", Printable(path).c_str());
    // A real handle, resolved the way a load resolves it; it is never loaded.
    auto handler = Tolva::LoadHandlerFactory::CreateLoadHandler(path, package, false, false);
    auto const& main = handler->MainLoader();
    // Without a main loader there is no bundle to locate, and the dependency lists are not asked
    // for.
    if (!main) {
        std::printf("  main: none\n");
        return;
    }
    char const* kind = main->LoadType == Tolva::LoadType::Group ? "group" : "file";
    std::printf("  main: %s (%s record \"%s\") at %s\n", Printable(main->AssetBundleName).c_str(), kind, Printable(main->FilePath).c_str(),
        Location(package, main->AssetBundleName).c_str());
    PrintLoaders("depends", package, handler->Depends());
    PrintLoaders("files", package, handler->DependFiles());
    PrintLoaders("groups", package, handler->DependGroups());
}

// Works on the runtime's global state, so the order matters: print handler in, Reset, mode and
// root, Initialize, report, Reset, old handler back. The report runs even after a failed
// Initialize, provided the package has an entry, but the exit code stays 1.
int Inspect(std::string const& packageDir, std::vector<std::string> const& paths, std::optional<std::string> const& key)
{
    fs::path dir = fs::absolute(fs::path(packageDir)).lexically_normal();
    // A trailing slash leaves an empty last component. "games/demo/" run from /work becomes
    // /work/games/demo/, whose parent_path is /work/games/demo; the package is then "demo" and the
    // root /work/games. Without this step the package name would be empty. "." ends in a slash
    // after normalising and takes the same way.
    if (!dir.has_filename())
        dir = dir.parent_path();
    std::string package = dir.filename().string();
    auto previous = Engine::Debug::logger().logHandler;
    Engine::Debug::logger().logHandler = std::make_shared<PrintingLogHandler>();
    // Clears what an earlier use of the runtime left, before the mode and root that Initialize
    // depends on are set.
    Tolva::AssetComponent::Reset();
    Tolva::AssetComponentConfig::AssetLoadMode = Tolva::AssetLoadMode::Local;
    Tolva::AssetComponentConfig::LocalBundlePath = dir.parent_path().string();

    std::printf("package %s in %s\n", Printable(package).c_str(), Printable(dir.parent_path().string()).c_str());
    bool ready = false;
    // An exception becomes a printed line and `ready` stays false, so it ends like an Initialize
    // that returned false, and the cleanup below still runs.
    try {
        ready = Tasks::BlockOn(Tolva::AssetComponent::Initialize(package, key));
    } catch (std::exception const& error) {
        std::printf("    [Error] %s\n", Printable(error.what(), LineBreaks::Keep).c_str());
    }
    int exitCode = 0;
    if (!ready) {
        std::printf("Initialize failed\n");
        exitCode = 1;
    }
    // Looks before calling `at`, which would throw when Initialize failed too early to register
    // the package; a null `info` skips the report.
    if (auto info = Tolva::AssetComponent::BundleNameToRuntimeInfo().count(package) ? Tolva::AssetComponent::BundleNameToRuntimeInfo().at(package) : nullptr) {
        if (paths.empty()) {
            PrintRecords(*info);
        } else {
            for (auto const& path : paths)
                PrintResolution(package, path);
        }
    }
    Tolva::AssetComponent::Reset();
    Engine::Debug::logger().logHandler = previous;
    return exitCode;
}

}

// The callback runs during the parse, after this function has returned. The options therefore live
// in shared pointers that the callback holds, and `context` must outlive the parse.
void AddInspectCommand(CLI::App& app, CommandContext& context)
{
    auto* command = app.add_subcommand("inspect", "Print a content package's records, or how asset paths resolve in it");
    auto options = std::make_shared<std::tuple<std::string, std::vector<std::string>>>();
    command->add_option("PACKAGE_DIR", std::get<0>(*options), "The package directory (its name is the package name)")->required();
    command->add_option("--path", std::get<1>(*options), "An asset or scene path to resolve (repeatable)");
    auto key = std::make_shared<SecretOption>(*command, "key", "the package's secret key, when its bundles are XOR-protected");
    command->callback([options, key, &context] {
        // The key is read only when the command runs. A key that cannot be read ends the command
        // with 1 before the runtime is touched.
        auto secret = key->Read();
        if (!secret) {
            std::fprintf(stderr, "velmor inspect: %s\n", secret.GetError().message.c_str());
            context.exitCode = 1;
            return;
        }
        context.exitCode = Inspect(std::get<0>(*options), std::get<1>(*options), secret.Value());
    });
}

}
