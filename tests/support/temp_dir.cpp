/*
 * Makes a uniquely named directory that lives as long as its object, and reads and writes whole
 * files as raw bytes.
 */
#include "tests/support/temp_dir.h"

#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>
#include <unistd.h>

namespace TestSupport {

TempDir::TempDir()
{
    // mkdtemp replaces the six X in place, so it needs a writable string.
    auto pattern = (std::filesystem::temp_directory_path() / "velmor-test-XXXXXX").string();
    if (!mkdtemp(pattern.data()))
        throw std::runtime_error("mkdtemp failed");
    _path = pattern;
}

TempDir::~TempDir()
{
    // A destructor must not throw, so failures to delete are dropped.
    std::error_code ignored;
    std::filesystem::remove_all(_path, ignored);
}

std::filesystem::path TempDir::Write(std::string_view relative, std::string_view content) const
{
    auto path = _path / relative;
    std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(content.data(), std::streamsize(content.size()));
    if (!out)
        throw std::runtime_error("cannot write " + path.string());
    return path;
}

// A file that cannot be opened reads as empty.
std::string ReadFile(std::filesystem::path const& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

}
