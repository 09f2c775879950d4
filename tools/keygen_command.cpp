/*
 * Registers the subcommand whose callback passes the prefix to WriteSigningKeyFiles and prints the
 * two paths it returns, or reports the error and sets exit code 1.
 */
#include "content/pack/signing_key_files.h"
#include "tools/commands.h"

#include <CLI/CLI.hpp>

#include <cstdio>
#include <memory>

namespace Tools {

void AddKeygenCommand(CLI::App& app, CommandContext& context)
{
    // Shared with the callback, because parsing fills the string after this function has returned.
    auto prefix = std::make_shared<std::string>();
    auto* command = app.add_subcommand("keygen", "Write an Ed25519 key pair for signing the hot assembly");
    command->add_option("prefix", *prefix, "Writes PREFIX.key (private, PEM) and PREFIX.pub (public, PEM)")->required();
    command->callback([prefix, &context] {
        auto files = Tolva::Pack::WriteSigningKeyFiles(*prefix);
        if (!files) {
            std::fprintf(stderr, "velmor keygen: %s\n", files.GetError().message.c_str());
            context.exitCode = 1;
            return;
        }
        std::printf("private key: %s\npublic key:  %s\n", files->privateKey.c_str(), files->publicKey.c_str());
    });
}

}
