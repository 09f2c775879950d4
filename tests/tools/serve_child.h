/*
 * Runs a serving process as a member object and holds the constructor until the process has
 * written its base URL to the output file.
 */
#pragma once

#include "tests/support/temp_dir.h"
#include "tests/support/child_process.h"

#include <filesystem>
#include <regex>
#include <string>

namespace Tools::Testing {

using TestSupport::ChildProcess;
using TestSupport::RunVelmor;
using TestSupport::WaitFor;

// `velmor serve` of a folder on a free port, for as long as it lives.
class Server {
public:
    explicit Server(std::filesystem::path const& root, std::filesystem::path const& outputPath)
        : _outputPath(outputPath.string())
        , _child({ "serve", root.string(), "--port", "0", "--prefix", "DLC/" }, _outputPath)
    {
        std::smatch match;
        WaitFor([&] {
            auto text = TestSupport::ReadFile(_outputPath);
            if (std::regex_search(text, match, std::regex("http://127\\.0\\.0\\.1:[0-9]+/DLC/")))
                _url = match.str();
            return !_url.empty();
        });
    }
    // Empty if no address appeared before the wait gave up.
    std::string const& url() const { return _url; }

private:
    // Must stay declared before _child, whose initializer reads it.
    std::string _outputPath;
    ChildProcess _child;
    std::string _url;
};

}
