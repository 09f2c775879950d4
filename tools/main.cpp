/*
 * Binds the main thread, registers the subcommands on one CLI11 app and parses. The chosen command
 * does its work in its callback during the parse and leaves its result in the shared context,
 * which becomes the process's exit code.
 */
#include "tools/commands.h"

#include "platform/tasks/main_thread.h"

#include <CLI/CLI.hpp>

int main(int argc, char** argv)
{
    // The engine's thread, which the calls of scripts are checked against.
    Tasks::MainThread::BindToCurrentThread();
    CLI::App app { "velmor: native host of a hot-updatable 2D game" };
    app.require_subcommand(0, 1);
    Tools::CommandContext context;
    Tools::AddNewCommand(app, context);
    Tools::AddDevCommand(app, context);
    Tools::AddBuildCommand(app, context);
    Tools::AddPackCommand(app, context);
    Tools::AddPublishCommand(app, context);
    Tools::AddKeygenCommand(app, context);
    Tools::AddServeCommand(app, context);
    Tools::AddUpdateCommand(app, context);
    Tools::AddInspectCommand(app, context);
    Tools::AddExecCommand(app, context);
    Tools::AddDemoCommand(app, context);
    Tools::AddRunCommand(app, context);
    Tools::AddRenderCommand(app, context);

    // Returns from main by itself on a parse error or a help request.
    CLI11_PARSE(app, argc, argv);
    if (app.get_subcommands().empty()) {
        std::fputs(app.help().c_str(), stdout);
        return 0;
    }
    return context.exitCode;
}
