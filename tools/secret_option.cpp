/*
 * Offers one secret as two options that exclude each other and, once the command line is parsed,
 * turns the one that was filled into a key source for the pack code to read.
 */
#include "tools/secret_option.h"

#include "content/pack/pack_inputs.h"

#include <CLI/CLI.hpp>

namespace Tools {

SecretOption::SecretOption(CLI::App& command, std::string const& name, std::string const& what)
    : _what(what)
    , _file(std::make_shared<std::string>())
    , _env(std::make_shared<std::string>())
{
    // The parser writes through these references later, so the strings live on the heap, where
    // copies of this object share them.
    auto* file = command.add_option("--" + name + "-file", *_file, "File holding " + what);
    command.add_option("--" + name + "-env", *_env, "Environment variable holding " + what)->excludes(file);
}

Velmor::Result<std::optional<std::string>> SecretOption::Read() const
{
    using Kind = Tolva::Pack::KeySource::Kind;
    Tolva::Pack::KeySource source;
    if (!_file->empty())
        source = { Kind::File, *_file, false };
    else if (!_env->empty())
        source = { Kind::Env, *_env, false };
    else
        return std::optional<std::string> {};
    auto secret = TRY(Tolva::Pack::ReadSecret(source, {}, _what, Tolva::Pack::FinalLineBreak::Drop));
    return std::optional<std::string> { std::move(secret) };
}

}
