#pragma once

#include "platform/core/result.h"

#include <memory>
#include <optional>
#include <string>

namespace CLI {
class App;
}

namespace Tools {

// A secret given to a command as a file (--NAME-file) or an environment variable (--NAME-env),
// never as text on the command line, where other users could read it in the process list.
class SecretOption {
public:
    // Adds --NAME-file and --NAME-env (mutually exclusive) to `command`.
    SecretOption(CLI::App& command, std::string const& name, std::string const& what);

    // The secret, none when neither option was given, or an error naming the source (never the
    // secret). A file's final line break is dropped.
    Velmor::Result<std::optional<std::string>> Read() const;

private:
    std::string _what;
    std::shared_ptr<std::string> _file;
    std::shared_ptr<std::string> _env;
};

}
