#include "tools/commands.h"

#include <CLI/CLI.hpp>

int main(int argc, char** argv)
{
    CLI::App app { "velmor: native host of a hot-updatable 2D game" };
    app.require_subcommand(0, 1);
    Tools::CommandContext context;
    Tools::AddPackCommand(app, context);
    Tools::AddKeygenCommand(app, context);
    Tools::AddServeCommand(app, context);
#ifdef VELMOR_UPDATE_COMMAND
    Tools::AddUpdateCommand(app, context);
#endif
#ifdef VELMOR_INSPECT_COMMAND
    Tools::AddInspectCommand(app, context);
#endif
    Tools::AddExecCommand(app, context);

    CLI11_PARSE(app, argc, argv);
    if (app.get_subcommands().empty()) {
        std::fputs(app.help().c_str(), stdout);
        return 0;
    }
    return context.exitCode;
}
