#pragma once

#include <string>

namespace CLI {
class App;
}

namespace Tools {

// Each subcommand lives in its own file and adds itself to the command line here. The callback it
// sets stores the exit code in `exitCode`.
struct CommandContext {
    int exitCode = 0;
};

// velmor new DIR: a new game project.
void AddNewCommand(CLI::App& app, CommandContext& context);
// velmor dev DIR: the edit loop of a project.
void AddDevCommand(CLI::App& app, CommandContext& context);
void AddPackCommand(CLI::App& app, CommandContext& context);
// velmor publish SOURCE ROOT: the next version into a content server's folder, version log last.
void AddPublishCommand(CLI::App& app, CommandContext& context);
// What velmor publish does, for the demo's own server: `packFile` empty for the source's own; prints
// what it wrote, 0 when the version is published.
int PublishContent(std::string const& sourceDir, std::string const& root, std::string const& packFile);
// velmor build SOURCE [PACKFILE]: the content source's C# scripts compiled into its hot assembly.
void AddBuildCommand(CLI::App& app, CommandContext& context);
void AddKeygenCommand(CLI::App& app, CommandContext& context);
void AddServeCommand(CLI::App& app, CommandContext& context);
void AddUpdateCommand(CLI::App& app, CommandContext& context);

// velmor inspect: a content package's records, or how asset paths resolve in it.
void AddInspectCommand(CLI::App& app, CommandContext& context);
// velmor exec --dll FILE [--key K] [--pdb FILE] [--entry Type.Method]...
void AddExecCommand(CLI::App& app, CommandContext& context);
// velmor demo: the sample game from a cold start to the running game.
void AddDemoCommand(CLI::App& app, CommandContext& context);
// velmor run APP_DIR: an application folder in real time.
void AddRunCommand(CLI::App& app, CommandContext& context);

// velmor render SCENE_FILE --out PNG [--size WxH] [--frames N] [--input FILE] [--package DIR] [--window]
void AddRenderCommand(CLI::App& app, CommandContext& context);

}
